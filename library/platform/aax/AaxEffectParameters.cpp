#include "platform/aax/AaxEffectParameters.h"

#include "platform/aax/AaxController.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvale::platform::aax
{

namespace
{

void AppendUint32(std::string& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

bool ReadUint32(const uint8_t*& cursor, const uint8_t* end, uint32_t& value)
{
    if (end - cursor < 4)
        return false;
    value = uint32_t(cursor[0]) | (uint32_t(cursor[1]) << 8) | (uint32_t(cursor[2]) << 16) | (uint32_t(cursor[3]) << 24);
    cursor += 4;
    return true;
}

} // namespace

uint32_t EffectParameters::Release() noexcept
{
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        DestroyObject();
    return left;
}

Result EffectParameters::Initialize(Controller* newController)
{
    controller.store(newController, std::memory_order_release);
    parameterManager.SetController(newController);
    packetDispatcher.SetController(newController);
    return EffectInit();
}

void EffectParameters::Uninitialize() noexcept
{
    controller.store(nullptr, std::memory_order_release);
    parameterManager.SetController(nullptr);
    packetDispatcher.SetController(nullptr);
}

Transport* EffectParameters::GetTransport() const noexcept
{
    Controller* const target = controller.load(std::memory_order_acquire);
    return target != nullptr ? target->GetTransport() : nullptr;
}

Result EffectParameters::NotificationReceived(uint32_t type, const void* data, uint32_t size)
{
    (void)type;
    (void)data;
    (void)size;
    return kSuccess;
}

Result EffectParameters::GetParameterName(const char* id, std::string& name) const
{
    const Parameter* parameter = parameterManager.GetParameterById(id != nullptr ? id : "");
    if (parameter == nullptr)
        return kErrorInvalidParameterId;
    name = parameter->GetName();
    return kSuccess;
}

Result EffectParameters::GetParameterNameOfLength(const char* id, std::string& name, int32_t length) const
{
    const Result result = GetParameterName(id, name);
    if (result == kSuccess && length >= 0 && name.size() > size_t(length))
        name.resize(size_t(length));
    return result;
}

Result EffectParameters::GetParameterDefaultNormalizedValue(const char* id, double* value) const
{
    const Parameter* parameter = parameterManager.GetParameterById(id != nullptr ? id : "");
    if (parameter == nullptr || value == nullptr)
        return kErrorInvalidParameterId;
    *value = parameter->GetDefaultNormalizedValue();
    return kSuccess;
}

Result EffectParameters::GetParameterStringFromValue(const char* id, double value, std::string& text,
                                                     int32_t maxLength) const
{
    const Parameter* parameter = parameterManager.GetParameterById(id != nullptr ? id : "");
    if (parameter == nullptr)
        return kErrorInvalidParameterId;
    text = parameter->ValueToString(value);
    if (maxLength >= 0 && text.size() > size_t(maxLength))
        text.resize(size_t(maxLength));
    return kSuccess;
}

Result EffectParameters::GetParameterNormalizedValue(const char* id, double* value) const
{
    const Parameter* parameter = parameterManager.GetParameterById(id != nullptr ? id : "");
    if (parameter == nullptr || value == nullptr)
        return kErrorInvalidParameterId;
    *value = parameter->GetNormalizedValue();
    return kSuccess;
}

Result EffectParameters::SetParameterNormalizedValue(const char* id, double value)
{
    Parameter* parameter = parameterManager.GetParameterById(id != nullptr ? id : "");
    if (parameter == nullptr)
        return kErrorInvalidParameterId;
    parameter->SetNormalizedValue(value);
    return kSuccess;
}

Result EffectParameters::SetParameterNormalizedRelative(const char* id, double delta)
{
    Parameter* parameter = parameterManager.GetParameterById(id != nullptr ? id : "");
    if (parameter == nullptr)
        return kErrorInvalidParameterId;
    parameter->SetNormalizedValue(parameter->GetNormalizedValue() + delta);
    return kSuccess;
}

Result EffectParameters::UpdateParameterNormalizedValue(const char* id, double value, int32_t source)
{
    (void)source;
    Parameter* parameter = parameterManager.GetParameterById(id != nullptr ? id : "");
    if (parameter == nullptr)
        return kErrorInvalidParameterId;
    parameter->UpdateNormalizedValue(value);
    return packetDispatcher.Dispatch(parameter->GetIdentifier(), parameter->GetNormalizedValue());
}

Result EffectParameters::ResetFieldData(int32_t fieldIndex, void* block, uint32_t size) const
{
    (void)fieldIndex;
    if (block != nullptr)
        std::memset(block, 0, size);
    return kSuccess;
}

Result EffectParameters::GetNumberOfChunks(int32_t* count) const
{
    if (count == nullptr)
        return kErrorNullObject;
    *count = 1;
    return kSuccess;
}

Result EffectParameters::GetChunkIDFromIndex(int32_t index, uint32_t* chunkId) const
{
    if (chunkId == nullptr)
        return kErrorNullObject;
    if (index != 0)
    {
        *chunkId = 0;
        return kErrorInvalidChunkIndex;
    }
    *chunkId = kControlChunkId;
    return kSuccess;
}

std::string EffectParameters::SerializeControlChunk() const
{
    std::string bytes;
    for (int32_t i = 0; i < parameterManager.NumParameters(); ++i)
    {
        const Parameter* parameter = parameterManager.GetParameter(i);
        const std::string& id = parameter->GetIdentifier();
        AppendUint32(bytes, static_cast<uint32_t>(id.size()));
        bytes += id;
        const double value = parameter->GetNormalizedValue();
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        AppendUint32(bytes, static_cast<uint32_t>(bits));
        AppendUint32(bytes, static_cast<uint32_t>(bits >> 32));
    }
    return bytes;
}

Result EffectParameters::GetChunkSize(uint32_t chunkId, uint32_t* size)
{
    if (size == nullptr)
        return kErrorNullObject;
    if (chunkId != kControlChunkId)
    {
        *size = 0;
        return kErrorInvalidChunkId;
    }
    *size = static_cast<uint32_t>(SerializeControlChunk().size());
    return kSuccess;
}

Result EffectParameters::GetChunk(uint32_t chunkId, PlugInChunkHeader* chunk)
{
    if (chunk == nullptr)
        return kErrorNullObject;
    if (chunkId != kControlChunkId)
        return kErrorInvalidChunkId;
    const std::string bytes = SerializeControlChunk();
    chunk->version = kControlChunkVersion;
    chunk->chunkId = kControlChunkId;
    chunk->size = static_cast<int32_t>(bytes.size());
    std::memcpy(ChunkData(chunk), bytes.data(), bytes.size());
    return kSuccess;
}

Result EffectParameters::SetChunk(uint32_t chunkId, const PlugInChunkHeader* chunk)
{
    if (chunk == nullptr)
        return kErrorNullObject;
    if (chunkId != kControlChunkId)
        return kErrorInvalidChunkId;
    if (chunk->size < 0)
        return kErrorIncorrectChunkSize;
    const uint8_t* cursor = ChunkData(chunk);
    const uint8_t* end = cursor + chunk->size;
    // Read every entry first: a record cut short changes nothing.
    struct Entry
    {
        std::string id;
        double value;
    };
    std::vector<Entry> entries;
    while (cursor < end)
    {
        uint32_t length = 0;
        if (!ReadUint32(cursor, end, length) || uint64_t(end - cursor) < uint64_t(length) + 8)
            return kErrorIncorrectChunkSize;
        std::string id(reinterpret_cast<const char*>(cursor), length);
        cursor += length;
        uint32_t low = 0;
        uint32_t high = 0;
        ReadUint32(cursor, end, low);
        ReadUint32(cursor, end, high);
        const uint64_t bits = uint64_t(low) | (uint64_t(high) << 32);
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        entries.push_back({std::move(id), value});
    }
    for (const Entry& entry : entries)
    {
        if (parameterManager.GetParameterById(entry.id) != nullptr && std::isfinite(entry.value))
            SetParameterNormalizedValue(entry.id.c_str(), std::clamp(entry.value, 0.0, 1.0));
    }
    return kSuccess;
}

Result EffectParameters::CompareActiveChunk(const PlugInChunkHeader* chunk, bool* isEqual) const
{
    if (chunk == nullptr || isEqual == nullptr)
        return kErrorNullObject;
    if (chunk->chunkId != kControlChunkId)
    {
        *isEqual = true;
        return kSuccess;
    }
    const std::string bytes = SerializeControlChunk();
    *isEqual = chunk->size >= 0 && size_t(chunk->size) == bytes.size()
               && std::memcmp(ChunkData(chunk), bytes.data(), bytes.size()) == 0;
    return kSuccess;
}

Result EffectParameters::TouchParameter(const char* id)
{
    Parameter* parameter = parameterManager.GetParameterById(id != nullptr ? id : "");
    return parameter != nullptr ? parameter->Touch() : kErrorInvalidParameterId;
}

Result EffectParameters::ReleaseParameter(const char* id)
{
    Parameter* parameter = parameterManager.GetParameterById(id != nullptr ? id : "");
    return parameter != nullptr ? parameter->Release() : kErrorInvalidParameterId;
}

} // namespace corvale::platform::aax
