#pragma once
// The launcher's mod choice, kept in the settings file as the class
// "ModLauncherList": an optional array "disabled" of registered mods switched
// off, and one class per chosen mod with "name", "dir", "origin" and an
// optional "fullPath".

#include <optional>
#include <string>
#include <vector>

struct LauncherEntry {
  std::string name;
  std::string dir;
  // A ModOrigin name, e.g. "GAME DIR".
  std::string origin;
  std::optional<std::string> fullPath;
};

struct LauncherList {
  std::vector<std::string> disabled;
  std::vector<LauncherEntry> entries;
};

// Reads the list from the settings file; false when the file or the class is
// missing. A chosen mod without "name", "dir" or "origin" is reported by the
// configuration and gets an empty value.
bool ReadLauncherList(const std::string& settingsFile, LauncherList& list);
// Replaces the class in the settings file, keeping everything else in it. A
// settings file that exists but does not parse completely is left alone
// (reported, false): writing it back from a partial parse would lose what
// followed the error. The file is replaced only once fully written.
bool SaveLauncherList(const std::string& settingsFile, const LauncherList& list);
