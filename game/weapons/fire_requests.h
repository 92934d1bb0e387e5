#pragma once
// The server's judgement of a shot a client asks for, over the World's
// objects: the shooter's weapon in its hands and current, the muzzle and
// mode, its next cartridge and muzzle position as the request says, and
// the muzzle ready now (or within the hold allowance). A vehicle's weapon
// is fired only for the person sitting in the crew position that holds
// it, by the vehicle's own fire operation from its own gun. A shot that
// passes is made and processed on the server: its projectile deals the
// damage, its cartridge comes from the server's own chamber or magazine.

#include <functional>

#include "network/server/shot_authority.h"

class NetworkObject;

// How far the request's muzzle position may lie from the server's, in the
// shooter's model space.
inline constexpr float kShotMuzzleTolerance = 2.0f;

class WeaponShotAuthority final : public IShotAuthority {
 public:
  using ObjectFinder = std::function<NetworkObject*(const NetworkId& id)>;
  explicit WeaponShotAuthority(ObjectFinder find) : find_(std::move(find)) {}

  ShotAnswer CheckAndFire(const ShotRequest& request, float jitterSeconds) override;

 private:
  ObjectFinder find_;
};
