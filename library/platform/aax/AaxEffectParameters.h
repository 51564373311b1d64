#pragma once

// The effect-parameters object of an AAX instance: reference counted, connected to the host's
// controller at initialisation, holding the parameter manager and the packet dispatcher, and
// answering the host's parameter queries, setters, notifications and chunks from its parameter
// objects. A plug-in derives from it and replaces what it serves itself. Our own stand-in: it has
// the behaviour the adapter relies on, not the whole of any host's interface.

#include "platform/aax/AaxPacketDispatcher.h"
#include "platform/aax/AaxParameterManager.h"
#include "platform/aax/AaxTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace corvale::platform::aax
{

class Controller;
class Transport;

class EffectParameters
{
public:
    // The version written into the control chunk.
    static constexpr int32_t kControlChunkVersion = 1;

    EffectParameters() = default;
    virtual ~EffectParameters() = default;
    EffectParameters(const EffectParameters&) = delete;
    EffectParameters& operator=(const EffectParameters&) = delete;

    // --- Reference counting: the object starts with the creator's reference ------------------
    uint32_t AddRef() noexcept { return references.fetch_add(1, std::memory_order_acq_rel) + 1; }
    // The last release destroys the object (DestroyObject).
    uint32_t Release() noexcept;

    // --- Life cycle --------------------------------------------------------------------------
    // Connects the host's controller to the object, its parameters and its dispatcher, then
    // runs EffectInit and answers its result.
    Result Initialize(Controller* controller);
    // Disconnects the controller.
    void Uninitialize() noexcept;
    virtual Result EffectInit() { return kSuccess; }

    // --- Host calls --------------------------------------------------------------------------
    virtual Result NotificationReceived(uint32_t type, const void* data, uint32_t size);
    virtual Result GetParameterName(const char* id, std::string& name) const;
    virtual Result GetParameterNameOfLength(const char* id, std::string& name, int32_t length) const;
    virtual Result GetParameterDefaultNormalizedValue(const char* id, double* value) const;
    virtual Result GetParameterStringFromValue(const char* id, double value, std::string& text, int32_t maxLength) const;
    virtual Result GetParameterNormalizedValue(const char* id, double* value) const;
    // The plug-in's own change: the parameter takes the value and asks the host to automate it.
    virtual Result SetParameterNormalizedValue(const char* id, double value);
    virtual Result SetParameterNormalizedRelative(const char* id, double delta);
    // The host's change (also automation playback): the parameter takes the value and its
    // packet, when registered, goes to the processing component.
    virtual Result UpdateParameterNormalizedValue(const char* id, double value, int32_t source);
    // The host asks for the initial contents of a field's block (private data).
    virtual Result ResetFieldData(int32_t fieldIndex, void* block, uint32_t size) const;

    // --- Chunks: the control chunk of the parameter values is chunk 0 --------------------------
    virtual Result GetNumberOfChunks(int32_t* count) const;
    virtual Result GetChunkIDFromIndex(int32_t index, uint32_t* chunkId) const;
    virtual Result GetChunkSize(uint32_t chunkId, uint32_t* size);
    // The chunk's data after its header; the record has room for the size GetChunkSize gave.
    virtual Result GetChunk(uint32_t chunkId, PlugInChunkHeader* chunk);
    virtual Result SetChunk(uint32_t chunkId, const PlugInChunkHeader* chunk);
    virtual Result CompareActiveChunk(const PlugInChunkHeader* chunk, bool* isEqual) const;

    // --- The plug-in's gestures toward the host --------------------------------------------------
    Result TouchParameter(const char* id);
    Result ReleaseParameter(const char* id);

    Controller* GetController() const noexcept { return controller.load(std::memory_order_acquire); }
    // The host's transport, or null.
    Transport* GetTransport() const noexcept;
    ParameterManager& GetParameterManager() noexcept { return parameterManager; }
    const ParameterManager& GetParameterManager() const noexcept { return parameterManager; }
    PacketDispatcher& GetPacketDispatcher() noexcept { return packetDispatcher; }

protected:
    // Frees the object after the last release; a subclass may do it under its own locks.
    virtual void DestroyObject() { delete this; }

private:
    // The control chunk's bytes: per parameter its identifier's length (uint32), the identifier
    // and the normalised value (double), little-endian.
    std::string SerializeControlChunk() const;

    std::atomic<uint32_t> references{1};
    std::atomic<Controller*> controller{nullptr};
    ParameterManager parameterManager;
    PacketDispatcher packetDispatcher;
};

} // namespace corvale::platform::aax
