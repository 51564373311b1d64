#pragma once

namespace corvale
{

// Base of the objects that code hangs on another object (a raster, a property, a parameter
// slot) to be deleted with it when the holder owns them. Same thread as the holder.
class YAttachedObject
{
public:
    virtual ~YAttachedObject();
};

} // namespace corvale
