#pragma once

#include "gui/fonts/YFont.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "module/YFreeTypeLibrary.h"

#include <gtest/gtest.h>

namespace corvale::test
{

// DejaVu Sans at 14 pixels, read from the system's font folder; tests skip without it.
class YDejaVuFontTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const YString path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (!YFile::Exists(path))
            GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
        YFreeTypeLibrary::Start();
        started = true;
        YFileStream stream(path, YFileStream::kRead);
        font.LoadFromStream(stream, false, false, -14, 0);
    }
    void TearDown() override
    {
        font.Clear();
        if (started)
            YFreeTypeLibrary::Release();
    }

    bool started = false;
    YFont font;
};

} // namespace corvale::test
