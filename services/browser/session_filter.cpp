/*
 * Converts the filter settings to and from a map of texts. Save and Load walk the same table of
 * names and fields, so a tri-state added there is both written and read.
 */
#include "services/browser/session_filter.h"

#include <array>
#include <utility>

#include "services/browser/server_tags.h"

namespace {

// Indexed by the numeric value of TriState, so the order must follow the enum.
constexpr std::array<const char*, 3> kTriStateNames = {"none", "required", "without"};

// A template so that Save, which is const, gets pointers to const fields while Load gets writable
// ones. The pointers refer into the filter passed in.
template <typename Filter>
auto TriStateFields(Filter& filter) {
  return std::array{std::pair{"_passwordedServers", &filter.passwordedServers},
                    std::pair{"_favorite", &filter.favorite},
                    std::pair{"_friendsPlay", &filter.friendsPlay},
                    std::pair{"_prevPlayed", &filter.previouslyPlayed},
                    std::pair{"_versionMatch", &filter.versionMatch},
                    std::pair{"_fullServers", &filter.fullServers},
                    std::pair{"_thirdPerson", &filter.thirdPerson},
                    std::pair{"_public", &filter.publicServers},
                    std::pair{"_accTime", &filter.accelerateTime}};
}

}  // namespace

const char* TriStateName(TriState value) {
  const auto index = static_cast<size_t>(value);
  // A negative value becomes a huge index in the cast, so it too falls back to "none".
  return index < kTriStateNames.size() ? kTriStateNames[index] : kTriStateNames[0];
}

TriState TriStateFromText(const std::string& text) {
  for (size_t i = 0; i < kTriStateNames.size(); ++i) {
    if (text == kTriStateNames[i]) return static_cast<TriState>(i);
  }
  // Digits only, so "-1" is None while "02" reads as Without. RuleNumber clamps, so an overlong
  // number stays far above 2 instead of wrapping into the valid range.
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    const int32_t number = RuleNumber(text);
    if (number >= 0 && number <= 2) return static_cast<TriState>(number);
  }
  return TriState::None;
}

std::map<std::string, std::string> SessionFilter::Save() const {
  std::map<std::string, std::string> saved;
  saved["ping"] = filterByPing ? "true" : "false";
  saved["maxPing"] = std::to_string(maxPing);
  for (const auto& [name, field] : TriStateFields(*this)) saved[name] = TriStateName(*field);
  return saved;
}

// A name that is present always overwrites its field: an unknown tri-state text resets it to None,
// and a "ping" other than "true" or "1" turns the ping filter off.
void SessionFilter::Load(const std::map<std::string, std::string>& saved) {
  if (const auto found = saved.find("ping"); found != saved.end()) {
    filterByPing = found->second == "true" || found->second == "1";
  }
  if (const auto found = saved.find("maxPing"); found != saved.end()) {
    maxPing = RuleNumber(found->second);
  }
  for (const auto& [name, field] : TriStateFields(*this)) {
    if (const auto found = saved.find(name); found != saved.end()) {
      *field = TriStateFromText(found->second);
    }
  }
}
