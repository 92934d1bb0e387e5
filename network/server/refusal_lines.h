#pragma once
// The report line of a player's refused request: who asked, for what, on
// which object and why it was refused. Limited per player, so that a
// client repeating a refused request cannot fill the log; the refusals
// past the limit are counted into the player's next line.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "network/messages/network_id.h"
#include "network/server/request_rate_limit.h"

// Why a request was refused, as the line says it.
namespace refusal {
inline constexpr const char* kOutOfReach = "out of reach";
inline constexpr const char* kNotOffered = "not offered now";
inline constexpr const char* kNotOwner = "not the owner";
inline constexpr const char* kOverRate = "over the rate";
inline constexpr const char* kNoPerson = "no person";
inline constexpr const char* kNotAdministrator = "not the administrator";
inline constexpr const char* kNoSuchWeapon = "no such weapon";
inline constexpr const char* kOverTheCap = "over 60 records";
inline constexpr const char* kFarAhead = "far ahead of the server's clock";
inline constexpr const char* kMadeByServer = "explosions are made on the server";
}  // namespace refusal

class RefusalLines {
 public:
  static constexpr double kLinesPerSecond = 1.0;
  static constexpr double kLineBurst = 10.0;

  // The line of one refusal; none while the player is over its limit.
  // `request` is the message type's name.
  std::optional<std::string> Line(int32_t player, const std::string& name, const char* request,
                                  const NetworkId& object, const char* reason, uint64_t nowMs);
  void Forget(int32_t player);

 private:
  RequestRateLimit rate_{kLinesPerSecond, kLineBurst};
  std::map<int32_t, uint64_t> unwritten_;
};
