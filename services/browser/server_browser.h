#pragma once
// The game client's server browser: the filter pairs its list requests
// carry, and the rules answers it stores into the selected entry. The
// client platform's list calls are not here: its stand-in lists nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/browser/session_filter.h"
#include "services/browser/sessions_container.h"

// The longest key or value of a filter pair.
inline constexpr size_t kBrowserFilterTextLimit = 256;

struct BrowserFilterValues {
  int32_t minPlayers = 0;
  // 1 lists external servers only; any other value the official ones.
  int32_t officialOrExternal = 0;
  TriState thirdPerson = TriState::None;
  TriState privateHive = TriState::None;
};

// What a new entry must pass before the browser shows it.
struct BrowserEntryFilter {
  TriState favorite = TriState::None;
  TriState friendsPlaying = TriState::None;
  TriState marked = TriState::None;
  TriState privateHive = TriState::None;
  TriState thirdPerson = TriState::None;
  TriState accelerateTime = TriState::None;
  bool externalTest = true;
  bool external = false;
  std::string shard;
};

bool PassesEntryFilter(const SessionEntry& entry, const BrowserEntryFilter& filter);

using BrowserFilterPairs = std::vector<std::pair<std::string, std::string>>;

class PlatformServerBrowser {
 public:
  virtual ~PlatformServerBrowser() = default;

  // A rule of the selected server: the two build numbers are kept, other
  // rules ignored, and so is an answer without a selected entry.
  void RulesResponded(std::string_view rule, std::string_view value);
  void SelectEntry(SessionEntry* entry) { selected_ = entry; }

 private:
  SessionEntry* selected_ = nullptr;
};

class ServerBrowser final : public PlatformServerBrowser {
 public:
  static BrowserFilterPairs BuildFilter(const BrowserFilterValues& values);
};
