// The AAX adapter's chunks: the control chunk of the parameter values stays the base's (index 0);
// the adapter adds the settings chunk Tarn (index 1), the same bytes the other hosts store.

#include "hosts/aax/YAudioPluginAAXAdapter.h"

#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "hosts/YHostEntryLock.h"
#include "hosts/YHostMessageThread.h"

#include <cstring>

namespace corvale
{

namespace aax = platform::aax;
using Result = aax::Result;

Result YAudioPluginAAXAdapter::GetNumberOfChunks(int32_t* count) const
{
    if (count == nullptr)
        return aax::kErrorNullObject;
    *count = inheritedChunkCount + 1;
    return aax::kSuccess;
}

Result YAudioPluginAAXAdapter::GetChunkIDFromIndex(int32_t index, uint32_t* chunkId) const
{
    if (chunkId == nullptr)
        return aax::kErrorNullObject;
    if (index == inheritedChunkCount)
    {
        *chunkId = kStateChunkId;
        return aax::kSuccess;
    }
    return EffectParameters::GetChunkIDFromIndex(index, chunkId);
}

Result YAudioPluginAAXAdapter::GetChunkSize(uint32_t chunkId, uint32_t* size)
{
    if (chunkId != kStateChunkId)
        return EffectParameters::GetChunkSize(chunkId, size);
    if (size == nullptr)
        return aax::kErrorNullObject;
    *size = 0;
    return GuardedCall("YAudioPluginAAXAdapter::GetChunkSize", aax::kErrorNullObject, [&]() -> Result {
        YScopedLock hold(YHostMessageThread::GetLock());
        // Serialised afresh at every size query; the chunk query then delivers exactly these
        // bytes, whatever the plug-in does in between.
        chunkStream.Clear();
        SaveSettingsChunk(chunkStream);
        answeredChunkSize = chunkStream.GetSize();
        *size = static_cast<uint32_t>(answeredChunkSize);
        return aax::kSuccess;
    });
}

Result YAudioPluginAAXAdapter::GetChunk(uint32_t chunkId, aax::PlugInChunkHeader* chunk)
{
    if (chunkId != kStateChunkId)
        return EffectParameters::GetChunk(chunkId, chunk);
    if (chunk == nullptr)
        return aax::kErrorNullObject;
    return GuardedCall("YAudioPluginAAXAdapter::GetChunk", aax::kErrorNullObject, [&]() -> Result {
        YScopedLock hold(YHostMessageThread::GetLock());
        const int64_t size = chunkStream.GetSize();
        const int64_t room = answeredChunkSize;
        answeredChunkSize = -1;
        // The host made room for the size it was told, and only then: a query without one would
        // write into memory of unknown size.
        if (room < 0 || size > room)
        {
            chunkStream.Clear();
            chunk->size = 0;
            return aax::kErrorIncorrectChunkSize;
        }
        chunk->size = static_cast<int32_t>(size);
        if (size > 0)
            std::memcpy(aax::ChunkData(chunk), chunkStream.GetData(), static_cast<size_t>(size));
        chunkStream.Clear();
        return aax::kSuccess;
    });
}

Result YAudioPluginAAXAdapter::SetChunk(uint32_t chunkId, const aax::PlugInChunkHeader* chunk)
{
    if (chunkId != kStateChunkId)
        return EffectParameters::SetChunk(chunkId, chunk);
    return GuardedCall("YAudioPluginAAXAdapter::SetChunk", aax::kErrorIncorrectChunkSize, [&]() -> Result {
        if (chunk == nullptr || chunk->size <= 0)
            return aax::kErrorIncorrectChunkSize;
        YHostEntryLock hold(*this);
        const YBuffer bytes = YBuffer::Borrow(aax::ChunkData(chunk), chunk->size);
        return LoadSettingsChunk(bytes) ? aax::kSuccess : aax::kErrorIncorrectChunkSize;
    });
}

} // namespace corvale
