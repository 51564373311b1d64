#pragma once

namespace corvale
{

// The registry of named element types of the GUI definition language (layouts, controls, value
// types) and their factories. The shared-resource manager creates the one registry of the process
// on its first use and deletes it when the shared resources are released; the GUI definition
// language fills and reads it on the GUI thread. It holds no types yet: the definition language
// registers them when it is built on top of this.
class YControlTypeRegistry
{
public:
    YControlTypeRegistry() = default;
    YControlTypeRegistry(const YControlTypeRegistry&) = delete;
    YControlTypeRegistry& operator=(const YControlTypeRegistry&) = delete;
    virtual ~YControlTypeRegistry() = default;
};

} // namespace corvale
