#include "game/characters/animation/man_search_predicates.h"

std::optional<bool> ItemOfKind12Answer(SearchedKind kind) {
  if (kind.kind != 12) return std::nullopt;
  return kind.subKind == 45 || kind.subKind == 46;
}

// Unsigned, so a negative type or kind falls outside.
bool BothNearCameraTypes(int32_t first, int32_t second) {
  return static_cast<uint32_t>(first) <= 1u && static_cast<uint32_t>(second) <= 1u;
}

bool IsKindOneToFour(int32_t kind) { return static_cast<uint32_t>(kind) - 1u < 4u; }
