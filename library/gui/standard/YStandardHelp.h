#pragma once

namespace corvale
{

class YString;
class YXMLNode;

// Names the control in its help element: "controlname" (its kind) and "control" (what it does).
void SetHelpDescription(YXMLNode& help, const char* controlName, const char* description);
// Appends one gesture line of the help mark-up: a "controlitem" child holding the line.
void AddHelpItem(YXMLNode& help, const YString& line);

} // namespace corvale
