#pragma once
// Every removal of a player that the server decides: logged, announced on
// the system channel where the reason calls for it, marked so that it
// happens once, and handed to the session with the reason's code. A kicked
// player whose session lingers is disconnected by the server frame once
// its 15 s of grace have passed.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IConnectionHost;

namespace kick_reason {
inline constexpr int32_t kKicked = 0;
inline constexpr int32_t kBanned = 1;
inline constexpr int32_t kRejectedData = 2;
inline constexpr int32_t kAntiCheat = 6;
inline constexpr int32_t kAuthTimeout = 7;
inline constexpr int32_t kAuthRejected = 8;
inline constexpr int32_t kAuthFailed = 9;
}  // namespace kick_reason

namespace session_code {
inline constexpr int32_t kKicked = 2;
inline constexpr int32_t kBanned = 3;
inline constexpr int32_t kLocked = 7;
inline constexpr int32_t kAntiCheat = 8;
inline constexpr int32_t kAuthTimeout = 9;
inline constexpr int32_t kAuthRejected = 10;
inline constexpr int32_t kOther = 11;
}  // namespace session_code

inline constexpr uint32_t kKickGraceSeconds = 15;

// The code the session passes to the client for a kick reason.
int32_t SessionCodeForKick(int32_t reason);

class PlayerKicks {
 public:
  explicit PlayerKicks(IConnectionHost& host) : host_(host) {}

  void KickOff(int32_t player, int32_t reason, const std::string& text = {});
  // Prints the text on the console and sends it on the system channel.
  void AnnounceMessage(const std::string& text);

  // The identity carries the kick mark, or a record of the player its
  // kicked flag.
  bool IsKicked(int32_t player) const;
  // The kicked identities whose grace ended by `worldSeconds`, from the
  // last identity to the first.
  std::vector<int32_t> GraceEnded(uint32_t worldSeconds) const;
  // Drops the mark of a player whose identity is gone.
  void Forget(int32_t player) { graceEnds_.erase(player); }

 private:
  // The announcement for the reason, formatted with the player's name;
  // empty when the reason announces nothing.
  std::string Announcement(int32_t reason, const std::string& text, const std::string& name);

  IConnectionHost& host_;
  // Kicked identities by player id, with their grace end.
  std::map<int32_t, uint32_t> graceEnds_;
};
