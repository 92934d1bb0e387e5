#include "services/browser/server_browser.h"

#include <algorithm>
#include <cctype>

#include "services/browser/server_tags.h"

namespace {

bool RuleIs(std::string_view rule, std::string_view name) {
  return rule.size() == name.size() &&
         std::equal(rule.begin(), rule.end(), name.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// None lets everything through; Required keeps entries for which `has`
// holds, Without the others.
bool Keeps(TriState state, bool has) {
  return state == TriState::None || (state == TriState::Required) == has;
}

}  // namespace

bool PassesEntryFilter(const SessionEntry& entry, const BrowserEntryFilter& filter) {
  const bool normalTime = entry.timeAcceleration == 0.0f || entry.timeAcceleration == 1.0f;
  return Keeps(filter.favorite, entry.favorite) &&
         Keeps(filter.friendsPlaying, !entry.friends.empty()) &&
         Keeps(filter.marked, !entry.markers[0]) &&
         Keeps(filter.privateHive, !entry.privateHive) &&
         Keeps(filter.thirdPerson, !entry.thirdPersonDisabled) &&
         Keeps(filter.accelerateTime, !normalTime) &&
         (!filter.externalTest || entry.external == filter.external) &&
         (filter.shard.empty() || entry.shard == filter.shard);
}

void PlatformServerBrowser::RulesResponded(std::string_view rule, std::string_view value) {
  if (selected_ == nullptr) return;
  if (RuleIs(rule, "requiredBuild")) {
    selected_->requiredBuild = RuleNumber(value);
  } else if (RuleIs(rule, "allowedBuild")) {
    selected_->allowedBuild = RuleNumber(value);
  }
}

BrowserFilterPairs ServerBrowser::BuildFilter(const BrowserFilterValues& values) {
  BrowserFilterPairs pairs = {{"gamedir", "vorn"}, {"secure", "1"}, {"white", "1"}};
  if (values.minPlayers > 0) pairs.emplace_back("hasplayers", "1");
  if (values.officialOrExternal == 1) {
    pairs.emplace_back("gametagsand", "external");
  } else {
    pairs.emplace_back("gametagsnor", "official");
  }
  if (values.thirdPerson == TriState::Required) pairs.emplace_back("gametagsnor", "no3rd");
  if (values.thirdPerson == TriState::Without) pairs.emplace_back("gametagsand", "no3rd");
  if (values.privateHive == TriState::Required) pairs.emplace_back("gametagsnor", "privHive");
  if (values.privateHive == TriState::Without) pairs.emplace_back("gametagsand", "privHive");
  for (auto& [key, value] : pairs) {
    key.resize(std::min(key.size(), kBrowserFilterTextLimit));
    value.resize(std::min(value.size(), kBrowserFilterTextLimit));
  }
  return pairs;
}
