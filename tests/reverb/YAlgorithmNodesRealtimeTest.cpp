#include "ReverbTestSupport.h"

#include "core/YException.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace corvale
{
namespace
{

std::string YStringToStd(const YString& text)
{
    std::string plain;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        plain.push_back(char(text[i]));
    return plain;
}

// Every node keyword of the language, each in a small tree with children where it takes them,
// processes 1,000 blocks of varied sizes on two channels without allocating or waiting and with
// finite output. "convonoise" queues its first rebuild from the block.
TEST(YAlgorithmNodesRealtimeTest, EveryKeywordProcessesWithoutAllocatingOrWaiting)
{
    const char* const texts[] = {
        "serial[a;d]", "parallel[a;d]", "parallelw[a;d]", "bypass[a]", "serialtap[a;d]", "serialtapw[a;d]",
        "serialtapfb[a;d]", "level", "levelc", "comb", "combb", "xcomba", "xcombb", "combn[f]", "combnb[f]",
        "xcombn[f]", "xcombnb[f]", "combni[f]", "xcombni[f]", "allpass", "allpassn[f]", "delay", "crossover[a;d]",
        "crossoverlp[a;d]", "pitch", "freqshift", "spectral", "circularcomb[a;a]", "xcircularcomb[a;a]",
        "circularallpass[a;a]", "fdn4", "fdn4d", "xfdn4", "xfdn4d", "reverb", "reverbd", "reverbp", "reverbpd",
        "fdn(8)[a]", "xfdn(8)[a]", "filter", "filterl", "filterh", "filtera", "filteramod", "vibrato", "swap",
        "mono", "lrtoms", "mstolr", "widening", "tremolo", "autopan", "mul", "noise", "transient",
        "convonoise(0;0.05)", "saturation",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        std::unique_ptr<test::TreeFixture> tree;
        try
        {
            tree = std::make_unique<test::TreeFixture>(text, 2);
        }
        catch (const YException& error)
        {
            FAIL() << YStringToStd(error.GetMessage());
        }
        ASSERT_NE(tree->root, nullptr);
        test::ExpectRealtimeProcessing(*tree, 2);
    }
}

} // namespace
} // namespace corvale
