// Searches over the element tree beyond its own lookups: the children iteration by name prefix
// (the resource library walks its index with it). Counting descendants through a keyword filter
// is a template in the header, so it works with any filter type.

#include "io/xml/YXMLNode.h"

namespace corvale
{

bool YXMLSubItemIterator::NextWithPrefix() noexcept
{
    return Advance(true);
}

} // namespace corvale
