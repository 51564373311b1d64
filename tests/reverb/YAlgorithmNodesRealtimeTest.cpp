#include "ReverbTestSupport.h"

#include "core/YException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

// Every node keyword of the language, each in a small tree with children where it takes them.
const char* const kEveryKeyword[] = {
    "serial[a;d]", "parallel[a;d]", "parallelw[a;d]", "bypass[a]", "serialtap[a;d]", "serialtapw[a;d]",
    "serialtapfb[a;d]", "level", "levelc", "comb", "combb", "xcomba", "xcombb", "combn[f]", "combnb[f]",
    "xcombn[f]", "xcombnb[f]", "combni[f]", "xcombni[f]", "allpass", "allpassn[f]", "delay", "crossover[a;d]",
    "crossoverlp[a;d]", "pitch", "freqshift", "spectral", "circularcomb[a;a]", "xcircularcomb[a;a]",
    "circularallpass[a;a]", "fdn4", "fdn4d", "xfdn4", "xfdn4d", "reverb", "reverbd", "reverbp", "reverbpd",
    "fdn(8)[a]", "xfdn(8)[a]", "filter", "filterl", "filterh", "filtera", "filteramod", "vibrato", "swap",
    "mono", "lrtoms", "mstolr", "widening", "tremolo", "autopan", "mul", "noise", "transient",
    "convonoise(0;0.05)", "saturation",
};

// Each of them processes 1,000 blocks of varied sizes on two channels without allocating or
// waiting and with finite output. "convonoise" queues its first rebuild from the block.
TEST(YAlgorithmNodesRealtimeTest, EveryKeywordProcessesWithoutAllocatingOrWaiting)
{
    for (const char* text : kEveryKeyword)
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

// The set-up's touch of a tree (and of the product's own trees) reads and changes nothing: a
// tree touched before every block plays bit for bit as its untouched twin. ("convonoise" is left
// out: its rebuild runs on a worker, so two trees need not switch in the same block.)
TEST(YAlgorithmNodesRealtimeTest, TouchingATreeChangesNothingItPlays)
{
    std::vector<const char*> texts(std::begin(kEveryKeyword), std::end(kEveryKeyword));
    texts.push_back("cc[a;fh;#a;#fa]");
    texts.push_back("cc[#a;#[fh;fl]]");
    texts.push_back("2b[a];v(0.25);cc[#[2a];#b[fh(2)];b[fa];[fh;fl]];b[swap]");
    const std::vector<float> noise = test::Noise(4096, 9);
    for (const char* text : texts)
    {
        if (std::string(text).starts_with("convonoise"))
            continue;
        SCOPED_TRACE(text);
        test::TreeFixture touched(text, 2);
        test::TreeFixture plain(text, 2);
        ASSERT_NE(touched.root, nullptr);
        std::vector<float> a[2] = {std::vector<float>(256), std::vector<float>(256)};
        std::vector<float> b[2] = {std::vector<float>(256), std::vector<float>(256)};
        float* ap[2] = {a[0].data(), a[1].data()};
        float* bp[2] = {b[0].data(), b[1].data()};
        int32_t offset = 0;
        for (const int32_t count : {64, 1, 256, 17, 200, 64, 128})
        {
            touched.root->Touch(count);
            touched.root->Touch(256);
            for (int32_t c = 0; c < 2; ++c)
            {
                std::copy_n(noise.begin() + offset + 512 * c, count, a[c].begin());
                std::copy_n(noise.begin() + offset + 512 * c, count, b[c].begin());
            }
            touched.root->ProcessChannels(ap, ap, count, 2);
            plain.root->ProcessChannels(bp, bp, count, 2);
            for (int32_t c = 0; c < 2; ++c)
                ASSERT_EQ(std::memcmp(a[c].data(), b[c].data(), sizeof(float) * size_t(count)), 0)
                    << "channel " << c << " at " << offset;
            offset += count;
        }
    }
}

} // namespace
} // namespace corvale
