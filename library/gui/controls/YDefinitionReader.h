#pragma once

namespace corvale
{

class YControl;
class YXMLNode;

// What the control base asks of the GUI definition language when a control reads its definition
// element (YControl::LoadDefinition): the attributes every control takes, then the children the
// element describes. The definition language implements it and the GUI's start-up installs it
// (InstallGuiComposition); a control that reads a definition without it raises "The GUI
// definition reader is not installed.". GUI thread.
class YDefinitionReader
{
public:
    virtual void ReadControl(YControl& control, const YXMLNode& definition) = 0;

protected:
    ~YDefinitionReader() = default;
};

// Installs the reader (null: none; the caller keeps ownership) and answers the one installed
// before.
YDefinitionReader* SetDefinitionReader(YDefinitionReader* reader) noexcept;
YDefinitionReader* GetDefinitionReader() noexcept;

} // namespace corvale
