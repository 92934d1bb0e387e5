#pragma once
// The commands of a human character on the animation graph: each is a
// HumanCommand (the character that owns it and the player's input it was
// made with) on top of the game library's command it extends.

#include <cstdint>
#include <memory>

#include "game/characters/animphys/anim_phys_human_commands.h"
#include "game/characters/human/human_type.h"

class HumanInputHeading;
class HumanTemp;

inline constexpr uint8_t kHumanCommandLookAt = 11;

class HumanCommand {
 public:
  HumanTemp& Owner() const { return *owner_; }
  // The input controller of the character when the command was made; null
  // for a character no player steers.
  const HumanInputHeading* InputController() const { return inputController_; }

 protected:
  explicit HumanCommand(HumanTemp& owner);
  ~HumanCommand() = default;

 private:
  HumanTemp* owner_;
  const HumanInputHeading* inputController_;
};

// The character's look-at: the game library's look-at, with the head's
// filter limits of the character's type ("CommandLookAt").
class HumanCommandLookAt : public HumanCommand, public gamelib::AnimPhysCommandHumanLookAt {
 public:
  // Null for a character without an agent (a type whose graph did not
  // load): there is no graph to look with.
  static std::unique_ptr<HumanCommandLookAt> Create(HumanTemp& owner);

  uint8_t GetCommandType() const override { return kHumanCommandLookAt; }
  bool IsCommandType(uint8_t type) const override { return type == kHumanCommandLookAt; }
  bool IsCommandKindOf(uint8_t type) const override {
    return type == kHumanCommandLookAt || type == gamelib::kAnimPhysCommandLookAt;
  }

  const HumanLookAtParams& Limits() const { return limits_; }
  const HumanLookAtParams& CurrentLimits() const { return currentLimits_; }

 protected:
  // The player's look-at builds on it.
  explicit HumanCommandLookAt(HumanTemp& owner);

 private:
  HumanLookAtParams limits_;
  HumanLookAtParams currentLimits_;
  float pending_[2] = {0.0f, 0.0f};
};
