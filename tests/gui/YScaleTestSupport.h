#pragma once

#include "YFakeFontFace.h"
#include "YRecordingDrawer.h"
#include "YTestStyleAnswers.h"
#include "core/strings/YString.h"

#include <memory>
#include <string>

namespace corvale::test
{

// A scale label as plain characters (every scale label is ASCII).
inline std::string PlainText(const YString& text)
{
    std::string plain;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        plain.push_back(char(text[i]));
    return plain;
}

// The drawer that measures scale labels with fixed metrics: 5 pixels a character, lines of 10
// pixels, no caption spacing; font 3 is wider (7 pixels a character).
struct YScaleMeasuringDrawer
{
    YScaleMeasuringDrawer()
    {
        drawer.answers.fonts[0] = font.get();
        drawer.answers.fonts[3] = wideFont.get();
    }

    std::unique_ptr<YFont> font = MakeFakeFont(8, 2, 5, 3);
    std::unique_ptr<YFont> wideFont = MakeFakeFont(8, 2, 7, 3);
    YAnsweringDrawer<YRecordingDrawer> drawer{100, 50};
};

} // namespace corvale::test
