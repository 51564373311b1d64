#include "gui/YFileIcon.h"

#include "core/YException.h"
#include "core/maps/YNameMap.h"
#include "core/maps/YPointerMap.h"
#include "gui/YBitmap.h"
#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "module/YDataFolders.h"

#include <memory>

namespace corvale
{
namespace
{

// The picture file a folder and its subfolders show.
constexpr const char* kDirectoryIconName = ".directoryicon";
// A ".directoryicon" picture at least this wide is taken for a double-size picture.
constexpr int32_t kDoubleSizeMinWidthPixels = 20;
// Built-in and double-size pictures are drawn at half their pixel size.
constexpr uint8_t kDoubleSizeDivisor = 2;

// The two caches. Function-local statics: created once even when several threads ask first, and
// destroyed (deleting every bitmap they own) when the library is unloaded.
YNameMap<YBitmap*>& FolderPictureCache()
{
    static YNameMap<YBitmap*> cache;
    return cache;
}

YPointerMap<YBitmap*>& BuiltInPictureCache()
{
    static YPointerMap<YBitmap*> cache;
    return cache;
}

// The cached picture of a ".directoryicon" file, read on first use; null when it cannot be read
// (nothing is cached, so the next call tries again).
YBitmap* GetDirectoryIcon(const YString& file)
{
    YNameMap<YBitmap*>& cache = FolderPictureCache();
    if (YBitmap* cached = cache.Find(file.GetRef()))
        return cached;
    auto bitmap = std::make_unique<YBitmap>();
    try
    {
        bitmap->LoadPNGFile(file);
    }
    catch (const YException&)
    {
        return nullptr;
    }
    if (bitmap->GetWidth() >= kDoubleSizeMinWidthPixels)
        bitmap->SetDisplayDivisor(kDoubleSizeDivisor);
    YBitmap* picture = bitmap.release();
    cache.Insert(file, picture); // the map owns the bitmap from here on, also when this fails
    return picture;
}

// Looks for ".directoryicon" in the folder and then in each folder above it. True when a file was
// found; picture is then its picture (null when unreadable).
bool FindDirectoryIcon(const YString& folder, YBitmap*& picture)
{
    YString level = folder;
    while (!level.IsEmpty())
    {
        const YString candidate = CombinePath(level, YString::Literal(kDirectoryIconName));
        if (YFile::Exists(candidate))
        {
            picture = GetDirectoryIcon(candidate);
            return true;
        }
        YString parent = GetParentPath(level);
        if (parent.GetLength() >= level.GetLength())
            break; // the top of the path: nothing above it
        level = std::move(parent);
    }
    return false;
}

// The built-in picture of a folder: home, documents, Downloads, desktop or the plain folder.
YFileIconKind GetFolderKind(const YString& folder)
{
    struct SpecialFolder
    {
        int32_t systemFolder;
        YFileIconKind kind;
    };
    static constexpr SpecialFolder kSpecialFolders[] = {
        {kFolderUserHome, kFileIconHome},
        {kFolderDocuments, kFileIconDocuments},
        {kFolderDownloads, kFileIconDownloads},
        {kFolderDesktop, kFileIconDesktop},
    };
    for (const SpecialFolder& special : kSpecialFolders)
    {
        const YString path = GetSystemFolderPath(special.systemFolder);
        // An unresolved system folder is empty and stands for no folder at all.
        if (!path.IsEmpty() && CompareNoCase(folder, path) == 0)
            return special.kind;
    }
    return kFileIconFolder;
}

// The built-in picture of a file by its type group.
YFileIconKind GetFileKind(const YString& file)
{
    if (AudioFileMask.Matches(file))
        return kFileIconAudio;
    if (ImageFileMask.Matches(file))
        return kFileIconImage;
    if (TextFileMask.Matches(file))
        return kFileIconText;
    return kFileIconFile;
}

} // namespace

YBitmap* GetBuiltInFileIcon(YFileIconKind kind)
{
    if (kind < 0 || kind >= kFileIconKindCount)
        throw YException(YString::Literal("Index out of range."), kErrorInvalidArgument);
    const YFileIconImage& image = kFileIconImages[kind];
    YPointerMap<YBitmap*>& cache = BuiltInPictureCache();
    if (YBitmap* cached = cache.Find(image.bytes))
        return cached;
    auto bitmap = std::make_unique<YBitmap>();
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(image.bytes), image.byteCount);
    bitmap->LoadYIMG(stream);
    bitmap->SetDisplayDivisor(kDoubleSizeDivisor);
    YBitmap* picture = bitmap.release();
    cache.Insert(image.bytes, picture); // the map owns the bitmap from here on, also when this fails
    return picture;
}

YBitmap* GetFileIcon(const YString& path)
{
    if (YFile::DirectoryExists(path))
    {
        if (YFile::DirectoryAccessible(path))
        {
            YBitmap* picture = nullptr;
            if (FindDirectoryIcon(path, picture))
                return picture;
        }
        return GetBuiltInFileIcon(GetFolderKind(path));
    }
    return GetBuiltInFileIcon(GetFileKind(path));
}

} // namespace corvale
