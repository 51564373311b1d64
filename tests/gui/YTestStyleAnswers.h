#pragma once

#include "gui/bitmaps/YAlphaMask.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"

#include <map>
#include <memory>

namespace corvale::test
{

// What a style would answer a paint context, set up by a test: fonts, colours and standard icons
// by index, and the metrics 0 to 3 (text-image gaps and caption spacings).
struct YTestStyleAnswers
{
    std::map<int32_t, YFont*> fonts; // an index without an entry answers font 0
    std::map<int32_t, uint32_t> colors;
    std::map<int32_t, YAlphaMask*> icons;
    std::map<int32_t, YBitmap*> bitmaps;
    int32_t metrics[4] = {0, 0, 0, 0};
};

// A drawer of the base kind (a recording or a software drawer) that answers the paint-context
// questions from its answers.
template <typename Base>
class YAnsweringDrawer : public Base
{
public:
    using Base::Base;

    YTestStyleAnswers answers;

    YFont* GetFont(int32_t index) override
    {
        auto found = answers.fonts.find(index < 0 ? 0 : index);
        if (found == answers.fonts.end())
            found = answers.fonts.find(0);
        return found != answers.fonts.end() ? found->second : nullptr;
    }
    uint32_t& GetColor(uint32_t& color, int32_t index) override
    {
        if (auto found = answers.colors.find(index); found != answers.colors.end())
            color = found->second;
        return color;
    }
    int32_t GetMetric(int32_t index) override { return index >= 0 && index < 4 ? answers.metrics[index] : 0; }
    YAlphaMask* GetStdIcon(int32_t index) override
    {
        auto found = answers.icons.find(index);
        return found != answers.icons.end() ? found->second : nullptr;
    }
    YBitmap* GetStdBitmap(int32_t index) override
    {
        auto found = answers.bitmaps.find(index);
        return found != answers.bitmaps.end() ? found->second : nullptr;
    }
};

// A full coverage mask of that size.
inline std::unique_ptr<YAlphaMask> MakeSolidMask(int32_t width, int32_t height)
{
    auto mask = std::make_unique<YAlphaMask>();
    mask->SetSize(width, height);
    mask->Fill(255);
    return mask;
}

} // namespace corvale::test
