/*
 * Keeps named images whose pixels are decoded late: an entry is first only measured from its
 * header, so that a set can choose among sizes without reading pixels. GetBitmap then loads an
 * entry at its first use, while a preload decodes embedded entries on worker threads and hands the
 * pixels over in Finish; both ways run the same read and finish steps. The loaded flag tells them
 * apart: whichever sets it first decides the pixels. Maps own the entries and sets mostly borrow
 * them, so a map has to outlive the drawing done through its sets.
 */
#include "gui/bitmaps/YBitmapSet.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

namespace corvale
{
namespace
{

bool SameImageText(const YString& a, const char* b)
{
    // Equal lengths are required as well, so a longer text that merely begins with the other one
    // does not match.
    const YString other(b);
    return a.GetLength() == other.GetLength() && a.CompareNoCase(0, other, 0, other.GetLength()) == 0;
}

// A name from a skin stays inside its folder: no separator, no ".." and no absolute path.
bool IsPlainImageName(const YString& name)
{
    if (name.IsEmpty() || name == ".." || name == ".")
        return false;
    // The colon rules out drive prefixes such as "c:". Dots inside a name are fine: "btn.png"
    // passes, "../btn" does not.
    for (int32_t i = 0; i < name.GetLength(); ++i)
        if (name[i] == u'/' || name[i] == u'\\' || name[i] == u':')
            return false;
    return true;
}

YBitmapSetEntry* FindImageEntry(YImageMap* map, const YString& name)
{
    // A missing map counts as an empty one, which lets AddImage search an optional own map without
    // a test of its own.
    if (map == nullptr)
        return nullptr;
    YBitmapSetEntry** found = map->FindValue(name);
    return found != nullptr ? *found : nullptr;
}

// An entry's YIMG blob read into the bitmap.
void ReadEmbeddedImage(const void* data, int32_t dataSize, YBitmap& bitmap)
{
    YMemoryStream memory;
    memory.AttachBuffer(data, dataSize);
    bitmap.LoadYIMG(memory);
}

// What an entry's load does to the image it read: transparent colours bled when asked, then the
// adjustment. Neither step raises a load error.
void FinishEntryImage(YBitmap& bitmap, bool bleed, const YImageAdjustment& adjustment)
{
    // Bleeding comes before the adjustment, so the colours given to transparent pixels are
    // adjusted along with the rest.
    if (bleed)
        bitmap.FillTransparentColors();
    bitmap.ApplyAdjustment(adjustment);
}

// An embedded YIMG blob decoded as an entry's load does it.
void DecodeEmbeddedImage(const void* data, int32_t dataSize, bool bleed, const YImageAdjustment& adjustment,
                         YBitmap& bitmap)
{
    ReadEmbeddedImage(data, dataSize, bitmap);
    FinishEntryImage(bitmap, bleed, adjustment);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// YBitmapSetEntry

YBitmapSetEntry::YBitmapSetEntry() noexcept = default;
YBitmapSetEntry::~YBitmapSetEntry() = default;

void YBitmapSetEntry::PrepareFromFile(const YString& filePath, const YImageAdjustment& imageAdjustment,
                                      bool bleedColors)
{
    const YString extension = GetLoaderFileExtension(filePath);
    if (!extension.IsEmpty() && !SameImageText(extension, "yimg"))
    {
        // Loaded at once, so neither path nor adjustment is stored: with loaded set, GetBitmap
        // never comes back for them.
        bitmap.LoadImageFile(filePath);
        bitmap.ApplyAdjustment(imageAdjustment);
        loaded = true;
        return;
    }
    // The deferred case: GetBitmap opens the file again later, so the path, the adjustment and the
    // bleed flag have to stay in the entry.
    loaded = false;
    adjustment = imageAdjustment;
    bleed = bleedColors;
    path = filePath;
    if (extension.IsEmpty())
        path.Append(".yimg");
    if (YFile::Exists(path))
    {
        // Only the header is read here, which is enough for SelectForSize to compare widths.
        YFileStream file(path, YFileStream::kRead);
        ReadYIMGHeader(bitmap, file);
        return;
    }
    // For "skin/btn" the tries are "skin/btn.yimg" and then "skin/btn.png". A failure of this last
    // load passes to the caller; AddImage turns it into false.
    path = ChangeFileExtension(path, YString("png"));
    bitmap.LoadImageFile(path);
    bitmap.ApplyAdjustment(imageAdjustment);
    loaded = true;
}

// Picks the origin in a fixed order: another entry, then memory, then the file in path. The
// returned reference is to the entry's own bitmap, so it is valid only as long as the entry.
YBitmap& YBitmapSetEntry::GetBitmap()
{
    if (loaded)
        return bitmap;
    // Set before the attempt, not after it: a broken image then raises its error once instead of
    // at every paint.
    loaded = true;
    bitmap.Free();
    try
    {
        if (source != nullptr)
        {
            // This may load the source first, and a failure there surfaces as the copy error
            // below. The pixels are copied because the adjustment that follows must not change the
            // source.
            bitmap.CopyFrom(source->GetBitmap());
        }
        else if (data != nullptr)
        {
            ReadEmbeddedImage(data, dataSize, bitmap);
        }
        else
        {
            YFileStream file(path, YFileStream::kRead);
            bitmap.LoadYIMG(file);
        }
    }
    catch (const YException&)
    {
        if (source != nullptr)
            throw YException(YString::Literal("Error loading image from a copy."), kErrorGeneral);
        if (data != nullptr)
            throw YException(YString::Literal("Error loading image from a data storage."), kErrorGeneral);
        throw YException(YString(), YFormatter("Error loading image {0}.").AddString(path), kErrorGeneral);
    }
    // Outside the try block, so nothing raised from here on is reworded as a load error.
    FinishEntryImage(bitmap, bleed, adjustment);
    return bitmap;
}

// ---------------------------------------------------------------------------------------------
// YImagePreload

struct YImagePreload::Job
{
    // One image: what its decoding needs, copied from the entry at the start, and the result.
    struct Item
    {
        // The workers read the copied fields below instead, so the GUI thread may load or change
        // the entry while they run.
        YBitmapSetEntry* entry = nullptr; // touched only by Finish, on the GUI thread
        const void* data = nullptr;
        int32_t dataSize = 0;
        bool bleed = false;
        YImageAdjustment adjustment;
        bool wantHalf = false;
        YBitmap decoded;
        YBitmap half;
        bool ok = false;
        bool halved = false;
    };

    // Filled completely before the first thread starts and not resized afterwards, so the workers
    // can index it without a lock.
    std::vector<std::unique_ptr<Item>> items;
    // The next index to hand out. It runs past the item count, since each thread takes one index
    // too many before it stops.
    std::atomic<size_t> next{0};
    std::atomic<bool> cancelled{false};
    // Threads that have been started or are being started and have not left Work yet.
    std::atomic<int32_t> running{0};
    std::vector<std::thread> threads;

    // Run by the workers and, in Finish, by the calling thread too. The atomic increment gives
    // each index to one thread only, so no two threads write the same item. Cancellation is tested
    // between images; a decode under way runs to its end.
    void Work() noexcept
    {
        for (size_t k = next.fetch_add(1); k < items.size() && !cancelled.load(); k = next.fetch_add(1))
        {
            Item& item = *items[k];
            try
            {
                DecodeEmbeddedImage(item.data, item.dataSize, item.bleed, item.adjustment, item.decoded);
                // Set before the halving, but a failed halving clears it again below, so Finish
                // sees either a complete item or none.
                item.ok = true;
                // As YBitmapSet::SelectForSize makes it.
                if (item.wantHalf && item.decoded.GetWidth() % 2 == 0 && item.decoded.GetHeight() % 2 == 0)
                {
                    item.half.HalveFrom(item.decoded);
                    item.halved = true;
                }
            }
            catch (...)
            {
                // Loaded again at its first use, which reports the failure.
                item.ok = false;
                // Everything is caught because an exception leaving this noexcept method would end
                // the process.
                item.halved = false;
                item.decoded.Free();
                item.half.Free();
            }
        }
    }

    void Join() noexcept
    {
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
        threads.clear();
    }
};

YImagePreload::YImagePreload() noexcept = default;

YImagePreload::~YImagePreload() { Cancel(); }

void YImagePreload::Start(const std::vector<YBitmapSetEntry*>& entries, const std::vector<YBitmapSetEntry*>& halves)
{
    // A job still pending is handed over first, so its images count as loaded in the filter below.
    if (job != nullptr)
        Finish();
    // Decoding an image is the bulk of a skin's first paint; four threads take most of it.
    constexpr size_t kMostThreads = 4;
    std::vector<YBitmapSetEntry*> pending;
    // Copies of other entries and file entries are left out, as only embedded data can be decoded
    // without touching an entry. The search drops duplicates, which would otherwise be decoded
    // twice.
    for (YBitmapSetEntry* entry : entries)
        if (entry != nullptr && !entry->loaded && entry->source == nullptr && entry->data != nullptr &&
            std::find(pending.begin(), pending.end(), entry) == pending.end())
            pending.push_back(entry);
    if (pending.size() < 2)
        return;
    // Uses the sizes measured from the headers. The product is taken in 64 bits so that large
    // images cannot overflow it.
    const auto pixels = [](const YBitmapSetEntry* entry) {
        return int64_t(entry->bitmap.GetWidth()) * entry->bitmap.GetHeight();
    };
    // Largest first keeps one big image from being started last, when the other threads have
    // already run out of work.
    std::stable_sort(pending.begin(), pending.end(),
                     [&](const YBitmapSetEntry* a, const YBitmapSetEntry* b) { return pixels(a) > pixels(b); });
    auto made = std::make_unique<Job>();
    made->items.reserve(pending.size());
    for (YBitmapSetEntry* entry : pending)
    {
        auto item = std::make_unique<Job::Item>();
        item->entry = entry;
        item->data = entry->data;
        item->dataSize = entry->dataSize;
        item->bleed = entry->bleed;
        item->adjustment = entry->adjustment;
        item->wantHalf = entry->half == nullptr && std::find(halves.begin(), halves.end(), entry) != halves.end();
        made->items.push_back(std::move(item));
    }
    job = std::move(made);
    // hardware_concurrency may answer 0 when the count is unknown, hence the lower bound of 1.
    // Three images on eight cores get three threads, ten images get four.
    const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
    const size_t threadCount = std::min({job->items.size(), kMostThreads, cores});
    try
    {
        job->threads.reserve(threadCount);
        for (size_t t = 0; t < threadCount; ++t)
        {
            // Counted before the thread exists, so IsReady cannot see zero while a worker is still
            // starting. If the start fails, the count is taken back.
            job->running.fetch_add(1);
            try
            {
                // The plain pointer stays good when Finish moves the unique_ptr, because the Job
                // itself does not move; it is destroyed only after Join.
                Job* running = job.get();
                job->threads.emplace_back([running]() noexcept {
                    running->Work();
                    running->running.fetch_sub(1);
                });
            }
            catch (...)
            {
                job->running.fetch_sub(1);
                throw;
            }
        }
    }
    catch (const std::system_error&)
    {
        // Fewer threads: Finish decodes the rest on the calling thread.
    }
    catch (const std::bad_alloc&)
    {
    }
}

bool YImagePreload::IsPending() const noexcept { return job != nullptr; }

bool YImagePreload::IsReady() const noexcept
{
    // Both tests are needed: when no thread could be started, running is 0 although images are
    // still waiting for Finish to decode them.
    return job == nullptr || (job->running.load() == 0 && job->next.load() >= job->items.size());
}

void YImagePreload::Finish()
{
    if (job == nullptr)
        return;
    // Taken out of the member first, so the preload no longer counts as pending, whatever happens
    // during the hand-over.
    std::unique_ptr<Job> done = std::move(job);
    // Helping before joining also covers the case without any worker. Only after the join are all
    // items final and readable here.
    done->Work();
    done->Join();
    for (const std::unique_ptr<Job::Item>& item : done->items)
    {
        YBitmapSetEntry& entry = *item->entry;
        // A failed item leaves its entry unloaded; an entry that GetBitmap loaded meanwhile may
        // have references to its bitmap in use, so it is not replaced.
        if (!item->ok || entry.loaded)
            continue;
        entry.bitmap.TakeImageOf(item->decoded);
        entry.loaded = true;
        if (item->halved && entry.half == nullptr)
        {
            auto half = std::make_unique<YBitmapSetEntry>();
            half->loaded = true;
            half->bitmap.TakeImageOf(item->half);
            entry.half = std::move(half);
        }
    }
}

void YImagePreload::Cancel() noexcept
{
    if (job == nullptr)
        return;
    // The flag goes up before the join, so the wait lasts no longer than the images being decoded
    // at this moment.
    job->cancelled.store(true);
    job->Join();
    job.reset();
}

void PreloadImageEntries(const std::vector<YBitmapSetEntry*>& entries, const std::vector<YBitmapSetEntry*>& halves)
{
    YImagePreload preload;
    preload.Start(entries, halves);
    preload.Finish();
}

YImageMap& GetSharedImageMap()
{
    // Built at the first call, so images can be registered from static initialisers in any order.
    static YImageMap map;
    return map;
}

void AddEmbeddedImage(const YString& name, const void* data, int32_t size)
{
    auto entry = std::make_unique<YBitmapSetEntry>();
    // The bytes are not copied: they must stay in place as long as the entry, as the pixels are
    // read from them later.
    entry->data = data;
    entry->dataSize = size;
    YMemoryStream memory;
    memory.AttachBuffer(data, size);
    ReadYIMGHeader(entry->bitmap, memory);
    // Ownership passes to the map only after the header was read; if that throws, the entry is
    // freed and the map is unchanged.
    GetSharedImageMap().Insert(name, entry.release());
}

// ---------------------------------------------------------------------------------------------
// YBitmapSet

YBitmapSet::YBitmapSet() noexcept = default;

YBitmapSet::~YBitmapSet() { Clear(); }

void YBitmapSet::Clear() noexcept
{
    for (YBitmapSetEntry* entry : made)
        delete entry;
    // Swapping with an empty vector gives the storage back, which clear() would not do.
    std::vector<YBitmapSetEntry*>().swap(made);
    std::vector<YBitmapSetEntry*>().swap(variants);
}

void YBitmapSet::InsertEntry(int32_t index, YBitmapSetEntry* entry, bool owned)
{
    // An index out of range lands at the nearer end: 9 in a set of two variants appends.
    index = std::clamp(index, 0, int32_t(variants.size()));
    if (owned)
        made.push_back(entry);
    variants.insert(variants.begin() + index, entry);
}

bool YBitmapSet::AddImage(const YString& name, YImageMap* ownMap, const YImageAdjustment& adjustment,
                          const YString& folder)
{
    YBitmapSetEntry* entry = FindImageEntry(ownMap, name);
    if (entry == nullptr)
        entry = FindImageEntry(&GetSharedImageMap(), name);
    if (entry == nullptr)
    {
        if (ownMap == nullptr || folder.IsEmpty() || !IsPlainImageName(name))
            return false;
        auto prepared = std::make_unique<YBitmapSetEntry>();
        try
        {
            // Read without adjustment, because the map keeps the plain image under the plain name
            // and each adjustment makes its own copy from it.
            prepared->PrepareFromFile(CombinePath(folder, name), YImageAdjustment(), false);
        }
        catch (const YException&)
        {
            return false;
        }
        entry = prepared.get();
        ownMap->Insert(name, prepared.release());
    }
    if (ownMap != nullptr && adjustment.IsActive())
    {
        // The key is part of the name, so "btn" with key K is stored as "btn#K" and later sets
        // with the same adjustment share that copy.
        YString adjustedName = name;
        adjustedName.Append(u'#');
        adjustedName.Append(adjustment.GetKey());
        YBitmapSetEntry* adjusted = FindImageEntry(ownMap, adjustedName);
        if (adjusted == nullptr)
            adjusted = FindImageEntry(&GetSharedImageMap(), adjustedName);
        if (adjusted == nullptr)
        {
            auto copy = std::make_unique<YBitmapSetEntry>();
            copy->source = entry;
            copy->adjustment = adjustment;
            // The size is passed on without loading the source, so choosing a variant still
            // decodes nothing.
            copy->bitmap.SetMeasuredSize(entry->bitmap.GetWidth(), entry->bitmap.GetHeight());
            adjusted = copy.get();
            ownMap->Insert(adjustedName, copy.release());
        }
        entry = adjusted;
    }
    // Each image goes to the front, so after Load the highest number comes first and the plain
    // name last.
    InsertEntry(0, entry, false);
    return true;
}

void YBitmapSet::Load(const YString& name, YImageMap* ownMap, const YImageAdjustment& adjustment,
                      const YString& folder)
{
    if (name.IsEmpty() || !AddImage(name, ownMap, adjustment, folder))
        return;
    const int32_t length = name.GetLength();
    // The run stops at index 1, so the base keeps at least one character.
    int32_t runStart = length;
    while (runStart > 1 && name[runStart - 1] >= u'0' && name[runStart - 1] <= u'9')
        --runStart;
    const int32_t digits = length - runStart;
    const YString base = name.Left(runStart);
    int32_t next = 2;
    // Two or more digits are taken as a number to go on from: "btn10" continues with "btn11".
    // Otherwise counting starts at 2. A number of 63 or more gives 64, and the loop does not run.
    if (digits >= 2)
        next = int32_t(std::min<int64_t>(name.Mid(runStart, digits).ToDouble(), 63)) + 1;
    for (int32_t n = next; n <= 63; ++n)
    {
        YString numbered = base;
        numbered.Append(YString::FromInteger(n));
        // The first gap ends the series: with btn, btn2 and btn4 present, btn4 is not found.
        if (!AddImage(numbered, ownMap, adjustment, folder))
            break;
    }
}

YBitmap* YBitmapSet::SelectForSize(int32_t size, bool allowHalving)
{
    if (variants.empty())
        return nullptr;
    const int32_t count = int32_t(variants.size());
    int32_t chosen = -1;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t w = variants[size_t(k)]->bitmap.GetWidth();
        if (w <= 7)
            continue;
        // A variant may be up to two pixels too narrow: a width of 16 serves size 18, but not 19.
        // The last variant is taken whatever the size.
        if (k != count - 1 && w + 2 < size)
            continue;
        chosen = k;
        break;
    }
    // Reached when the last variant is at most 7 wide and none before it fitted.
    if (chosen < 0)
        return &variants.back()->GetBitmap();
    YBitmapSetEntry* answer = variants[size_t(chosen)];
    const YBitmap& measured = answer->bitmap;
    // Only the front variant is halved. For size 16 and a front width of 32, 32 / 2 + 2 = 18 is
    // enough, so the 16 wide half is used.
    if (allowHalving && chosen == 0 && measured.GetWidth() % 2 == 0 && measured.GetWidth() / 2 + 2 >= size &&
        measured.GetHeight() % 2 == 0)
    {
        if (answer->half == nullptr)
        {
            auto half = std::make_unique<YBitmapSetEntry>();
            half->loaded = true;
            half->bitmap.HalveFrom(answer->GetBitmap());
            answer->half = std::move(half);
        }
        answer = answer->half.get();
        // Inserted as not owned, since the full-size entry deletes its half. From now on the half
        // is the front variant, so the next call for this size finds it directly.
        InsertEntry(0, answer, false);
    }
    return &answer->GetBitmap();
}

} // namespace corvale
