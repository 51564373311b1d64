#pragma once

namespace corvale
{

class YXMLNode;

// Names the control in its help element: "controlname" (its kind) and "control" (what it does).
void SetHelpDescription(YXMLNode& help, const char* controlName, const char* description);

} // namespace corvale
