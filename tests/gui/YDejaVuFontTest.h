#pragma once

#include "gui/fonts/YFont.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "io/files/YPath.h"
#include "module/YDataFolders.h"
#include "module/YFreeTypeLibrary.h"

#include <gtest/gtest.h>

namespace corvale::test
{

// Puts DejaVu Sans and DejaVu Sans Bold (the scripts install fonts-dejavu-core) into the data
// folder's "Fonts", whatever other tests left there, and drops the font caches, so that the
// system font list is scanned again from that folder alone.
inline void InstallDejaVuTestFonts()
{
    const YString fonts = YDataFolders::Process()->GetDataPath_Global(YString("Fonts"));
    YFile::CreatePath(fonts);
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
    {
        const YString copy = CombinePath(fonts, YString(file));
        if (!YFile::Exists(copy))
            YFile::CopyFile(YString("/usr/share/fonts/truetype/dejavu/") + YString(file), copy);
    }
    ReleaseFontCaches();
}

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
