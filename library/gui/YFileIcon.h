#pragma once

#include "core/strings/YString.h"
#include "gui/YFileIconImages.h"

namespace corvale
{

class YBitmap;

// The small pictures that file lists and directory trees show beside a path. A folder shows the
// picture file ".directoryicon" found in it or in the nearest folder above it; otherwise the
// user's home, documents, Downloads and desktop folders have pictures of their own, every other
// folder the plain folder picture. A file shows the picture of its type group (audio, image or
// text, by the process-wide file masks) or the plain file picture.
//
// Every picture is decoded once and kept in one of two process-wide caches for the life of the
// library: ".directoryicon" pictures by the full path of the file, built-in pictures by the
// address of their stored bytes. The caches are created safely on first use from any thread,
// but lookups and insertions have no lock: call these functions from the GUI thread only (the
// file selection's lists and directory tree). The caller neither deletes nor changes a picture.

// The picture for a path: a ".directoryicon" picture (drawn at half size when it is at least 20
// pixels wide, else at its own size) or a built-in one (drawn at half size). Null only when a
// ".directoryicon" file exists but cannot be read as a PNG image; nothing is cached then, so the
// next call reads it again. A path that does not exist gets the plain file picture.
YBitmap* GetFileIcon(const YString& path);

// The built-in picture of a kind, decoded on first use; never null. A kind outside 0 to
// kFileIconKindCount - 1 raises "Index out of range." (code 2).
YBitmap* GetBuiltInFileIcon(YFileIconKind kind);

} // namespace corvale
