#pragma once

#include "core/values/YDateTime.h"
#include "core/strings/YString.h"
#include "core/strings/YStringArray.h"
#include "io/xml/YXMLNode.h"
#include "module/YEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YPresetTarget;
class YStoreContext;

// The name and path of the preset a target was last set from ("CurrentPresetName" and
// "CurrentPresetID" in stored settings); the path joins folder names and the preset name by "~",
// or is "~" and a list position for a nameless preset.
struct YCurrentPresetRecord
{
    YString name;
    YString path;
};

// What the manager's events carry: the manager that sent them.
struct YPresetManagerEventPayload
{
    YEventQueue* queue = nullptr;
    class YPresetManager* manager = nullptr;
};
using YPresetManagerEvent = YEvent<YPresetManagerEventPayload>;

// The preset browser window a manager owns; the GUI derives its window from it. The manager
// deletes it whenever the index it shows changes (a step, a random load, a new target).
class YPresetBrowserWindow
{
public:
    virtual ~YPresetBrowserWindow() = default;
};

// The presets menu the GUI shows for a manager: one row per caption (its value is its position),
// then "Add" (100000), "Presets" (100001) and, when asked, "Edit" (100002). Answers the chosen
// value, negative when the menu was closed without a choice. The manager (whose presets the
// captions name in index order, the first captions.Count() "preset" children) lets the GUI give
// a row its target's picture caption.
class YPresetManager;
using YPresetsMenuRunner = int32_t (*)(void* parentControl, const YStringArray& captions, bool withEdit,
                                       YPresetManager* manager);

// Installs the presets menu (null removes it) and answers the one installed before.
YPresetsMenuRunner SetPresetsMenuRunner(YPresetsMenuRunner runner) noexcept;

// The system clipboard as the manager's copy and paste use it; the GUI installs its own. Failures
// raise YException.
class YPresetClipboard
{
public:
    virtual ~YPresetClipboard() = default;
    // Puts the document on the clipboard: the "$" text form when binary, else its XML text.
    virtual void CopyDocument(const YXMLNode& document, bool binary) = 0;
    // Reads the clipboard's text as a document in any form (an empty text: an empty document).
    virtual void PasteDocument(YXMLNode& document) = 0;
    // Whether Alt is held in the window of the control (may be null).
    virtual bool IsAltHeld(void* control) = 0;
};

// Installs the clipboard (null removes it; the caller keeps ownership) and answers the one
// installed before.
YPresetClipboard* SetPresetClipboard(YPresetClipboard* clipboard) noexcept;

// Keeps the presets of one kind of object (a signal generator, an ADSR envelope, a plug-in
// section, ...): each preset-carrying object embeds one and names itself as the target with its
// preset type name. The manager owns the in-memory index of that type, kept in step with its file
// in the user's data folder through a stamp of the file's size and time, lists the presets in a
// fixed order, loads, steps, draws random presets and adds new ones. A manager without a type
// name and index path is inactive: its operations do nothing and answer false.
//
// Saving never destroys what it cannot understand or did not see: an index file that exists but
// does not read is not written over (saves raise until a read succeeds), and a save finding the
// file changed since it was stamped (another instance wrote it) reads it again and raises instead
// of overwriting. GUI thread; no lock of its own.
class YPresetManager : public YEventSubscriber
{
public:
    // The largest number of presets the presets menu offers.
    static constexpr int32_t kMenuPresetCount = 100;
    // The presets menu's values after the preset rows.
    static constexpr int32_t kMenuAdd = 100000;
    static constexpr int32_t kMenuPresets = 100001;
    static constexpr int32_t kMenuEdit = 100002;

    YPresetManager();
    ~YPresetManager() override;
    YPresetManager(const YPresetManager&) = delete;
    YPresetManager& operator=(const YPresetManager&) = delete;

    // Records the target, its preset type name ("YSignalGenerator", "YADSR", ...), the control
    // that shows it (may be null) and an index file path replacing the one built from the type
    // name (may be empty). A changed type or path (compared ignoring case and accents) empties the
    // index, so that it is read on next use, and deletes the browser window.
    void SetTarget(YPresetTarget* target, const YString& typeName, void* dataControl, const YString& overridePath);

