/*
 * Turns the configured team list into indexes and a byte matrix of who counts whom as a friend.
 * Load fills both; afterwards a name or name hash is resolved to an index, and a pair of indexes
 * is looked up in the matrix. Friendship has a direction: one team may befriend another without
 * being befriended back.
 */
#include "ai/agent/ai_teams.h"

#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "core/name_hash_crc.h"

namespace zrn {
namespace ai_teams {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A missing entry or one that is no array gives an empty list; nested arrays are left out and so
// take up no team index.
std::vector<std::string> Texts(const ParamEntryPtr& array) {
  std::vector<std::string> texts;
  if (!array || !array->IsArray()) return texts;
  for (int i = 0; i < array->GetSize(); ++i) {
    const IParamArrayValue& item = array->GetItem(i);
    if (!item.IsArrayValue()) texts.emplace_back(item.GetValue().CStr());
  }
  return texts;
}

}  // namespace ai_teams

void AITeams::Load(const ParamEntry& agentTeams) {
  indexes_.Clear();
  std::vector<std::string> names = ai_teams::Texts(agentTeams.FindEntry("TeamList"));
  if (names.size() > kMaxAITeams) {
    LstF("%s: %zu teams listed, the first %zu kept", agentTeams.GetContext("TeamList").CStr(), names.size(),
         kMaxAITeams);
    names.resize(kMaxAITeams);
  }
  teamCount_ = names.size();
  friends_.assign(teamCount_ * teamCount_, 0);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string lower = ai_teams::Lower(names[i]);
    indexes_.Insert(static_cast<int32_t>(CalcNameHash(lower.c_str())), static_cast<int32_t>(i));
  }
  // Needs the index map complete, since a team may befriend one listed after it; unlisted friends
  // are skipped.
  for (size_t i = 0; i < names.size(); ++i) {
    const ParamEntryPtr team = agentTeams.FindEntry(names[i].c_str());
    if (!team || !team->IsClass()) continue;
    for (const std::string& friendName : ai_teams::Texts(team->FindEntry("friends"))) {
      const int32_t j = TeamIndex(friendName);
      // With three teams, team 0 naming team 2 sets byte 0 + 2 * 3 = 6; IsFriend(2, 0) reads byte
      // 2, which stays 0 unless team 2 names team 0.
      if (j >= 0) friends_[i + static_cast<size_t>(j) * teamCount_] = 1;
    }
  }
}

int32_t AITeams::TeamIndex(std::string_view name) const {
  const std::string lower = ai_teams::Lower(name);
  return TeamIndexOfHash(CalcNameHash(lower.c_str()));
}

int32_t AITeams::TeamIndexOfHash(uint32_t lowerNameHash) const {
  const int32_t* const index = indexes_.Find(static_cast<int32_t>(lowerNameHash));
  return index != nullptr ? *index : -1;
}

bool AITeams::IsFriend(int32_t a, int32_t b) const {
  if (a < 0 || b < 0) return false;
  const auto i = static_cast<size_t>(a);
  const auto j = static_cast<size_t>(b);
  if (i >= teamCount_ || j >= teamCount_) return false;
  return friends_[i + j * teamCount_] != 0;
}

}  // namespace zrn
