/*
 * Builds the process-wide list of installed font faces and looks faces up in it by name and style.
 * A scan collects the font file paths, takes the descriptions of known paths from an XML cache,
 * opens the remaining files with FreeType and sorts the result. The lookup bisects that order, so
 * it first makes sure that a scan has run. Scan, lookup and release share one static list with its
 * flag; a release empties the list and resets the flag, so the next lookup scans again.
 */
#include "gui/fonts/YFont.h"

#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/threads/YScopedLock.h"
#include "core/strings/YStringArray.h"
#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "io/streams/YFileStream.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"
#include "module/YFreeTypeLibrary.h"
#include "module/YSharedResources.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace corvale
{
namespace
{

constexpr const char* kSystemFontCacheName = "SystemFonts11all.cache";

struct SystemFontList
{
    // Sorted by SortSystemFontList at the end of a scan; FindSystemFont relies on that order for
    // its bisection.
    std::vector<std::unique_ptr<YFontFaceInfo>> entries;
    bool scanned = false;
};

SystemFontList& SystemFonts()
{
    static SystemFontList list;
    return list;
}

// Sorting and searching by face name share this comparison, so the bisection sees the order that
// the sort made.
int32_t CompareFontNames(const YString& a, const YString& b) noexcept
{
    return a.CompareNoCase(0, b, 0, 2147483647);
}

// Folder 1 is the data folder "Fonts"; only when it holds no font file do the system's and the
// user's font folders of the XDG data directories take part.
void ListSystemFontFiles(YStringArray& files, const YFileMask& filter)
{
    const auto folders = YDataFolders::Process();
    GuardedCall("ListSystemFontFiles", [&] {
        const YString dataFonts = folders->GetDataPath_Global(YString::Literal("Fonts"));
        YFile::GetFileListRecursed(false, true, dataFonts, dataFonts, true, files, &filter, nullptr);
    });
    if (files.Count() > 0)
        return;
    const YString systemFonts = folders->GetSystemFolderPath(kFolderFonts);
    if (!systemFonts.IsEmpty())
        YFile::GetFileListRecursed(false, true, systemFonts, systemFonts, true, files, &filter, nullptr);
    const YFolderEnvironment environment = YFolderEnvironment::FromProcess();
    YString dataHome = environment.dataHome;
    // The XDG fallback: with no data home set, a home of "/home/u" gives "/home/u/.local/share".
    // With both empty the user's folder is left out.
    if (dataHome.IsEmpty() && !environment.home.IsEmpty())
        dataHome = CombinePath(environment.home, YString::Literal(".local/share"));
    if (!dataHome.IsEmpty())
    {
        const YString userFonts = CombinePath(dataHome, YString::Literal("fonts"));
        if (YFile::DirectoryExists(userFonts))
            YFile::GetFileListRecursed(false, true, userFonts, userFonts, true, files, &filter, nullptr);
    }
}

// Bisection in a list sorted case- and accent-insensitively; -1 when absent.
int32_t FindSortedPath(const YStringArray& files, const YString& path)
{
    int32_t low = 0;
    int32_t high = files.Count() - 1;
    while (low <= high)
    {
        const int32_t middle = (low + high) / 2;
        const int32_t order = CompareFontNames(files[middle], path);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

// Within one face name the order is regular, bold, italic, bold italic. FindSystemFont depends on
// it when it falls back to the first entry of a name. The stable sort keeps full duplicates in the
// order they were added.
void SortSystemFontList(std::vector<std::unique_ptr<YFontFaceInfo>>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const int32_t order = CompareFontNames(a->Face, b->Face);
        if (order != 0)
            return order < 0;
        if (a->italic != b->italic)
            return !a->italic;
        return !a->bold && b->bold;
    });
}

YString SystemFontCachePath()
{
    return YDataFolders::Process()->GetDataPath_File_User(YString(), YString::Literal(kSystemFontCacheName), false);
}

} // namespace

// The style attributes are written only when set, so a missing one loads as false. A missing path
// or face name leaves the field as it was.
void YFontFaceInfo::Serialize(YXMLNode& node, bool storing)
{
    static const YHashedName pathName("Path");
    static const YHashedName faceName("Face");
    static const YHashedName italicName("I");
    static const YHashedName boldName("B");
    if (storing)
    {
        node.SetAttribute(pathName, YVariant(Path));
        node.SetAttribute(faceName, YVariant(Face));
        if (italic)
            node.SetAttribute(italicName, YVariant(int8_t(1)));
        if (bold)
            node.SetAttribute(boldName, YVariant(int8_t(1)));
        return;
    }
    if (node.HasAttribute(pathName))
        Path = node.GetFoundAttribute().GetString();
    if (node.HasAttribute(faceName))
        Face = node.GetFoundAttribute().GetString();
    // HasAttribute has to run first, because GetFoundAttribute refers to the attribute it has just
    // found.
    italic = node.HasAttribute(italicName) && node.GetFoundAttribute().GetInt() != 0;
    bold = node.HasAttribute(boldName) && node.GetFoundAttribute().GetInt() != 0;
}

void EnsureSystemFontsScanned()
{
    SystemFontList& list = SystemFonts();
    if (list.scanned)
        return;
    // Set before the scan, so a scan that finds nothing is not repeated by each lookup;
    // ReleaseFontCaches resets it.
    list.scanned = true;
    YFont::ReScanSystemFonts();
}

// Does not scan by itself. The reference is to the live list, whose entries ReleaseFontCaches
// deletes.
const std::vector<std::unique_ptr<YFontFaceInfo>>& GetSystemFontList() noexcept
{
    return SystemFonts().entries;
}

void ReleaseFontCaches() noexcept
{
    SystemFontList& list = SystemFonts();
    list.entries.clear();
    list.scanned = false;
    YFontFace::DeleteCachedFaces();
}

void ReleaseFontsOfFreeType() noexcept
{
    // Goes first so that cached faces no font holds are already deleted, leaving the held ones for
    // CloseOpenFaces.
    ReleaseFontCaches();
    YFontFace::CloseOpenFaces();
}

void YFont::ReScanSystemFonts()
{
    GuardedCall("YFont::ReScanSystemFonts", [&] {
        SystemFontList& list = SystemFonts();
        YFileMask filter;
        filter.AddFilter(YString(), YString::Literal("ttf;otf"));
        YStringArray files;
        ListSystemFontFiles(files, filter);
        // FindSortedPath bisects this array, so it must be sorted before the cache is read.
        files.SortNoCase();

        std::unique_ptr<YXMLNode, void (*)(YXMLNode*)> document(YXMLNode::Create("YSystemFontCacheAll"),
                                                                 [](YXMLNode* node) { node->Delete(); });
        const YString cachePath = SystemFontCachePath();

        // The inner block closes the stream before the elements are walked; the same path may be
        // written again further down.
        GuardedCall("Load font cache", [&] {
            {
                YFileStream file(cachePath, YFileStream::kRead);
                YXMLNode::LoadFromStream(*document, file);
            }
            YXMLNode* element = document->GetFirstSubItem();
            while (element != nullptr)
            {
                // Fetched before the element is handled, since RemoveSubItem may take the element
                // out of the chain.
                YXMLNode* next = element->GetNext();
                if (element->GetName().GetLength() == 4 && CompareFontNames(element->GetName(), YString("Font")) == 0)
                {
                    const YString path = element->GetAttributeString(YHashedName("Path"), YString());
                    const int32_t index = FindSortedPath(files, path);
                    if (index >= 0)
                    {
                        auto info = std::make_unique<YFontFaceInfo>();
                        info->Serialize(*element, false);
                        list.entries.push_back(std::move(info));
                        // What stays in the array is what the cache does not know, and the loop
                        // below opens just those files. Removing one path keeps the others sorted
                        // for the next bisection.
                        files.RemoveAt(index);
                    }
                    else
                    {
                        // The file is gone from the folders, so its element must not get into the
                        // next saved cache.
                        document->RemoveSubItem(element);
                    }
                }
                element = next;
            }
        });

        // Only a newly read face causes a save. Elements dropped above do not, so they are dropped
        // again at the next load until a new font appears.
        bool cacheChanged = false;
        for (int32_t i = 0; i < files.Count(); ++i)
        {
            GuardedCall("YFont::ReScanSystemFonts", [&] {
                const YString& path = files[i];
                // FreeType takes the path as UTF-8, so no name is folded to 8 bits on the way.
                const YBuffer utf8 = EncodeUTF8(path, true);
                FT_Face face = nullptr;
                // Counts the attempt, so a file that FreeType refuses is counted too.
                YFontFace::fileOpenCount.fetch_add(1);
                FT_Library library = YFreeTypeLibrary::GetLibrary();
                // The return leaves only this file's lambda. A refused file gets no cache element,
                // so the next scan tries it again.
                if (library == nullptr ||
                    FT_New_Face(library, reinterpret_cast<const char*>(utf8.data), 0, &face) != 0 || face == nullptr)
                    return;
                auto info = std::make_unique<YFontFaceInfo>();
                info->Path = path;
                // SetFromFace raises for a face without a family name. The FreeType handle has no
                // owning object here, so it is closed by hand on both ways out.
                try
                {
                    info->SetFromFace(face);
                }
                catch (...)
                {
                    FT_Done_Face(face);
                    throw;
                }
                FT_Done_Face(face);
                info->Serialize(*document->AddSubItem("Font"), true);
                list.entries.push_back(std::move(info));
                cacheChanged = true;
            });
        }
        if (cacheChanged)
            GuardedCall("Save font cache", [&] { YXMLNode::SaveToFile(*document, cachePath, false); });
        // Cached entries come first and newly opened ones after them, so the combined list needs
        // sorting before any lookup.
        SortSystemFontList(list.entries);
        YFreeTypeLibrary::SetReleaseHook(&ReleaseFontsOfFreeType);
    });
}

YFontFaceInfo YFont::FindSystemFont(const YString& name, bool bold, bool italic, bool allowOtherStyles)
{
    EnsureSystemFontsScanned();
    const auto& entries = SystemFonts().entries;
    int32_t low = 0;
    int32_t high = int32_t(entries.size()) - 1;
    int32_t found = -1;
    while (low <= high)
    {
        const int32_t middle = (low + high) / 2;
        const int32_t order = CompareFontNames(entries[middle]->Face, name);
        if (order == 0)
        {
            found = middle;
            break;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    if (found < 0)
        throw YException(YString(), YFormatter("Font {0} was not found in the system.").AddString(name), kErrorGeneral);
    // The bisection can land anywhere in a run of equal names. In A, B, B, B, C it hits index 2
    // for B; stepping back gives 1, and the loop below then checks 1 to 3.
    while (found > 0 && CompareFontNames(entries[found - 1]->Face, name) == 0)
        --found;
    const YFontFaceInfo* chosen = nullptr;
    for (size_t k = size_t(found); k < entries.size() && CompareFontNames(entries[k]->Face, name) == 0; ++k)
    {
        if (entries[k]->bold == bold && entries[k]->italic == italic)
        {
            chosen = entries[k].get();
            break;
        }
    }
    if (chosen == nullptr)
    {
        if (!allowOtherStyles)
            throw YException(YString(),
                             YFormatter("Font {0} was not found in the system with correct styles.").AddString(name),
                             kErrorGeneral);
        // The first entry of the name is the regular one if there is one: asking for bold where
        // only regular and italic exist gives regular.
        chosen = entries[size_t(found)].get();
    }
    // A copy with the styles of the entry found, not those asked for. It stays valid after the
    // list is released.
    YFontFaceInfo description;
    description.Path = chosen->Path;
    description.Face = chosen->Face;
    description.italic = chosen->italic;
    description.bold = chosen->bold;
    return description;
}

} // namespace corvale
