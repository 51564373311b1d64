/*
 * Builds the signal-generator editor around one generator, either passed in by the caller or
 * created by the editor itself. Both constructors meet in the three-argument one, which settles
 * the generator before building the panels. The control overrides forward to YControl, and the
 * destructor deletes the sub-windows and menu pictures held in the pointer arrays.
 */
#include "gui/graphs/YSignalGeneratorEditor.h"

#include "generators/YSignalGenerator.h"
#include "gui/YBitmap.h"

namespace corvale
{

YSignalGeneratorEditor::YSignalGeneratorEditor(YControl* parent, const YString& name)
    : YSignalGeneratorEditor(parent, name, nullptr)
{
}

// A null edited pointer means the editor makes and keeps its own generator; otherwise it borrows
// the caller's, which must stay alive for as long as the editor uses it.
YSignalGeneratorEditor::YSignalGeneratorEditor(YControl* parent, const YString& name, YSignalGenerator* edited)
    : YControl(parent, name)
{
    std::unique_ptr<YSignalGenerator> own;
    if (edited == nullptr)
    {
        own = std::make_unique<YSignalGenerator>();
        edited = own.get();
    }
    // Set before BuildPanels, so the generator is already reachable while panels are built. The
    // ownership moves to the member only afterwards; until then the local pointer keeps a new
    // generator alive.
    generator = edited;
    BuildPanels(parent, 0);
    ownGenerator = std::move(own);
}

YSignalGeneratorEditor::~YSignalGeneratorEditor()
{
    // Runs before the members are destroyed, so an own generator still exists while the windows
    // go. Empty slots are harmless, since deleting null does nothing.
    for (YControl*& window : subWindows)
    {
        delete window;
        window = nullptr;
    }
    for (YBitmap*& picture : menuPictures)
    {
        delete picture;
        picture = nullptr;
    }
}

YControl* YSignalGeneratorEditor::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    // No generator is passed, so an editor made from a definition starts on its own one.
    auto* editor = new YSignalGeneratorEditor(owner, YString());
    editor->LoadDefinition(element);
    return editor;
}

void YSignalGeneratorEditor::BuildPanels(YControl* parentControl, int32_t flag)
{
    (void)parentControl;
    (void)flag;
}

void YSignalGeneratorEditor::UpdatePlacement() { YControl::UpdatePlacement(); }

void YSignalGeneratorEditor::Actualise() { YControl::Actualise(); }

void YSignalGeneratorEditor::BuildHelp(YXMLNode& help) { YControl::BuildHelp(help); }

void YSignalGeneratorEditor::ResetState() { YControl::ResetState(); }

bool YSignalGeneratorEditor::SaveWindowState(YXMLNode& element) { return YControl::SaveWindowState(element); }

void YSignalGeneratorEditor::LoadWindowState(YXMLNode& element) { YControl::LoadWindowState(element); }

void YSignalGeneratorEditor::OnPresetLoaded(const YPresetManagerEventPayload&) {}

void YSignalGeneratorEditor::OnModeButton(YControl*) {}

void YSignalGeneratorEditor::OnConvertToHarmonics() {}

void YSignalGeneratorEditor::OnShapeButton(YControl*) {}

void YSignalGeneratorEditor::OnValueChanged() {}

void YSignalGeneratorEditor::OnHarmonicsCount() {}

void YSignalGeneratorEditor::OnHarmonicsGraph() {}

void YSignalGeneratorEditor::UpdateHarmonicsScale() {}

void YSignalGeneratorEditor::UpdateMode() {}

void YSignalGeneratorEditor::CommitAndUpdate() {}

void YSignalGeneratorEditor::ExportSubPages() {}

void YSignalGeneratorEditor::ShowSignalTypeMenu() {}

void YSignalGeneratorEditor::OnSignalTypeChosen() {}

YBitmap* YSignalGeneratorEditor::GetMenuPicture(int32_t) { return nullptr; }

YBitmap* YSignalGeneratorEditor::DrawMenuPicture(const float*, int32_t, int32_t, int32_t, uint32_t) { return nullptr; }

} // namespace corvale
