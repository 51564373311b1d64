#pragma once

namespace corvale
{

// The process-wide switches that decide how documents are saved. "DisableYBX" makes every save
// write XML text instead of the binary form; reading accepts every form either way. The GUI's
// global settings set it; document saving reads it at every save. Any thread: the switch is an
// atomic flag and a change takes effect at the next save.
bool IsYBXDisabled() noexcept;
void SetYBXDisabled(bool disabled) noexcept;

} // namespace corvale
