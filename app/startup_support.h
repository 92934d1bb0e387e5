#pragma once
// Small services the start-up offers the rest of the program: path and list
// texts, the version-number text, string helpers, the few process-wide
// switches other layers ask about, the view distance of the game settings,
// file walks and the sort of string arrays.
//
// Window titles: the server has no main window. Its console is standard
// output, whose terminal title SetConsoleTitleF (console.h) already sets, so
// the window-title routines of the windowed builds have nothing to do here.

#include <cstddef>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

struct EngineSettings;
struct FolderEntry;
class QOStrStream;

// The position of the last '.' in the path's last element (after the last
// '\' or '/', or after "X:" when the path starts with a drive), or the
// path's length when that element has none. Safe inside a signal handler.
size_t GetFileExtension(const char* path);
// The path's last element, cut at its first '.'.
RString FileBaseName(const char* path);
// The text up to the first ';', or all of it.
RString FirstListItem(const char* list);
// Whether the name equals an entry of the null-ended list, case ignored.
bool IsNameInList(const char* name, const char* const* list);
// "major.minor" as major * 1,000 plus up to three digits of minor weighted
// 100, 10 and 1: "1.05" gives 1,050, "2" gives 2,000.
int ParseVersionNumber(const char* text);

// Two counted strings moved into one record.
struct CountedPair {
  RString first;
  RString second;
};
CountedPair MakeCountedPair(RString&& first, RString&& second);

// Makes the string private when it shares its characters with another one
// (copying them) and answers them for writing; null for a null string.
char* UniqueCharacters(RString& text);

// Sets the stream's write position to a place in its own buffer.
void SetStreamPosition(QOStrStream& stream, const char* position);

// While the application counts as active (on the server: while AppActive is
// set; there is no window that could be minimised).
bool IsApplicationActive();
// The auto-updater asked the program to exit, or the run loop is to quit.
bool IsExitWanted();
// The mouse-movement switch; the input layer reads it.
void SetMouseMovement(bool on);
bool IsMouseMovementOn();
// Drops what the auto-updater client holds of received data.
void ReleaseUpdaterData();

// The view distance of the game settings: stored limited to 1 .. 2,000 with
// its reciprocal (divisor at least 0.000001).
void SetViewDistance(EngineSettings& settings, float distance);
// The stored view distance, at least 100.
float ClampedViewDistance(const EngineSettings& settings);
// The stored view distance, at most 70.
float CappedViewDistance(const EngineSettings& settings);

using FolderEntryAction = bool (*)(const FolderEntry& entry, void* context);
// Calls the action with each entry of the folder (an engine path ending in
// '\') whose name matches the wildcard pattern; true at the first action
// that answers true.
bool ForEachFileMatching(const char* folder, const char* pattern, FolderEntryAction action,
                         void* context);
// The step of a recursive walk: the context is a FolderWalk. A folder is
// walked again below its path and "\"; a file goes to the walk's action.
struct FolderWalk {
  FolderEntryAction action;
  void* context;
};
bool WalkFolderEntry(const FolderEntry& entry, void* context);

// Sorts the strings in place, ascending by compare (as SortPointers does).
using StringCompare = int (*)(const RString& a, const RString& b);
void SortStringArray(AutoArray<RString>& strings, StringCompare compare);
// Texts compared with A to Z folded to lower case.
int CompareStringsNoCase(const RString& a, const RString& b);
void AppendStringItem(AutoArray<RString>& strings, const RString& item);

// The fatal-error path calls this before it shows its message: once the
// start-up has begun it lowers the freeze watchdog's enable count and
// releases the input devices. The console is standard output and stays.
void CloseConsoleOnFatalError();
