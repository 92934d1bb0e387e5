/*
 * Judges a client's reported state from the stored state and the server's state, without changing
 * anything itself. JudgeClientStateReport first sorts out harmless repeats, then asks the two
 * tables whether the step is a forward one or a return the server caused, and divides what is left
 * into early PLAYING and illegal jumps.
 */
#include "network/server/client_state_transitions.h"

#include "network/server/server_state.h"

namespace {

// Lists the allowed origins for each target. A target without a case, such as kGameLoaded, cannot
// be reached by a client's own report.
bool IsForward(int32_t from, int32_t to) {
  switch (to) {
    case client_state::kLoggedIn:
      return from == client_state::kConnected;
    case client_state::kMissionSelected:
      return from == client_state::kLoggedIn;
    case client_state::kMissionAsked:
      return from == client_state::kLoggedIn || from == client_state::kMissionSelected;
    case client_state::kPlayerAssigned:
      return from == client_state::kLoggedIn || from == client_state::kMissionSelected ||
             from == client_state::kMissionAsked;
    case client_state::kMissionReceived:
      // From GAME LOADED the report is late, not a skip: with connecting
      // statements the server loads the player as soon as it is assigned,
      // before the client's own MISSION RECEIVED arrives.
      return from == client_state::kPlayerAssigned || from == client_state::kGameLoaded;
    case client_state::kPlaying:
      return from == client_state::kMissionReceived || from == client_state::kGameLoaded;
    case client_state::kGameFinished:
      return from == client_state::kPlaying;
    default:
      return false;
  }
}

// Server states that send every client back.
bool IsServerDrivenReturn(int32_t from, int32_t to, int32_t serverState) {
  // The greater-than tests rely on the state constants rising along the login path. A playing
  // client may go back to LOGGED IN while the server selects or edits a mission; in another server
  // state the same report is illegal.
  if (to == client_state::kLoggedIn && from > client_state::kLoggedIn) {
    return serverState == server_state::kSelectingMission ||
           serverState == server_state::kEditingMission;
  }
  if (to == client_state::kMissionAsked && from > client_state::kMissionAsked)
    return serverState == server_state::kAssigningPlayers;
  return false;
}

}  // namespace

ClientStateReport JudgeClientStateReport(int32_t stored, int32_t reported, int32_t serverState) {
  if (reported == stored) return ClientStateReport::Ignored;
  // Neither table accepts this step back, so without this test a repeat would be counted as
  // illegal.
  if (reported == client_state::kPlayerAssigned && stored > client_state::kPlayerAssigned)
    return ClientStateReport::Ignored;
  if (IsForward(stored, reported) || IsServerDrivenReturn(stored, reported, serverState)) {
    return ClientStateReport::Accepted;
  }
  // Must follow the acceptance test, or a regular PLAYING from MISSION RECEIVED would be dropped
  // too. From PLAYER ASSIGNED it ends here.
  if (reported == client_state::kPlaying) return ClientStateReport::EarlyPlaying;
  return ClientStateReport::Illegal;
}
