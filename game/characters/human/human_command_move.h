#pragma once
// The main command of a human character that walks, runs and sprints: it
// follows the player's input through a speed spring and a direction
// filter, changes stance (the item in the hands must allow it) and rolls
// while prone.

#include <cstdint>

#include "game/characters/animphys/anim_phys_human_commands.h"
#include "game/characters/human/human_commands.h"
#include "game/characters/human/human_type.h"

class HumanInputController;

inline constexpr uint8_t kHumanCommandMove = 2;

// One critically damped spring: the value follows the target within the
// time-out, at most at the given speed. With wrap the value is an angle:
// the target is taken the short way round, and the returned value is
// wrapped into [-π, π] while the kept one is not.
struct HumanCommandSpring {
  float timeout = 0.1f;
  float maxSpeed = 3.0f;
  float value = 0.0f;
  float rate = 0.0f;

  float Follow(float dt, float target, bool wrap);
};

class HumanCommandMove final : public HumanCommand, public gamelib::AnimPhysCommandHumanMove {
 public:
  // The tuning without the type's "CommandMoveDir".
  static constexpr HumanMoveDirParams kDefaultTuning{0.1f, 3.0f, 0.1f, 6.2831855f, 0.7873666f};
  // Stance indices: 0 erect, 1 crouched, 2 prone, 3 to 5 the same raised.
  static constexpr int32_t kRaisedStances = 3;
  static constexpr uint8_t kRollLeft = 1;
  static constexpr uint8_t kRollRight = 2;

  // With the tuning of the character's type; null without an agent.
  static std::unique_ptr<HumanCommandMove> Create(HumanTemp& owner);

  uint8_t GetCommandType() const override { return kHumanCommandMove; }
  bool IsCommandType(uint8_t type) const override { return type == kHumanCommandMove; }
  bool IsCommandKindOf(uint8_t type) const override {
    return type == kHumanCommandMove || type == gamelib::kAnimPhysCommandMove;
  }
  void OnActivate(gamelib::AnimPhysCommand* previous) override;
  bool PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo& info) override;
  // Speeds, direction, stance, movement, raised: 19 bytes.
  bool WriteState(gamelib::AnimPhysStateWriter& stream) const override;
  // A record out of range (from a peer or a save) changes nothing.
  bool ReadState(gamelib::AnimPhysStateReader& stream) override;

  const HumanMoveDirParams& Tuning() const { return tuning_; }
  int32_t StanceIndex() const { return stanceIndex_; }
  int32_t MovementIndex() const { return movementIndex_; }
  bool Raised() const { return raised_; }
  float CurrentSpeed() const { return speed_.value; }
  float CurrentDirection() const { return direction_.value; }

 private:
  HumanCommandMove(HumanTemp& owner, const HumanMoveDirParams& tuning);
  void StepStance();

  const HumanInputController* controller_;
  HumanMoveDirParams tuning_;
  HumanCommandSpring speed_;
  HumanCommandSpring direction_;
  int32_t stanceIndex_ = 0;
  int32_t movementIndex_ = 0;
  bool raised_ = false;
};

// The command when it is a human move command, else null (also for null).
HumanCommandMove* AsHumanCommandMove(gamelib::AnimPhysCommand* command);
const HumanCommandMove* AsHumanCommandMove(const gamelib::AnimPhysCommand* command);
