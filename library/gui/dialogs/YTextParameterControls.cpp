/*
 * Builds the editor control for a text parameter, chosen by its kind bits, and ties the two
 * together in both directions. A user's change goes through the control's event into SetText, and
 * the parameter's Changed event brings the display back in line. The callbacks hold the parameter
 * by reference, so it must stay alive as long as they can run.
 */
#include "gui/dialogs/YTextParameterControls.h"

#include "gui/dialogs/YPathSelector.h"
#include "gui/dialogs/YTextParameterFilePanel.h"
#include "gui/standard/edits/YEdit.h"
#include "io/files/YPath.h"
#include "plugin/parameters/YTextParameter.h"

namespace corvale
{

namespace
{

// The field's text relative to the base folder (the text itself without a base folder).
YString RelativeToBase(const YString& text, const YString& base)
{
    // An empty text stays empty instead of being turned into a path relative to the base.
    return base.IsEmpty() || text.IsEmpty() ? text : GetRelativePath(text, base);
}

} // namespace

YControl* CreateTextParameterControl(YControl* parent, YTextParameter& parameter, int32_t minimumWidth,
                                     int32_t& placement)
{
    placement = 0;
    YControl* control = nullptr;
    // Tested first, so a parameter with both path bits set gets the file panel.
    if ((parameter.kindBits & YTextParameter::kFilePath) != 0)
    {
        auto* panel = new YTextParameterFilePanel(parent, parameter);
        parameter.Changed.Subscribe(panel, [panel](const YParameterEventPayload&) { panel->Relayout(); });
        placement = 3;
        control = panel;
    }
    else if ((parameter.kindBits & YTextParameter::kFolderPath) != 0)
    {
        auto* selector = new YPathSelector(parent, parameter.GetName(false), parameter.baseFolder);
        YEdit* field = selector->GetPathField();
        // Filled before the handlers below are attached, so the initial text is not written back
        // to the parameter.
        field->SetText(RelativeToBase(parameter.GetText(), parameter.baseFolder));
        selector->onChange.Subscribe(selector, [selector, &parameter](const YControlNotifyPayload&) {
            const YString entered = selector->GetPathField()->GetText();
            const YString& base = selector->GetBasePath();
            // An emptied field clears the parameter rather than being joined to the base folder.
            parameter.SetText(base.IsEmpty() || entered.IsEmpty() ? entered : CombinePath(base, entered));
        });
        parameter.Changed.Subscribe(selector, [selector, &parameter](const YParameterEventPayload&) {
            const YString shown = RelativeToBase(parameter.GetText(), selector->GetBasePath());
            // The comparison ends the round trip: an edit sets the parameter, whose event comes
            // back here and finds the field already equal.
            if (selector->GetPathField()->GetText() != shown)
                selector->GetPathField()->SetText(shown);
        });
        control = selector;
    }
    else
    {
        auto* edit = new YEdit(parent, parameter.GetName(false), parameter.GetText(), false);
        edit->onTextChanged.Subscribe(edit, [edit, &parameter](const YEditTextPayload&) {
            parameter.SetText(edit->GetText());
        });
        parameter.Changed.Subscribe(edit, [edit, &parameter](const YParameterEventPayload&) {
            const YString text = parameter.GetText();
            if (edit->GetText() != text)
                edit->SetText(text);
        });
        control = edit;
    }
    // Zero or less keeps the control's own minimum; 250 would replace the 400 that the file panel
    // sets for itself.
    if (minimumWidth > 0)
        control->minimalSize.width = minimumWidth;
    return control;
}

} // namespace corvale
