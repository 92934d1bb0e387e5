#pragma once
// The stamps of the shots the server made for each sender's FireWeapon, so
// that a later explosion report can be matched to a shot that really
// happened, and only once.
// Kept per sender (the session's player id), never per an id the message
// names.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class FiredShotStamps {
 public:
  static constexpr size_t kCapacity = 128;
  static constexpr size_t kDroppedWhenFull = 64;

  // A zero stamp is not recorded; a full list first loses its oldest 64; a
  // stamp already held is not added again.
  void Record(int32_t player, int32_t stamp);
  // Whether the stamp is held, which it no longer is after this.
  bool Take(int32_t player, int32_t stamp);
  void Forget(int32_t player) { stamps_.erase(player); }
  size_t CountOf(int32_t player) const;

 private:
  std::map<int32_t, std::vector<int32_t>> stamps_;
};
