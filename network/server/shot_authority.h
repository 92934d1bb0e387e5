#pragma once
// The server's own judgement of a shot a client asks for: the game's
// weapons answer whether the shooter could fire that weapon mode now, as
// the request describes it, and make the shot themselves. Until the game
// installs its answer the stand-in fires nothing and refuses every shot.

#include <cstdint>
#include <string>

#include "core/math/vector3.h"
#include "network/messages/network_id.h"

// A client's FireWeapon as the server reads it; names and vectors are
// bounded and finite before the request gets here.
struct ShotRequest {
  NetworkId shooter;
  NetworkId gunner;
  NetworkId weapon;
  NetworkId target;
  int32_t muzzle = -1;
  int32_t mode = -1;
  // The muzzle in the shooter's model space; the world direction.
  Vector3 pos{0.0f, 0.0f, 0.0f};
  Vector3 dir{0.0f, 0.0f, 1.0f};
  std::string ammoType;
  // How long before now the sender saw the world it aimed in
  // (milliseconds): the shot's hits are judged there.
  int32_t viewLagMs = 0;
};

enum class ShotVerdict : uint8_t {
  kFired,
  // The muzzle's countdown ends within the allowance: ask again after
  // `waitSeconds`.
  kHeld,
  kRefused,
};

struct ShotAnswer {
  ShotVerdict verdict = ShotVerdict::kRefused;
  // The counted reason of a refusal.
  const char* reason = "";
  float waitSeconds = 0.0f;
};

// The counted reasons of refused shots.
namespace shot_drop {
inline constexpr const char* kNoShooter = "shot of unknown shooter";
inline constexpr const char* kNotInHands = "shot of weapon not in hands";
// A vehicle weapon asked for by somebody other than the person in the
// seat that holds it.
inline constexpr const char* kNotGunner = "shot from outside weapon seat";
inline constexpr const char* kNoMode = "shot of unknown muzzle or mode";
inline constexpr const char* kCannotFire = "shot that cannot fire";
inline constexpr const char* kWrongAmmo = "shot of wrong ammunition";
inline constexpr const char* kMuzzleFar = "shot from beyond the muzzle";
inline constexpr const char* kNotReady = "shot before weapon ready";
inline constexpr const char* kNotMade = "shot not made";
inline constexpr const char* kNotChecked = "shot not checked";
}  // namespace shot_drop

// The most an early request waits for its muzzle, and its share of the
// mode's interval.
inline constexpr float kMaxHoldSeconds = 0.1f;
inline constexpr float kHoldIntervalShare = 0.1f;

class IShotAuthority {
 public:
  virtual ~IShotAuthority() = default;
  // Checks the request against the server's state and, when it passes,
  // fires it on the server. A request that comes early by at most 10 % of
  // the mode's interval plus the sender's round-trip jitter (never more
  // than kMaxHoldSeconds) is held.
  virtual ShotAnswer CheckAndFire(const ShotRequest& request, float jitterSeconds) = 0;
};

IShotAuthority& NoShotAuthority();
