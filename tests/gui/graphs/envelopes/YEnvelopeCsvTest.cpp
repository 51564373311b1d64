#include "gui/graphs/envelopes/YEnvelopeCsv.h"

#include "gui/YFileSelectionTestSupport.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/graphs/envelopes/YEnvelopeGraphMenu.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/envelopes/YSampleLevelAnalyzer.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/edits/YEdit.h"

#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/YException.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/graphs/envelopes/YEnvelopeHolder.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvale
{
namespace envelope_csv_test
{


using P = YEnvelopePoint;
using namespace std::string_view_literals;

// An envelope with a lock of its own behind the holder interface; the announcements are counted.
class Holder : public YEnvelopeHolder
{
public:
    Holder() { envelope.SetLock(&lock); }
    YEnvelope* GetEnvelope() override { return &envelope; }
    YLockable* GetEnvelopeLock() override { return &lock; }
    void NotifyEnvelopeChanged() override { ++notified; }

    void SetPoints(const std::vector<std::pair<double, double>>& points)
    {
        envelope.GetPoints().Clear();
        for (const auto& [x, y] : points)
            envelope.AddPoint(new P(x, y, 0.0));
        envelope.Update();
    }
    std::vector<std::pair<double, double>> Points() const
    {
        std::vector<std::pair<double, double>> points;
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
            points.emplace_back(envelope.GetPoint(i)->x, envelope.GetPoint(i)->y);
        return points;
    }

    YSharedExclusiveLock lock;
    YEnvelope envelope;
    int32_t notified = 0;
};

using Points = std::vector<std::pair<double, double>>;

Points Parse(std::string_view text, double minX = 0, double maxX = 1, double minY = 0, double maxY = 1)
{
    std::vector<YEnvelopeCsvPoint> parsed;
    ParseEnvelopeCsv(text, minX, maxX, minY, maxY, parsed);
    Points points;
    for (const YEnvelopeCsvPoint& point : parsed)
        points.emplace_back(point.x, point.y);
    return points;
}

TEST(EnvelopeCsvTest, LinesReadAsThePointsTheyName)
{
    struct Case
    {
        std::string_view text;
        Points points;
    };
    const std::vector<Case> cases = {
        {"0.275;0.2\n0.438;0.5\r\n0.775;0.67", {{0.275, 0.2}, {0.438, 0.5}, {0.775, 0.67}}},
        {"0,5;0,25", {{0.5, 0.25}}},
        {"0.5,0.25", {{0.5, 0.25}}},
        {"0.5\t0.25", {{0.5, 0.25}}},
        // The first comma separates; the rest of the line is y with ',' as its decimal point.
        {"1,5,2", {{1, 1}}},
        // Parts that are not numbers read 0; the line still counts.
        {"x;y", {{0, 0}}},
        {"  0.25xyz ; +0.5e0 junk", {{0.25, 0.5}}},
        {"nan;inf", {{0, 1}}},
        // No separator: ignored, as is an empty line.
        {"\n0.5 0.25\n\n", {}},
        // CR bytes anywhere are skipped; a NUL ends a line.
        {"0.\r5;0.7\0000.1;0.2"sv, {{0.5, 0.7}, {0.1, 0.2}}},
        // Limited to the ranges.
        {"2;-1", {{1, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(Parse(c.text), c.points);
    }
    // Other ranges: "1,5,2" in a [0, 10] square is (1, 5.2).
    EXPECT_EQ(Parse("1,5,2", 0, 10, 0, 10), (Points{{1, 5.2}}));
    EXPECT_EQ(Parse("-7;1e999", -5, 5, -2, 2), (Points{{-5, 2}}));
}

TEST(EnvelopeCsvTest, ExportWritesSixDecimalsAndCrLfAfterEveryLine)
{
    Holder holder;
    holder.envelope.minX = -1.0;
    holder.envelope.maxY = 2000.0;
    holder.SetPoints({{-4e-7, 0.0}, {0.5, 1234.56789}, {1.0, 1.0}});
    EXPECT_EQ(FormatEnvelopeCsv(holder.envelope),
              "0.000000;0.000000\r\n0.500000;1234.567890\r\n1.000000;1.000000\r\n");
    // The text reads back as the same points (to six decimals).
    Holder copy;
    copy.envelope.minX = -1.0;
    copy.envelope.maxY = 2000.0;
    EXPECT_EQ(ImportEnvelopeCsv(copy, FormatEnvelopeCsv(holder.envelope), true), 3);
    EXPECT_EQ(copy.Points(), (Points{{0, 0}, {0.5, 1234.56789}, {1, 1}}));
}

TEST(EnvelopeCsvTest, ImportReplacesOrMergesInXOrder)
{
    Holder holder;
    holder.SetPoints({{0, 0}, {1, 1}});
    holder.envelope.GetPoint(1)->type = P::kSines;
    EXPECT_EQ(ImportEnvelopeCsv(holder, "0.7;0.1\n0.2;0.9\n", false), 2);
    EXPECT_EQ(holder.Points(), (Points{{0, 0}, {0.2, 0.9}, {0.7, 0.1}, {1, 1}}));
    // The existing points keep their properties; the new ones have the defaults.
    EXPECT_EQ(holder.envelope.GetPoint(3)->type, P::kSines);
    EXPECT_EQ(holder.envelope.GetPoint(1)->type, P::kQuartic);
    EXPECT_EQ(holder.envelope.GetPoint(1)->flags, P::kDefaultFlags);
    EXPECT_EQ(holder.notified, 1);

    const int32_t before = holder.envelope.GetChangeCounter();
    EXPECT_EQ(ImportEnvelopeCsv(holder, "", true), 0);
    EXPECT_EQ(holder.envelope.GetPointCount(), 0);
    EXPECT_NE(holder.envelope.GetChangeCounter(), before);
    EXPECT_EQ(holder.notified, 2);
}

TEST(EnvelopeCsvTest, OneSortGivesThePointsOfSortingAfterEveryLine)
{
    std::string text;
    for (int32_t i = 0; i < 200; ++i)
        text += std::to_string((i * 37 % 101) / 100.0) + ";" + std::to_string((i * 53 % 97) / 96.0) + "\n";
    // Equal x values keep the order of their lines.
    text += "0.5;0.123\n0.5;0.456\n";
    Holder once;
    once.SetPoints({{0.5, 0.9}, {0.25, 0.3}});
    ImportEnvelopeCsv(once, text, false);

    Holder perLine;
    perLine.SetPoints({{0.5, 0.9}, {0.25, 0.3}});
    std::vector<YEnvelopeCsvPoint> parsed;
    ParseEnvelopeCsv(text, 0, 1, 0, 1, parsed);
    for (const YEnvelopeCsvPoint& point : parsed)
    {
        perLine.envelope.AddPoint(new P(point.x, point.y, 0.0));
        perLine.envelope.SortPoints();
        perLine.envelope.Update();
    }
    EXPECT_EQ(once.Points(), perLine.Points());
}

class EnvelopeCsvFileTest : public testing::Test
{
protected:
    EnvelopeCsvFileTest()
    {
        folder = std::filesystem::temp_directory_path() / ("envelope_csv_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~EnvelopeCsvFileTest() override { std::filesystem::remove_all(folder); }
    YString Path(const char* name) const { return YString((folder / name).string().c_str()); }

    std::filesystem::path folder;
};

TEST_F(EnvelopeCsvFileTest, FilesRoundTripAndAFileThatCannotBeReadChangesNothing)
{
    Holder holder;
    holder.SetPoints({{0, 0}, {1, 1}});
    WriteEnvelopeCsvFile(Path("points.csv"), holder);
    std::ifstream written(folder / "points.csv", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "0.000000;0.000000\r\n1.000000;1.000000\r\n");

    Holder reader;
    reader.SetPoints({{0.5, 0.5}});
    EXPECT_EQ(ImportEnvelopeCsvFile(Path("points.csv"), reader, true), 2);
    EXPECT_EQ(reader.Points(), (Points{{0, 0}, {1, 1}}));

    try
    {
        ImportEnvelopeCsvFile(Path("missing.csv"), reader, true);
        ADD_FAILURE() << "no error";
    }
    catch (const YException& error)
    {
        EXPECT_NE(test::Utf8(error.GetMessage()).find("could not be opened"), std::string::npos);
    }
    EXPECT_EQ(reader.Points(), (Points{{0, 0}, {1, 1}}));
    EXPECT_EQ(reader.notified, 1);
    EXPECT_THROW(WriteEnvelopeCsvFile(Path("no/such/folder/x.csv"), holder), YException);
}

// The menu's commands over a graph of the test's envelope, through the file selection window
// rooted (by the script) at the fixture's folder.
class EnvelopeCsvCommandTest : public test::YFileSelectionFixture
{
protected:
    EnvelopeCsvCommandTest()
    {
        editor = new YGraphEditor(window, YString("Graph"));
        editor->size = YSize{201, 101};
        editor->HideZoomers();
        envelope.SetLock(&lock);
        graph.SetEnvelope(&envelope, false);
        editor->AddGraph(&graph, true);
        envelope.AddPoint(new P(0.0, 0.0, 0.0));
        envelope.AddPoint(new P(1.0, 1.0, 0.0));
        envelope.Update();
        const int32_t click[2] = {0, 0};
        menu = std::make_unique<YEnvelopeGraphMenu>(editor, &graph, click, &targets, false);
    }
    ~EnvelopeCsvCommandTest() override
    {
        menu.reset();
        for (const YString& path : stateFiles)
            std::filesystem::remove(std::filesystem::path(path.ToU16String()));
    }
    // The next file window: rooted at the folder, then the step, then Ok (or Cancel).
    void OnWindow(std::function<void(YFileSelectionWindow&)> step, bool ok = true)
    {
        modalActions.push_back([this, step, ok](YControl* running) {
            auto* shown = dynamic_cast<YFileSelectionWindow*>(running);
            ASSERT_NE(shown, nullptr);
            stateFiles.push_back(shown->GetWindowStateFilePath());
            titles.push_back(test::Utf8(shown->GetCaptionText()));
            shown->GetSelector()->SetRootPath(Root(), false);
            Deliver();
            step(*shown);
            (ok ? shown->GetOkButton() : shown->GetCancelButton())->Click();
        });
    }
    // Chooses the listed file of that name.
    static void Choose(YFileSelectionWindow& shown, const char* name)
    {
        YFileListBox* list = shown.GetSelector()->GetFileList();
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (test::Utf8(list->GetFileItem(i)->GetFileName()) == name)
                list->SelectItem(i, false);
    }
    std::string Read(const char* name) const
    {
        std::ifstream file(base / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    Points EnvelopePoints() const
    {
        Points points;
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
            points.emplace_back(envelope.GetPoint(i)->x, envelope.GetPoint(i)->y);
        return points;
    }

    YSharedExclusiveLock lock;
    YEnvelope envelope;
    YEnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
    YArray<YEnvelopePoint*> targets;
    std::unique_ptr<YEnvelopeGraphMenu> menu;
    std::vector<YString> stateFiles;
    std::vector<std::string> titles;
};

TEST_F(EnvelopeCsvCommandTest, ExportWritesTheChosenFileAndImportReadsOneBack)
{
    OnWindow([](YFileSelectionWindow& shown) { shown.GetFileNameField()->SetText(YString("shape")); });
    ExportGraphCSV(*menu);
    EXPECT_EQ(Read("shape.csv"), "0.000000;0.000000\r\n1.000000;1.000000\r\n");

    std::ofstream(base / "in.txt") << "0.275;0.2\n0.438;0.5\n0.775;0.67\n";
    bool replaceOn = false;
    OnWindow([&](YFileSelectionWindow& shown) {
        auto* replace = dynamic_cast<YCheckBox*>(shown.GetCustomPanel()->GetChild(0));
        ASSERT_NE(replace, nullptr);
        replaceOn = replace->IsChecked();
        Choose(shown, "in.txt");
    });
    ImportGraphCSV(*menu);
    EXPECT_TRUE(replaceOn);
    EXPECT_EQ(EnvelopePoints(), (Points{{0.275, 0.2}, {0.438, 0.5}, {0.775, 0.67}}));
    EXPECT_EQ(dialogs.information, std::vector<std::string>{"3 points have been imported."});

    // Without "Replace" the file's points join the envelope's.
    OnWindow([](YFileSelectionWindow& shown) {
        dynamic_cast<YCheckBox*>(shown.GetCustomPanel()->GetChild(0))->SetChecked(false, false);
        Choose(shown, "shape.csv");
    });
    ImportGraphCSV(*menu);
    EXPECT_EQ(envelope.GetPointCount(), 5);
    EXPECT_EQ(titles, (std::vector<std::string>{"Export a CSV file", "Import a CSV file", "Import a CSV file"}));

    // A cancelled window changes nothing.
    OnWindow([](YFileSelectionWindow& shown) { Choose(shown, "in.txt"); }, false);
    ImportGraphCSV(*menu);
    EXPECT_EQ(envelope.GetPointCount(), 5);
    EXPECT_TRUE(dialogs.errors.empty());
}


// The menu's "Analyse audio" button runs the audio level window over the menu's graph.
TEST_F(EnvelopeCsvCommandTest, AnalyseAudioRunsTheAudioLevelWindowOverTheMenusGraph)
{
    YButton* analyse = nullptr;
    for (int32_t i = 0; i < menu->GetChildCount() && analyse == nullptr; ++i)
        if (auto* button = dynamic_cast<YButton*>(menu->GetChild(i));
            button != nullptr && test::Utf8(button->GetShownCaption().GetText()) == "Analyse audio")
            analyse = button;
    ASSERT_NE(analyse, nullptr);
    std::string shown;
    modalActions.push_back([&](YControl* running) {
        auto* analyzer = dynamic_cast<YSampleLevelAnalyzer*>(running);
        ASSERT_NE(analyzer, nullptr);
        shown = test::Utf8(analyzer->GetCaptionText());
        analyzer->CloseWindow(0);
    });
    analyse->Click();
    EXPECT_EQ(shown, "Convert audio level into graph");
    EXPECT_EQ(EnvelopePoints(), (Points{{0, 0}, {1, 1}}));
}

} // namespace envelope_csv_test
} // namespace corvale