    const YString& GetTypeName() const noexcept { return typeName; }
    YPresetTarget* GetTarget() const noexcept { return target; }
    void* GetDataControl() const noexcept { return dataControl; }
    const YString& GetOverridePath() const noexcept { return overridePath; }
    bool IsActive() const noexcept { return !typeName.IsEmpty() || !overridePath.IsEmpty(); }

    // The current preset record: the manager's own unless an owner points it at one of its own.
    YCurrentPresetRecord& GetCurrentPreset() noexcept { return *currentPreset; }
    void SetCurrentPresetRecord(YCurrentPresetRecord* record) noexcept
    {
        currentPreset = record != nullptr ? record : &ownCurrentPreset;
    }

    // Stores "CurrentPresetID" (only when the path is not empty), or loads it with
    // "CurrentPresetName"; without a stored name the name is the path's part after its last "~".
    // Answers true.
    bool StoreCurrentPreset(YStoreContext& context);

    // --- Index file, stamp and packing ---------------------------------------------------------
    // The file name of the override path, else the type name followed by ".presets".
    YString GetIndexFileName() const;
    // The override path when set; else the index file name in the user's data folder, or with
    // global in the machine's (the read-only copy LoadXML falls back to).
    YString GetIndexPath(bool global) const;
    // The type name followed by "presets.xml": the older name of the index file.
    YString GetLegacyIndexFileName() const;
    // Empty with an override path, else the older file name in the user's data folder.
    YString GetLegacyIndexPath() const;
    // Brings the index up to date with its file: nothing is read while the index holds content
    // and the file's size and time equal the stamp. A missing file falls back to the older file,
    // then to the machine's copy; what they give is written only by the next save. A file read
    // whose packing changed something is written back at once. Never raises.
    void LoadXML();
    // Reads the index file again whatever the stamp says (in-memory changes are dropped); a file
    // that does not open leaves the index as it is. Never raises.
    void ReloadIndex();
    // Packs every plain preset of an index document and flattens the exchange folder (see the
    // .cpp); answers the number of changes, 0 when a nameless preset with content stopped it.
    static int32_t PackIndex(YXMLNode& root);
    // Records the file's size (-1 when it does not open) and last-write time; answers 1 when the
    // time was read, 0 otherwise (the stamp then keeps what it had).
    int32_t StampIndexFile();
    // Packs the index and writes it to its file, then stamps it. Raises YException when the
    // existing file could not be read, when another instance changed the file since it was
    // stamped (the index is read again first), and when writing fails.
    void SaveIndex();
    // The index document (read it with LoadXML first) and the path it was read from.
    YXMLNode& GetIndex() noexcept { return index; }
    const YString& GetReadIndexPath() const noexcept { return indexPath; }
    int64_t GetStampSize() const noexcept { return stampSize; }
    const YDateTime& GetStampTime() const noexcept { return stampTime; }
    // Whether the existing index file failed to read at the last attempt.
    bool IsIndexUnreadable() const noexcept { return indexUnreadable; }

    // --- Listing and paths ------------------------------------------------------------------------
    // Appends the "preset" children of the node in order, then each "Directory" child's list in
    // the folders' name order. The top call leaves out the first top-level "Randomizer" and
    // "Randomizer Multi" folders (ingredients of random settings, never stepped to).
    static void CollectPresets(YXMLNode& node, std::vector<YXMLNode*>& list, bool top);
    // The list position of the preset a path names, or -1: "~" and a position, or folder names
    // and the preset name joined by "~", resolved from the root.
    static int32_t FindPresetIndex(YXMLNode& root, const std::vector<YXMLNode*>& list, const YString& path);
    // A named preset's folder names and name joined by "~"; "~" and its list position (or -1)
    // for a nameless one.
    static YString GetPresetPath(const YXMLNode& preset, const std::vector<YXMLNode*>& list);
    // The "Name" of the element and of its ancestors below the document's root, outermost first,
    // joined by "~" (a folder's path text, or a named preset's).
    static YString GetNodePath(const YXMLNode& element);
    static YString GetFolderPath(const YXMLNode& folder) { return GetNodePath(folder); }

