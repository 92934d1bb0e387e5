/*
 * Supplies helpers to the start-up and its neighbours: path and list text, copy-on-write string
 * access, view distance limits, folder walks and process-state flags. The path functions share
 * LastElement, so that a dot in a folder name is not taken for part of the file name. The folder
 * functions wrap ForEachFileInFolder and pass the caller's action and context through its single
 * context pointer.
 */
#include "app/startup_support.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "app/addons/sort_pointers.h"
#include "app/app_flags.h"
#include "app/app_links.h"
#include "app/crash_dump_file.h"
#include "app/freeze_watchdog.h"
#include "app/settings_file.h"
#include "app/updater/auto_updater.h"
#include "app/updater/auto_updater_client.h"
#include "banks/search_paths.h"
#include "banks/streams/output_stream.h"
#include "core/strings/text_match.h"

namespace {

constexpr float kMinViewDistance = 1;
constexpr float kMaxViewDistance = 2000;
constexpr float kMinReciprocalDivisor = 0.000001f;
constexpr float kClampedViewDistanceFloor = 100;
constexpr float kCappedViewDistanceCeiling = 70;

std::atomic<bool> gMouseMovement{false};

// Where the last path element starts.
size_t LastElement(const char* path, size_t length) {
  // A drive prefix is skipped first, so "C:a.txt" starts at 2; each separator then moves the start
  // past itself, and "C:\d\a.txt" gives 5. A path ending in a separator gives its length.
  size_t start = length >= 2 && path[1] == ':' ? 2 : 0;
  for (size_t i = start; i < length; ++i) {
    if (path[i] == '\\' || path[i] == '/') start = i + 1;
  }
  return start;
}

}  // namespace

size_t GetFileExtension(const char* path) {
  const size_t length = std::strlen(path);
  const size_t start = LastElement(path, length);
  // Searches back from the end for the last dot: "a.b.c" gives 3. Without a dot in the last
  // element the result is the length, so path + result is then an empty text.
  for (size_t i = length; i > start; --i) {
    if (path[i - 1] == '.') return i - 1;
  }
  return length;
}

RString FileBaseName(const char* path) {
  const size_t length = std::strlen(path);
  const char* const element = path + LastElement(path, length);
  RString name;
  // Cuts at the first dot, unlike GetFileExtension: "a.b.c" gives "a", and ".c" an empty name.
  name.AssignChars(element, std::strcspn(element, "."));
  return name;
}

RString FirstListItem(const char* list) {
  RString item;
  item.AssignChars(list, std::strcspn(list, ";"));
  return item;
}

bool IsNameInList(const char* name, const char* const* list) {
  for (; *list != nullptr; ++list) {
    if (CompareNamesNoCase(name, *list) == 0) return true;
  }
  return false;
}

int ParseVersionNumber(const char* text) {
  int major = 0;
  for (; *text >= '0' && *text <= '9'; ++text) major = major * 10 + (*text - '0');
  int minor = 0;
  if (*text == '.') {
    ++text;
    // The digits after the dot count by position: "1.6" gives 1600, "1.62" 1620 and "1.06" 1060.
    // The weight reaches 0 after three digits, so "1.6259" gives 1625.
    int weight = 100;
    for (; weight > 0 && *text >= '0' && *text <= '9'; ++text, weight /= 10)
      minor += (*text - '0') * weight;
  }
  return major * 1000 + minor;
}

CountedPair MakeCountedPair(RString&& first, RString&& second) {
  return CountedPair{std::move(first), std::move(second)};
}

char* UniqueCharacters(RString& text) {
  if (text.IsNull()) return nullptr;
  // Other strings may share the block, so it is copied before the caller writes; a pointer taken
  // earlier does not point into the copy.
  if (text.BlockRefCount() > 1) {
    RString copy;
    copy.AssignChars(text.CStr(), text.GetLength());
    text = std::move(copy);
  }
  // The block now belongs to this string alone: writing it changes no other.
  return const_cast<char*>(text.CStr());
}

void SetStreamPosition(QOStrStream& stream, const char* position) {
  // position has to point into the stream's own data, since only its distance from the start is
  // used.
  stream.Seek(static_cast<uint64_t>(position - stream.GetData()));
}

bool IsApplicationActive() {
  return AppActive.load();
}

bool IsExitWanted() {
  return AutoUpdaterClient().RestartRequested() || RunQuit.load();
}

void SetMouseMovement(bool on) {
  gMouseMovement.store(on);
}
bool IsMouseMovementOn() {
  return gMouseMovement.load();
}

void ReleaseUpdaterData() {
  AutoUpdaterClient().ReleaseReceived();
}

void SetViewDistance(EngineSettings& settings, float distance) {
  // Both fields are set together, so that the reciprocal matches the clamped distance: 5000 is
  // stored as 2000 with 0.0005.
  settings.viewDistance = std::clamp(distance, kMinViewDistance, kMaxViewDistance);
  settings.viewDistanceReciprocal = 1.0f / std::max(settings.viewDistance, kMinReciprocalDivisor);
}

float ClampedViewDistance(const EngineSettings& settings) {
  return std::max(settings.viewDistance, kClampedViewDistanceFloor);
}

float CappedViewDistance(const EngineSettings& settings) {
  return std::min(settings.viewDistance, kCappedViewDistanceCeiling);
}

bool ForEachFileMatching(const char* folder, const char* pattern, FolderEntryAction action,
                         void* context) {
  struct Filter {
    const char* pattern;
    FolderEntryAction action;
    void* context;
  } filter{pattern, action, context};
  return ForEachFileInFolder(
      folder,
      [](const FolderEntry& entry, void* context) {
        const Filter& filter = *static_cast<const Filter*>(context);
        // A name that does not match answers false without calling the action.
        return WildcardMatch(entry.name, filter.pattern) && filter.action(entry, filter.context);
      },
      &filter);
}

bool WalkFolderEntry(const FolderEntry& entry, void* context) {
  const FolderWalk& walk = *static_cast<const FolderWalk*>(context);
  if (!entry.isFolder) return walk.action(entry, walk.context);
  // No separator is added before the name, so entry.folder has to end in one, as the folder built
  // here does for the next level.
  const std::string folder = std::string(entry.folder) + entry.name + "\\";
  return ForEachFileInFolder(folder.c_str(), &WalkFolderEntry, context);
}

void SortStringArray(AutoArray<RString>& strings, StringCompare compare) {
  SortPointers(strings.Data(), strings.Size(), compare);
}

int CompareStringsNoCase(const RString& a, const RString& b) {
  return CompareNamesNoCase(a.CStr(), b.CStr());
}

void AppendStringItem(AutoArray<RString>& strings, const RString& item) {
  strings.Add(item);
}

void CloseConsoleOnFatalError() {
  // Until InitStarted is set, the watchdog and the input are left alone.
  if (!InitStarted.load()) return;
  TheFreezeCheck().Disable();
  Links().input->Release();
}
