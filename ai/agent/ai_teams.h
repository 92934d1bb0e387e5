#pragma once
// The AI teams of "AIParams" >> "AgentTeams": "TeamList" names, lower-cased,
// give the team indexes in list order (a name listed twice keeps its first
// index, yet still counts), and each team's own class lists its "friends".
// A team is its own friend only when it lists itself.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ai/agent/ai_open_map.h"

class ParamEntry;

namespace zrn {

// The friend matrix is n x n bytes: mod data lists at most this many teams.
inline constexpr size_t kMaxAITeams = 256;

class AITeams {
 public:
  void Load(const ParamEntry& agentTeams);
  // -1 when the name (any case) is not listed.
  int32_t TeamIndex(std::string_view name) const;
  // The index of the team of that lower-case name hash; -1 when not listed.
  int32_t TeamIndexOfHash(uint32_t lowerNameHash) const;
  // False when either index is negative or out of range.
  bool IsFriend(int32_t a, int32_t b) const;
  size_t Count() const { return teamCount_; }

 private:
  AIOpenMap<int32_t, int32_t, AIIdHash> indexes_;
  size_t teamCount_ = 0;
  std::vector<uint8_t> friends_;
};

}  // namespace zrn