    // --- Loading, stepping, adding ------------------------------------------------------------
    // The settings of a preset element: the decoded payload of a packed one, else a copy.
    // Raises what decoding raises.
    static void ReadPresetContent(const YXMLNode& preset, YXMLNode& document);
    // "SharedAttribute0", "SharedAttribute1", ... from the preset, else from its folder, onto the
    // document's root, until a number is found in neither (at most 100); a value the document
    // already holds (a packed preset's own) is kept over the folder's.
    static void CopySharedAttributes(const YXMLNode& preset, YXMLNode& document);
    // Applies a preset element (a packed one decoded, its shared attributes added) to the target
    // under the preset-document mark; a YException counts as false. When it applied something,
    // PresetLoaded fires. Inactive managers answer false.
    bool LoadPresetNode(YXMLNode& preset);
    // Loads the previous (-1) or next (+1) listed preset and makes it current; from an unknown
    // current preset next gives the first one. False for an empty list.
    bool StepPreset(int32_t step);
    // Loads a randomly drawn listed preset other than the current one (10 draws at most) and
    // makes it current; RandomPresetLoaded fires. False for an empty list.
    bool LoadRandomPreset();
    // The presets menu's "Add": appends an empty preset, lets the target name and fill it (the
    // naming dialog proposes the name, or "Preset 1") and saves the index when it agreed. A cancel
    // leaves the empty element, which the next packing removes. Raises what saving raises.
    bool AddPreset(void* ownerWindow, const YString& name);

    // --- Presets by position and the presets menu -------------------------------------------------
    // The captions of the first maximum top-level presets, one entry each (empty when the target
    // makes none), from the decoded settings when the target asks for content.
    void CollectPresetCaptions(YStringArray& captions, int32_t maximum);
    // The top-level preset at a 0-based position; raises "Preset hasn't been found.".
    YXMLNode& FindPresetByIndex(int32_t position);
    // Its settings in out, shared attributes included for a packed one; raises as above.
    void ReadPresetByIndex(int32_t position, YXMLNode& out);
    // Shows the presets menu through the installed runner and acts on the choice: a preset row is
    // loaded, "Add" adds a preset (answers 0 for these and for no choice); "Presets" answers 1
    // (open the browser), "Edit" -1 (open an editor for the current settings). Without an index
    // or a runner it answers 0. Raises what loading or adding raises.
    int32_t ShowPresetsMenu(void* parentControl, bool withEdit);
    // Tells the preset bar that the current preset changed (CaptionChanged).
    void UpdatePresetCaption();

    // --- Random settings from presets (YPresetManagerRandomizer.cpp) ----------------------------
    // What RandomizeFromPresets did: whether the target loaded a result (or nothing was to be
    // loaded) and the message of a failure while reading or loading it, which the caller shows.
    struct YRandomizeOutcome
    {
        bool loaded = false;
        YString errorMessage;
    };
    // Gives the target settings made from its presets: one drawn by weight from the index's
    // "Randomizer" or "Randomizer Multi" folder (or from the whole index), with further presets
    // mixed in at random, all from the process-wide YRandomGenerator. No preset is current
    // afterwards; the target post-processes the result when its folder allows it,
    // RandomSettingsApplied fires, and PresetLoaded when the target loaded something. A failing
    // load still runs these finishing steps (the target may have changed). Inactive managers and
    // managers without a target do nothing.
    YRandomizeOutcome RandomizeFromPresets();

    // --- Clipboard ------------------------------------------------------------------------------
    // Puts the target's settings (a document named after the type, global settings included) on
    // the clipboard, as XML text while Alt is held, else in the "$" form. False for an inactive
    // manager, without a clipboard, and when the clipboard fails.
    bool ClipboardCopy(void* control);
    // Applies the clipboard's document (any form, any type name) to the target; PresetLoaded
    // fires when it applied something. False otherwise and when the clipboard fails.
    bool ClipboardPaste(void* control);

