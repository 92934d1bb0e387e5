/*
 * Answers position and reach queries with "unknown" while no world service is installed, reporting
 * the missing step each time it is asked.
 */
#include "network/server/person_positions.h"

#include "app/app_links.h"
#include "network/server/game_services.h"

namespace {

class StandInPersonPositions final : public IPersonPositions {
 public:
  std::optional<Vector3> PersonPosition(int32_t) override {
    ReportMissingStep("Find where a player's person stands");
    return std::nullopt;
  }
  std::optional<bool> CanReach(int32_t, const NetworkId&, float) override {
    ReportMissingStep("Tell whether a player's person reaches an object");
    return std::nullopt;
  }
};

}  // namespace

IPersonPositions& NoPersonPositions() {
  static StandInPersonPositions positions;
  return positions;
}

// The fallback means callers get a usable object even when `personPositions` is null.
IPersonPositions& ServerGameServices::PersonPositions() const {
  return personPositions ? *personPositions : NoPersonPositions();
}
