#pragma once

// The states the server walks a mission through, from choosing it to playing
// and aborting it. They go over the wire and into logs as numbers.

#include <cstdint>

enum class NetworkServerState : int32_t {
  None = 0,
  SelectingMission = 1,
  EditingMission = 2,
  AssigningPlayers = 3,
  SendingMission = 4,
  LoadingGame = 5,
  Playing = 6,
  MissionAborted = 7,
};

// The same states as the numbers the mission cycle, the state messages and
// the comparisons on a stored state work with.
namespace server_state {
inline constexpr int32_t kNone = static_cast<int32_t>(NetworkServerState::None);
inline constexpr int32_t kSelectingMission =
    static_cast<int32_t>(NetworkServerState::SelectingMission);
inline constexpr int32_t kEditingMission = static_cast<int32_t>(NetworkServerState::EditingMission);
inline constexpr int32_t kAssigningPlayers =
    static_cast<int32_t>(NetworkServerState::AssigningPlayers);
inline constexpr int32_t kSendingMission = static_cast<int32_t>(NetworkServerState::SendingMission);
inline constexpr int32_t kLoadingGame = static_cast<int32_t>(NetworkServerState::LoadingGame);
inline constexpr int32_t kPlaying = static_cast<int32_t>(NetworkServerState::Playing);
inline constexpr int32_t kMissionAborted = static_cast<int32_t>(NetworkServerState::MissionAborted);
}  // namespace server_state

// "NONE", "SELECTING MISSION", ...; null for a value without a name.
const char* ServerStateName(int32_t state);