    // --- Random names -----------------------------------------------------------------------------
    // One random line (trimmed) of word list 1 or 2, "WORDLIST1.txt" and "WORDLIST2.txt" in the
    // user's data folder: the line after the one a random byte position falls into. Raises the
    // file's open error for a missing or empty list and "Could not load a line from stream." for a
    // position in the last line.
    static YString ReadRandomWord(int32_t list);
    // A word of list 1, a blank and a word of list 2 (list 2 drawn first), letters A to Z made
    // lower case and a first letter a to z upper case.
    static YString MakeRandomPresetName();

    // --- Merging preset trees (YPresetManagerMerge.cpp) -----------------------------------------
    // How MergePresetTree treats a source preset whose key a destination preset already has.
    enum : int32_t
    {
        kMergeKeep = 0, // the destination's preset stays; nothing is counted
        kMergeReplace = 1, // the destination's preset takes the source's settings
        kMergeAdd = 2, // every source preset is added beside any of the same key
    };
    // Merges the presets and folders of source into destination: presets by key (their name, or
    // for a nameless one its content), folders by "Name" (case- and accent-insensitively, merged
    // recursively, or copied whole when the destination has none). With categories the source's
    // folder names are first mapped to sound categories (rewritten in the source). An exchange
    // index of 0 or more is written as "ExchangeIndex" into every merged preset. Answers the
    // number of presets added or replaced. Raises "Cannot merge presets without names." and the
    // missing-attribute message for a folder without "Name"; what was merged before stays.
    static int32_t MergePresetTree(YXMLNode& destination, YXMLNode& source, int32_t exchangeIndex, int32_t mode,
                                   bool categories);
    // MergePresetTree on a copy of the destination's children, which replaces them only when the
    // whole merge succeeded: a failure leaves the destination as it was.
    static int32_t MergePresetTreeWhole(YXMLNode& destination, YXMLNode& source, int32_t exchangeIndex, int32_t mode,
                                        bool categories);
    // The "name" of a preset, else its content key.
    static YString GetPresetMergeKey(const YXMLNode& preset);
    // A packed preset's payload as text, else its attributes but "ExchangeIndex" as "name=value;"
    // pairs. Raises "Cannot merge presets without names." for a preset holding child elements.
    static YString GetPresetContentKey(const YXMLNode& preset);
    // Sets "ExchangeIndex" to the text on every preset of the folder and of its folders; answers
    // their number.
    static int32_t MarkExchangeIndex(YXMLNode& folder, const YString& text);
    // The sound category a folder name holds a keyword of ("Synth Bass" gives "Bass"), else the
    // name itself.
    static YString GetPresetCategory(const YString& folderName);

    // --- Preset bundles (YPresetManagerBundles.cpp) ---------------------------------------------
    // Writes a folder element with everything below it as a preset bundle (".ypresets": the
    // compressed document, YBX or XML text while "DisableYBX" is on). The file is replaced only
    // once the whole bundle is written. Raises what creating and writing raise.
    static void WritePresetBundle(const YXMLNode& folder, const YString& path);
    // Reads a bundle (any document form) into the document. Raises what opening and reading raise.
    static void ReadPresetBundle(const YString& path, YXMLNode& bundle);
    // Puts the text in front of the "info" of every preset of the bundle (trimmed at both ends);
    // an empty text changes nothing. Answers the number of presets.
    static int32_t PrefixPresetInformation(YXMLNode& bundle, const YString& text);
    // Puts the contents of a bundle's root into the folder: with replace in place of everything
    // the folder held, else merged beside it by name (added, folders merged). Answers the number
    // of presets the folder then holds from the bundle. A bundle folder without "Name", at any
    // depth, raises the missing-attribute message before anything changes; any failure leaves the
    // folder as it was.
    static int32_t ImportPresetBundle(YXMLNode& folder, const YXMLNode& bundle, bool replace);

