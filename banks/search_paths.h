#pragma once
// Where loose files are looked for: first the mods' folders, then the game's
// own folder. The mod folders form one search-path text of ';'-separated
// entries (an entry may be empty). Also the canonical form of resource file
// names, the listing of a folder and the hex text of a byte block.
//
// The search-path text is set up and read by the main thread only.

#include <cstdint>

#include "core/strings/rstring.h"

// Replaces the search-path text.
void SetSearchPaths(const char* text);
// Appends one entry, with a ';' before it unless the text is empty.
void AppendSearchPath(const char* path);
const RString& GetSearchPaths();

using SearchPathVisit = bool (*)(const char* entry, void* context);
// Calls visit with each entry from the last to the first, then once with the
// empty text (the game's own folder); true as soon as a call returns true.
bool ForEachSearchPath(SearchPathVisit visit, void* context);
// The same from the first entry to the last, then the empty text.
bool ForEachSearchPathForward(SearchPathVisit visit, void* context);

// The path of the first existing "<entry>\<normalised name>" in forward
// order (the game's own folder last); the normalised name when none exists
// or the name begins with '\'.
RString FindFileInSearchPaths(const char* name, const char* defaultExtension);

// The canonical resource name: one leading '\' dropped, at most 255
// characters, the extension added when the file part has none, lower case.
// Empty stays empty; a generated resource ("#...") is returned unchanged.
RString NormalizeFileName(const char* name, const char* defaultExtension);
RString NormalizeAnimationName(const char* name);
RString NormalizeTextureName(const char* name);
RString NormalizeModelName(const char* name);
RString NormalizeSoundName(const char* name);

// Two hex digits per byte, in order ("%02x" or "%02X").
RString HexString(const void* bytes, int count, bool lowerCase);

struct FolderEntry {
  // The listed folder's text, as passed.
  const char* folder;
  const char* name;
  bool isFolder;
};
using FolderEntryVisit = bool (*)(const FolderEntry& entry, void* context);
// Calls visit with every entry of the folder (an engine path, normally ending
// with '\') but "." and "..", in the system's listing order; true as soon as
// a call returns true.
bool ForEachFileInFolder(const char* folder, FolderEntryVisit visit, void* context);
