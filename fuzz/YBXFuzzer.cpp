// Feeds arbitrary bytes to the YBX reader. Whatever reads without an error must write back to
// bytes that read again to the same bytes, and a failed read must leave its target untouched.

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace corvale;

namespace
{

YBuffer Write(const YXMLNode& root)
{
    YMemoryStream memory;
    YXMLNode::SaveYBX(root, memory, false);
    return memory.DetachBuffer();
}

bool Same(const YBuffer& first, const YBuffer& second)
{
    return first.size == second.size &&
           (first.size == 0 || std::memcmp(first.data, second.data, static_cast<size_t>(first.size)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    YMemoryStream input;
    input.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    YXMLNode root("untouched");
    try
    {
        root.ReadYBX(input);
    }
    catch (const YException&)
    {
        if (!(root.GetName() == "untouched") || root.GetSubItemCount() != 0 || root.GetAttributeCount() != 0)
            std::abort();
        return 0;
    }

    try
    {
        const YBuffer first = Write(root);
        YMemoryStream again;
        again.AttachBuffer(first);
        YXMLNode reread;
        reread.ReadYBX(again);
        if (!Same(Write(reread), first))
            std::abort();
    }
    catch (const YException&)
    {
        // Only the nesting limit could refuse to write what was read, and reading has the same
        // limit, so any error here is a fault.
        std::abort();
    }
    return 0;
}
