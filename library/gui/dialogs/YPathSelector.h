#pragma once

#include "core/strings/YString.h"
#include "gui/standard/containers/YPanel.h"

namespace corvale
{

class YButton;
class YEdit;
class YXMLNode;

// A path field with a "select" button that opens the folder chooser on a base folder and writes
// the chosen folder back relative to that base (a folder sharing nothing with it stays a full
// path). Its change event is posted whenever the field changes and after a folder was chosen.
// GUI thread.
class YPathSelector : public YPanel
{
public:
    YPathSelector(YControl* parent, const YString& name, const YString& basePath);
    ~YPathSelector() override;

    // Opens the chooser (keyed by the selector's own name, titled "Select path") on the base path
    // with the field's folder selected; Ok writes the chosen folder into the field.
    void SelectPath();
    // The base state (the field's text comes back), then the change event at once, so that the
    // restored path reaches the listeners.
    void LoadWindowState(YXMLNode& element) override;

    YEdit* GetPathField() const noexcept { return pathField; }
    YButton* GetSelectButton() const noexcept { return selectButton; }
    const YString& GetBasePath() const noexcept { return basePath; }

private:
    void PostChange();

    YEdit* pathField = nullptr;
    YString basePath;
    YButton* selectButton = nullptr;
};

} // namespace corvale
