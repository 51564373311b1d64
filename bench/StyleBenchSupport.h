#pragma once
// The built-in style as the benchmarks of the style and its dialogs take it.

#include "gui/styles/YStyle.h"
#include "module/YFreeTypeLibrary.h"
#include "module/YSharedResources.h"

namespace corvale::bench
{

// The built-in style's library laid into the shared resources, its standard pictures registered
// and the font library started, as the product's start-up has them, while the hold lives; then
// the process is put back: the library emptied again when the shared resources held none before,
// the pictures as they were, the font library's start given back. A row that keeps them would hand
// them to the rows after it. Taken before the style or module that uses them, given back after.
class BuiltInStyleHold
{
public:
    BuiltInStyleHold()
        : previousTables(GetStdImageTables()),
          libraryWasEmpty(YSharedResources::Get().GetResourceLibrary().GetResourceCount() == 0)
    {
        YFreeTypeLibrary::Start();
        InstallBuiltInStyle();
    }
    ~BuiltInStyleHold()
    {
        if (libraryWasEmpty)
            YSharedResources::Get().GetResourceLibrary().Clear();
        RegisterStdImageTables(previousTables);
        YFreeTypeLibrary::Release();
    }
    BuiltInStyleHold(const BuiltInStyleHold&) = delete;
    BuiltInStyleHold& operator=(const BuiltInStyleHold&) = delete;

private:
    const YStdImageTables* previousTables;
    bool libraryWasEmpty;
};

} // namespace corvale::bench
