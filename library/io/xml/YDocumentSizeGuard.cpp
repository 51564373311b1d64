/*
 * Counts the bytes that pass through a read and raises once their total exceeds the limit; a total
 * exactly at the limit still passes.
 */
#include "io/xml/YDocumentSizeGuard.h"

#include "core/YException.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

int64_t YDocumentSizeGuard::Read(void* buffer, int64_t count)
{
    const int64_t got = wrapped.Read(buffer, count);
    if (got > 0)
    {
        total += got;
        if (total > kMaxDocumentBytes)
        {
            // Set before raising, so that a catching caller can tell this stop from other
            // failures.
            if (reached != nullptr)
                *reached = true;
            RaiseDocumentTooLarge();
        }
    }
    return got;
}

int64_t GetDocumentStart(YStream& stream)
{
    try
    {
        return stream.GetPosition();
    }
    catch (const YException&)
    {
        return 0;
    }
}

} // namespace corvale
