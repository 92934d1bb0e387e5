#include "network/server/client_state_transitions.h"

namespace {

using namespace client_state;

bool IsForward(int32_t from, int32_t to) {
  switch (to) {
    case kLoggedIn:
      return from == kConnected;
    case kMissionSelected:
      return from == kLoggedIn;
    case kMissionAsked:
      return from == kLoggedIn || from == kMissionSelected;
    case kPlayerAssigned:
      return from == kLoggedIn || from == kMissionSelected || from == kMissionAsked;
    case kMissionReceived:
      // From GAME LOADED the report is late, not a skip: with connecting
      // statements the server loads the player as soon as it is assigned,
      // before the client's own MISSION RECEIVED arrives.
      return from == kPlayerAssigned || from == kGameLoaded;
    case kPlaying:
      return from == kMissionReceived || from == kGameLoaded;
    case kGameFinished:
      return from == kPlaying;
    default:
      return false;
  }
}

// Server states that send every client back.
constexpr int32_t kSelectingMission = 1;
constexpr int32_t kEditingMission = 2;
constexpr int32_t kAssigningPlayers = 3;

bool IsServerDrivenReturn(int32_t from, int32_t to, int32_t serverState) {
  if (to == kLoggedIn && from > kLoggedIn) {
    return serverState == kSelectingMission || serverState == kEditingMission;
  }
  if (to == kMissionAsked && from > kMissionAsked) return serverState == kAssigningPlayers;
  return false;
}

}  // namespace

ClientStateReport JudgeClientStateReport(int32_t stored, int32_t reported, int32_t serverState) {
  if (reported == stored) return ClientStateReport::Ignored;
  if (reported == kPlayerAssigned && stored > kPlayerAssigned) return ClientStateReport::Ignored;
  if (IsForward(stored, reported) || IsServerDrivenReturn(stored, reported, serverState)) {
    return ClientStateReport::Accepted;
  }
  if (reported == kPlaying) return ClientStateReport::EarlyPlaying;
  return ClientStateReport::Illegal;
}
