/*
 * Empties the history and rewinds the position to 0, leaving neither undo nor redo available.
 */
#include "plugin/YUndoList.h"

namespace corvale
{

void YUndoList::Clear(bool keep, bool freeStorage)
{
    steps.Clear(keep, freeStorage);
    position = 0;
}

} // namespace corvale
