// Feeds arbitrary bytes to the document loader, which tries every form (zlib or plain YBX, zlib
// or plain XML, "$" text). A load either succeeds or raises YException and leaves its target
// untouched; a loaded tree must save again.

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

using namespace corvale;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    YMemoryStream input;
    input.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    YXMLNode root("untouched");
    root.SetAttribute("kept", YVariant(int32_t(1)));
    try
    {
        YXMLNode::LoadFromStream(root, input);
    }
    catch (const YException&)
    {
        if (!(root.GetName() == "untouched") || root.GetAttributeCount() != 1 || root.GetSubItemCount() != 0)
            std::abort();
        return 0;
    }
    try
    {
        YMemoryStream output;
        YXMLNode::SaveYBX(root, output, true);
    }
    catch (const YException&)
    {
        std::abort();
    }
    return 0;
}
