#pragma once

#include "core/maps/YHashMap.h"
#include "gui/YBitmap.h"
#include "gui/YImageAdjustment.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// One image known by name whose pixels are read on first use: from a YIMG blob in memory, a
// YIMG file, or as a colour-adjusted copy of another entry. Image maps own their entries.
// GUI thread.
class YBitmapSetEntry
{
public:
    YBitmapSetEntry() noexcept;
    ~YBitmapSetEntry();
    YBitmapSetEntry(const YBitmapSetEntry&) = delete;
    YBitmapSetEntry& operator=(const YBitmapSetEntry&) = delete;

    // An entry for a file: YIMG files (also a path without extension, which looks for ".yimg")
    // are only measured; other formats, and the ".png" fall-back of a missing YIMG file, are
    // loaded at once.
    void PrepareFromFile(const YString& filePath, const YImageAdjustment& imageAdjustment, bool bleedColors);
    // The image, loaded on first use. A failed load raises "Error loading image from a copy.",
    // "Error loading image from a data storage." or "Error loading image {0}." once; later calls
    // answer the bitmap as the failure left it.
    YBitmap& GetBitmap();

    bool loaded = false;
    YBitmapSetEntry* source = nullptr; // not owned
    YString path;
    const void* data = nullptr; // not owned
    int32_t dataSize = 0;
    YImageAdjustment adjustment;
    bool bleed = false;
    YBitmap bitmap;
    // The half-size variant of the image, made on first need and shared by every set that holds
    // this entry (the skin elements that show one image, the editors of the process).
    std::unique_ptr<YBitmapSetEntry> half;
};

// Names to image entries, owning the entries; equal names may be present more than once.
using YImageMap = YHashMap<YNameKeys, YBitmapSetEntry*, YDeleteMapValues>;

// The process-wide image map that the product's embedded images are registered in. GUI thread.
YImageMap& GetSharedImageMap();
// Registers an embedded YIMG blob under a name; the width and height are read at once, the pixels
// on first use. The header check's exceptions pass through.
void AddEmbeddedImage(const YString& name, const void* data, int32_t size);

// Decodes the embedded images of skin entries on worker threads while the GUI thread goes on: a
// skin starts it when it is built, so that its first paint finds the pixels decoded instead of
// decoding them itself. The workers touch no entry: each decodes from the entry's data (read at
// the start) into a bitmap of its own, the largest images first, and Finish hands the pixels over
// on the GUI thread. The entries listed in halves (a painter will draw them at half size or less)
// get their half-size variant made on the same threads. An image whose decoding fails is left
// unloaded, so that its first use reports the failure; an entry loaded by its own use meanwhile
// keeps its pixels. The owner finishes or cancels the job before the entries go. GUI thread.
class YImagePreload
{
public:
    YImagePreload() noexcept;
    // Cancels a running job.
    ~YImagePreload();
    YImagePreload(const YImagePreload&) = delete;
    YImagePreload& operator=(const YImagePreload&) = delete;

    // Starts decoding the entries that are not loaded yet (embedded data only, each once); a job
    // still pending is finished first. Fewer than two such entries: nothing starts, the first use
    // of each loads it. Without threads the decoding happens at Finish.
    void Start(const std::vector<YBitmapSetEntry*>& entries, const std::vector<YBitmapSetEntry*>& halves = {});
    // Whether a started job has not handed its images over yet.
    bool IsPending() const noexcept;
    // Whether the workers are done, so that Finish returns at once (true when nothing is pending).
    bool IsReady() const noexcept;
    // Waits for the workers (the calling thread decodes what none has taken yet) and hands the
    // decoded images to their entries.
    void Finish();
    // Stops taking new images, waits for the workers and drops what they decoded; the entries stay
    // as they were.
    void Cancel() noexcept;

private:
    struct Job;
    std::unique_ptr<Job> job;
};

// Decodes the embedded images of the entries that are not loaded yet together (an image preload
// started and finished at once), so that the caller waits for the slowest image instead of for
// all of them in turn. GUI thread.
void PreloadImageEntries(const std::vector<YBitmapSetEntry*>& entries, const std::vector<YBitmapSetEntry*>& halves = {});

// One skin image in several resolutions, from which a painter picks the variant for the size it
// needs. Owns only the entries inserted as its own; a half-size variant it picks belongs to the
// entry it halves. GUI thread.
class YBitmapSet
{
public:
    YBitmapSet() noexcept;
    ~YBitmapSet();
    YBitmapSet(const YBitmapSet&) = delete;
    YBitmapSet& operator=(const YBitmapSet&) = delete;

    // Finds the name in the own map, then the shared map, else loads it from the folder into the
    // own map; an active adjustment gets an adjusted copy of its own. The entry goes to the front.
    // False when the image is found nowhere. A name that would leave the folder (separators, "..",
    // an absolute path) is not looked up as a file.
    bool AddImage(const YString& name, YImageMap* ownMap, const YImageAdjustment& adjustment, const YString& folder);
    void InsertEntry(int32_t index, YBitmapSetEntry* entry, bool owned);
    // The named image and its numbered successors (btn, btn2, btn3 ...; btn10, btn11 ...).
    void Load(const YString& name, YImageMap* ownMap, const YImageAdjustment& adjustment, const YString& folder);
    // The variant to draw at a size; null when the set has no variant.
    YBitmap* SelectForSize(int32_t size, bool allowHalving);
    // Forgets every variant, deletes the ones the set made itself and releases the storage. The
    // skinned controls' destructors drop their images this way.
    void Clear() noexcept;

    const std::vector<YBitmapSetEntry*>& GetVariants() const noexcept { return variants; }

private:
    std::vector<YBitmapSetEntry*> variants;
    std::vector<YBitmapSetEntry*> made;
};

} // namespace corvale
