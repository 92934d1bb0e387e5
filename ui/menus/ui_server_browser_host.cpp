/*
 * Keeps the browser's filter and last typed address in a profile file, and holds the pointer to
 * the game side that the screen talks to. Loads and stores parse the file afresh, so no tree
 * outlives a call; stores change the parsed tree and write it back whole, which carries the
 * profile's other entries along. The installed game is one process-wide pointer with a do-nothing
 * fallback behind it.
 */
#include "ui/menus/ui_server_browser_host.h"

#include "config/param_entry.h"
#include "config/param_file.h"
#include "missions/user_profile.h"

namespace {

ServerBrowserGame& NoServerBrowserGame() {
  static ServerBrowserGame none;
  return none;
}

ServerBrowserGame* installedServerBrowserGame = nullptr;

constexpr const char* kBrowserFilterClass = "Filter";
constexpr const char* kBrowserRemoteAddressKey = "remoteIPAddress";
constexpr const char* kBrowserRemotePortKey = "remotePort";

// The file as it stands; an absent or unreadable file reads as empty.
bool ParseBrowserProfile(const std::string& path, ParamFile& tree) {
  if (path.empty()) return false;
  const bool parsed = tree.Parse(path.c_str()) == LSOK;
  // Set even after a failed parse, because the store methods ignore the result and still save this
  // tree to its own file.
  tree.SetName(path.c_str());
  return parsed;
}

// A missing key, a class under that name and an empty value all give an empty string.
std::string BrowserProfileText(const ParamFile& tree, const char* key) {
  const ParamEntryPtr entry = tree.FindEntry(key);
  return entry && !entry->IsClass() ? std::string(entry->GetValueRaw().CStr()) : std::string();
}

}  // namespace

// Merges into the map: keys the file lacks keep their values, and a false return leaves the map
// untouched.
bool BrowserProfileFile::LoadFilter(std::map<std::string, std::string>& values) const {
  ParamFile tree;
  if (!ParseBrowserProfile(path_, tree)) return false;
  const ParamEntryPtr filter = tree.FindEntry(kBrowserFilterClass);
  if (!filter || !filter->IsClass()) return false;
  const ParamClass* const saved = filter->GetClassInterface();
  for (int i = 0; i < saved->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = saved->GetEntryByIndex(i);
    if (entry && !entry->IsClass()) values[entry->GetName().CStr()] = entry->GetValueRaw().CStr();
  }
  return true;
}

bool BrowserProfileFile::SaveFilter(const std::map<std::string, std::string>& values) const {
  if (path_.empty()) return false;
  ParamFile tree;
  ParseBrowserProfile(path_, tree);
  ParamClass* const filter = tree.AddClass(kBrowserFilterClass);
  if (filter == nullptr) return false;
  for (const auto& [key, value] : values) filter->Add(key.c_str(), value.c_str());
  return SaveToOwnFile(tree);
}

std::pair<std::string, std::string> BrowserProfileFile::RemoteAddress() const {
  ParamFile tree;
  if (!ParseBrowserProfile(path_, tree)) return {};
  // The port stays text; ParseTargetPort takes an empty one as 0.
  return {BrowserProfileText(tree, kBrowserRemoteAddressKey),
          BrowserProfileText(tree, kBrowserRemotePortKey)};
}

bool BrowserProfileFile::StoreRemoteAddress(const std::string& host, int32_t port) const {
  if (path_.empty()) return false;
  ParamFile tree;
  ParseBrowserProfile(path_, tree);
  tree.Add(kBrowserRemoteAddressKey, host.c_str());
  tree.AddInt(kBrowserRemotePortKey, port);
  return SaveToOwnFile(tree);
}

std::string ServerBrowserGame::ProfilePath() {
  return GetCurrentProfileFilePath();
}

ServerBrowserGame& TheServerBrowserGame() {
  return installedServerBrowserGame != nullptr ? *installedServerBrowserGame
                                               : NoServerBrowserGame();
}

// Null brings back the fallback. The caller keeps ownership and can reinstall the returned
// pointer, which is null if none was installed.
ServerBrowserGame* InstallServerBrowserGame(ServerBrowserGame* game) {
  ServerBrowserGame* const previous = installedServerBrowserGame;
  installedServerBrowserGame = game;
  return previous;
}
