#pragma once
// What the World's camera tests share: a brain seam that gives one vehicle
// a brain commanded by one person, and a session that allows the outside
// view.

#include <array>
#include <cstdint>
#include <string_view>

#include "app/difficulty.h"
#include "world/world_brains.h"

namespace vorn::test {

class OneBrain final : public WorldBrains {
 public:
  OneBrain(const Entity* vehicle, Entity* person)
      : vehicle_(vehicle), person_(person), previous_(InstallWorldBrains(this)) {}
  ~OneBrain() override { InstallWorldBrains(previous_); }
  OneBrain(const OneBrain&) = delete;
  OneBrain& operator=(const OneBrain&) = delete;
  AIBrain* OwnBrain(const Entity& entity) override { return &entity == vehicle_ ? Brain() : nullptr; }
  Entity* BrainPerson(const AIBrain& brain) override { return &brain == Brain() ? person_ : nullptr; }
  // The vehicle has no brain any more.
  void Release() { vehicle_ = nullptr; }

 private:
  // A tag only: the brain is never read.
  static AIBrain* Brain() { return reinterpret_cast<AIBrain*>(uintptr_t{0x40}); }
  const Entity* vehicle_;
  Entity* person_;
  WorldBrains* previous_;
};

// The difficulty flags of a session that allows the outside view.
inline const uint8_t* OutsideViewAllowed() {
  static const auto flags = [] {
    std::array<uint8_t, kDifficultyFlagCount> made{};
    for (int index = 0; index < kDifficultyFlagCount; ++index)
      made[index] = std::string_view(kDifficultyFlagNames[index]) == "3rdPersonView" ? 1 : 0;
    return made;
  }();
  return flags.data();
}

}  // namespace vorn::test
