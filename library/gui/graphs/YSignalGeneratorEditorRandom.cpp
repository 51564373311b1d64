#include "gui/graphs/YSignalGeneratorEditor.h"

namespace corvale
{

void YSignalGeneratorEditor::OnRandomizeButton() {}

} // namespace corvale
