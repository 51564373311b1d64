// The definition language: element types through the registry's buckets and country names
// through their name index, each beside a std::unordered_map of the same names, and building and
// laying out a window of 1,000 controls from its document beside parsing the document alone.
#include "gui/definitions/YDefinitionValueTypes.h"
#include "gui/definitions/YGuiDefinitionTypes.h"

#include "gui/controls/YControl.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"

#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace corvale
{
namespace gui_definition_bench
{

// The registry's element names as texts and as standard strings.
struct ElementNames
{
    // Both vectors grow in step, so position i holds the same name in each and both lookups see
    // the names in the same order. Should a name occur twice, emplace keeps the first factory
    // while the vectors keep both entries.
    ElementNames()
    {
        const YControlTypeRegistry& registry = EnsureGuiDefinitionRegistry();
        for (int32_t b = 0; b < YControlTypeRegistry::kElementBuckets; ++b)
            for (YControlTypeFactory* factory : registry.GetElementBucket(b))
            {
                names.push_back(factory->GetTypeName());
                map.emplace(factory->GetTypeName().ToU16String(), factory);
                keys.push_back(factory->GetTypeName().ToU16String());
            }
    }
    std::vector<YString> names;
    std::vector<std::u16string> keys;
    std::unordered_map<std::u16string, YControlTypeFactory*> map;
};

void BM_ElementTypeFind(benchmark::State& state)
{
    // Filled before the timed loop, so collecting the names and converting them to standard
    // strings costs the measurement nothing.
    const ElementNames names;
    const YControlTypeRegistry& registry = EnsureGuiDefinitionRegistry();
    // One iteration looks up the whole set of names, so the reported time is that of a full pass
    // and not of a single lookup.
    for (auto _ : state)
        for (const YString& name : names.names)
            benchmark::DoNotOptimize(registry.FindElementType(name.GetRef()));
    const double ours = bench::TimedNanoseconds(
        [&] {
            for (const YString& name : names.names)
                benchmark::DoNotOptimize(registry.FindElementType(name.GetRef()));
        },
        2000);
    const double yardstick = bench::TimedNanoseconds(
        [&] {
            // The keys are already UTF-16 standard strings, so the map pays for hashing and
            // comparing but not for a conversion. Both passes cover the same names with the same
            // count of 2000, which keeps the two times comparable.
            for (const std::u16string& key : names.keys)
                benchmark::DoNotOptimize(names.map.find(key));
        },
        2000);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "std::unordered_map"));
}
BENCHMARK(BM_ElementTypeFind)->Unit(benchmark::kMicrosecond);

void BM_CountryNameFind(benchmark::State& state)
{
    const YNameIndexBase& index = definition_names::GetCountryIndex();
    std::vector<YString> names;
    std::vector<std::u16string> keys;
    std::unordered_map<std::u16string, int32_t> map;
    // The key is made from the name just stored, and the map's value is the position in the index.
    // For a repeated name the map would keep the lowest position.
    for (int32_t i = 0; i < index.GetCount(); ++i)
    {
        names.emplace_back(index.GetName(i));
        keys.push_back(names.back().ToU16String());
        map.emplace(keys.back(), i);
    }
    for (auto _ : state)
        for (const YString& name : names)
            benchmark::DoNotOptimize(index.Find(name));
    // Measured apart from the benchmark loop, because the label needs both times from the same run
    // of this function.
    const double ours = bench::TimedNanoseconds(
        [&] {
            for (const YString& name : names)
                benchmark::DoNotOptimize(index.Find(name));
        },
        500);
    const double yardstick = bench::TimedNanoseconds(
        [&] {
            for (const std::u16string& key : keys)
                benchmark::DoNotOptimize(map.find(key));
        },
        500);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "std::unordered_map"));
}
BENCHMARK(BM_CountryNameFind)->Unit(benchmark::kMicrosecond);

// A window of 10 panels, each a stack of 9 rows, each row 10 controls: 1,000 controls.
std::string ThousandControlDefinition()
{
    // The total counts every level: 10 panels, 10 * 9 = 90 rows and 90 * 10 = 900 leaves make
    // 1,000. The ids "panel" and "row" repeat throughout and the leaves have none, so an id does
    // not identify one control here.
    std::string text = "<window><vertical>";
    for (int panel = 0; panel < 10; ++panel)
    {
        text += "<control id=\"panel\" layoutratiox=\"100\"><vertical>";
        for (int row = 0; row < 9; ++row)
        {
            text += "<control id=\"row\"><horizontal>";
            for (int leaf = 0; leaf < 10; ++leaf)
                text += "<control sizex=\"20\" sizey=\"12\" layoutratiox=\"0\" layoutratioy=\"0\"/>";
            text += "</horizontal></control>";
        }
        text += "</vertical></control>";
    }
    return text + "</vertical></window>";
}

// The stream is attached to the caller's bytes with an explicit length. It is local, so it is gone
// before the text can be, and only the document carries the result out.
void ParseDefinition(const std::string& text, YXMLNode& document)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
    ParseXML(document, stream);
}

void BM_DefinitionBuildAndLayout_1000Controls(benchmark::State& state)
{
    const std::string text = ThousandControlDefinition();
    bench::YBenchStyle style;
    YControl root;
    root.SetFlag(control_flags::kWindowContainer, true);
    // Written by every run of buildAndLayout and read after the loop, so the counter shows the
    // control count of the last window built.
    int32_t built = 0;
    // The document is declared before the window is created and leaves scope after the window is
    // deleted, so it outlives everything built from it. Keep that order when changing the steps.
    auto buildAndLayout = [&] {
        YXMLNode document;
        ParseDefinition(text, document);
        auto* window = new YControl(&root, YString("Window"));
        // The look and the flags are set before LoadDefinition and LayoutWindow, so they are in
        // force for both. The style is declared outside the lambda and outlives each window.
        window->windowLook = &style;
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->SetFlag(control_flags::kAutoSaveState, false);
        window->SetFlag(control_flags::kMoveToScreenCenter, false);
        window->LoadDefinition(document);
        // Assigned after loading, so the layout starts from this fixed size whatever the
        // definition did to it.
        window->size = YSize{2400, 1200};
        window->LayoutWindow();
        built = window->CountDescendants();
        // Deleting inside the lambda makes destruction part of the measured time and keeps windows
        // from piling up between runs.
        delete window;
    };
    // Repeats the first step of buildAndLayout with the same text, so the full run contains this
    // work once. A ratio of 3, for example, would mean that two thirds of the time goes to
    // building, layout and destruction.
    auto parseOnly = [&] {
        YXMLNode document;
        ParseDefinition(text, document);
        benchmark::DoNotOptimize(document.GetFirstSubItem());
    };
    for (auto _ : state)
        buildAndLayout();
    state.counters["controls"] = double(built);
    // Five rounds here against 2000 for the name lookups, since one round handles a whole window.
    const double ours = bench::TimedNanoseconds(buildAndLayout, 5);
    const double parse = bench::TimedNanoseconds(parseOnly, 5);
    state.SetLabel(bench::RatioLabel(ours, parse, "parsing its document alone"));
}
BENCHMARK(BM_DefinitionBuildAndLayout_1000Controls)->Unit(benchmark::kMillisecond);

} // namespace gui_definition_bench
} // namespace corvale