    // --- Backup and restore of every index (YPresetManagerBackup.cpp) ---------------------------
    // What a restore did: the files it merged or wrote, the entries it listed and the errors of
    // those it could not restore, one line each.
    struct YRestoreReport
    {
        int32_t processed = 0;
        YStringArray files;
        YString errors;
        // The text the browser shows after the restore.
        YString GetText() const;
    };
    // The per-user data folder that holds the index files of every product of the vendor.
    static YString GetPresetDataFolder();
    // Packs every ".presets" file below the data folder into a backup file (".presetbackup") at
    // the path, which is replaced only once the whole backup is written. Answers the packed names,
    // relative to the data folder. Raises what listing, reading and writing raise.
    static YStringArray BackupAllPresets(const YString& backupPath);
    // The text the browser shows after a backup of these files.
    static YString GetBackupReportText(const YStringArray& files);
    // Puts a backup back into the data folder: each index merged into the existing one of its
    // name (same-named presets replaced, a copy of the old file kept below "PRESETBACKUP"), or
    // written when there is none. An entry whose path is absolute, holds "..", names no ".presets"
    // file or leads outside the data folder is an error of that entry; nothing is written for
    // it. Raises for a file that is not a backup.
    static YRestoreReport RestoreAllPresets(const YString& backupPath);

    // --- The browser window -------------------------------------------------------------------
    void SetBrowserWindow(std::unique_ptr<YPresetBrowserWindow> window) noexcept;
    YPresetBrowserWindow* GetBrowserWindow() const noexcept { return browserWindow.get(); }
    void DeleteBrowserWindow() noexcept { browserWindow.reset(); }

    // The text the random-settings generator appends to its "Probability" key.
    YString probabilitySuffix;
    // Whether the preset bar shows the current preset's name.
    bool showName = true;
    // The browser window's title and the bar's text without a current preset.
    YString defaultCaption = YString::Literal("Presets");

    // Fired at once after a preset or pasted settings were applied to the target.
    YPresetManagerEvent PresetLoaded;
    // Fired by the random-settings generator.
    YPresetManagerEvent RandomSettingsApplied;
    // Fired at once after a randomly drawn preset was applied.
    YPresetManagerEvent RandomPresetLoaded;
    // Fired at once when the current preset changed (the bar shows it).
    YPresetManagerEvent CaptionChanged;

private:
    // A restore's merge of a backed-up index into the existing one (YPresetManagerMerge.cpp):
    // MergePresetTree in replace mode with exchange index 0, except that a packed preset that
    // replaces one brings its "info" when it has one, as the backup kept it.
    static int32_t MergeRestoredPresetTree(YXMLNode& index, YXMLNode& restored);
    // Reads the index and lists it in stepping order; false when inactive or nothing is listed.
    bool ListStepOrder(std::vector<YXMLNode*>& list);
    // Applies a listed preset and makes it the current one.
    void MakeCurrent(YXMLNode& preset, const std::vector<YXMLNode*>& list);
    // Whether the index file's size and time equal the stamp (never for a missing file).
    bool FileMatchesStamp() const;
    // Sets the index path; false when the data folder cannot be resolved.
    bool ResolveIndexPath();
    // The index document's name: the type name followed by "presets".
    YString GetIndexRootName() const;
    // Reads the index file into the index and writes it back when packing changed something;
    // answers whether it read.
    bool ReadIndexFile();

    YString typeName;
    YString overridePath;
    YPresetTarget* target = nullptr;
    void* dataControl = nullptr;
    YCurrentPresetRecord ownCurrentPreset;
    YCurrentPresetRecord* currentPreset = &ownCurrentPreset;
    YXMLNode index;
    YString indexPath;
    YDateTime stampTime{1980, 1, 1};
    int64_t stampSize = 0;
    // The stamp's finer parts: the file's write time in the file system's own resolution, and,
    // when the stamp was taken so soon after that time that another write could still carry the
    // same time (coarse file-system clocks), a hash of the file's bytes to compare instead.
    int64_t stampWriteTicks = 0;
    uint64_t stampContentHash = 0;
    bool stampHasHash = false;
    bool indexUnreadable = false;
    std::unique_ptr<YPresetBrowserWindow> browserWindow;
};

} // namespace corvale
