/*
 * Puts the view and near distances back for a world switch, leaving the shadow distances alone,
 * and builds the one global state on first use.
 */
#include "world/game_globals.h"

#include <algorithm>

void VisibilitySettings::ResetForWorldSwitch() {
  wantedViewDistance = 900.0f;
  currentViewDistance = 900.0f;
  objectViewDistances.fill(600.0f);
  nearDistance = 250.0f;
  inverseNearDistance = 1.0f / std::max(nearDistance, kSmallestNearDistance);
}

GameClocks GameGlobals::ClockRecords() const {
  return {clock.ToRecord(), dateClock.ToRecord()};
}

GameGlobals& TheGameGlobals() {
  static GameGlobals globals;
  return globals;
}
