#pragma once
// The reusable commands of human characters on the animation graph:
// locomotion and stance, upper-body and full-body actions with their
// phases read back from the graph's tags, the head's look direction, and
// weapon raise and aim. Each binds its graph names once, in a fixed
// order, stopping at the first the graph lacks; an unbound name is
// afterwards never written.

#include <cstdint>
#include <string_view>

#include "game/characters/animphys/anim_phys_agent.h"
#include "game/characters/animphys/anim_phys_command.h"

namespace gamelib {

inline constexpr uint8_t kAnimPhysCommandMove = 1;
inline constexpr uint8_t kAnimPhysCommandLookAt = 10;
inline constexpr uint8_t kAnimPhysCommandAction = 20;

// Names of the command types by number; empty for the types without one.
std::string_view AnimPhysCommandTypeName(uint8_t type);

class AnimPhysCommandHumanMove : public AnimPhysCommand {
 public:
  explicit AnimPhysCommandHumanMove(AnimPhysAgent* agent);

  uint8_t GetCommandType() const override { return kAnimPhysCommandMove; }
  bool IsCommandType(uint8_t type) const override { return type == kAnimPhysCommandMove; }
  bool IsCommandKindOf(uint8_t type) const override { return type == kAnimPhysCommandMove; }
  void OnActivate(AnimPhysCommand* previous) override;
  bool PreAnimUpdate(const AnimPhysPreAnimInfo&) override { return true; }
  void PrePhysUpdate(const AnimPhysPrePhysContext&) override {}
  bool PostPhysUpdate(AnimPhysPostPhysContext&) override { return true; }

  // Radians; at a speed of 0 or below the direction is kept.
  void SetSpeedAndDirection(float speed, float direction);
  // 0 to 5; 3 to 5 are the raised forms of 0 to 2.
  void SetStance(int32_t stance);
  void Roll(uint8_t direction);
  int32_t GetStance() const { return agent_->GetIntVariable(stance_); }
  void SetStanceValue(int32_t value) { agent_->SetIntVariable(stance_, value); }

 protected:
  int32_t tagErected_;
  int32_t tagCrouch_;
  int32_t tagProne_;
  uint16_t stance_ = kAnimPhysNoVariable;
  uint16_t movementSpeed_ = kAnimPhysNoVariable;
  uint16_t movementDirection_ = kAnimPhysNoVariable;
  uint16_t movementAngleX_ = kAnimPhysNoVariable;
  uint16_t raised_ = kAnimPhysNoVariable;
  int32_t commandRoll_ = kAnimPhysNoCommand;
};

class AnimPhysCommandHumanAction : public AnimPhysCommand {
 public:
  AnimPhysCommandHumanAction(AnimPhysAgent* agent, bool fullBody);

  uint8_t GetCommandType() const override { return kAnimPhysCommandAction; }
  bool IsCommandType(uint8_t type) const override { return type == kAnimPhysCommandAction; }
  bool IsCommandKindOf(uint8_t type) const override { return type == kAnimPhysCommandAction; }
  void OnActivate(AnimPhysCommand*) override {}
  bool PreAnimUpdate(const AnimPhysPreAnimInfo&) override { return true; }
  void PrePhysUpdate(const AnimPhysPrePhysContext& context) override;
  bool PostPhysUpdate(AnimPhysPostPhysContext&) override { return (flags_ & kAnimPhysCommandFinished) == 0; }

  void Start(int32_t argument);
  void InternalAction(int32_t argument);
  int32_t GetStance() const { return agent_->GetIntVariable(stance_); }
  void SetStanceValue(int32_t value) { agent_->SetIntVariable(stance_, value); }
  // 0 without the main tag; 1 in, 2 loop, 3 end, 4 second end, 5 second
  // loop, 6 action, 7 none of them.
  int32_t Phase() const { return phase_; }
  bool IsFullBody() const { return fullBody_; }
  bool IsFinished() const { return (flags_ & kAnimPhysCommandFinished) != 0; }

 protected:
  int32_t tagErected_;
  int32_t tagCrouch_;
  int32_t tagProne_;
  int32_t tagActions_;
  int32_t tagFullBodyActions_;
  int32_t tagActionsIn_;
  int32_t tagActionsLoop_;
  int32_t tagActionsLoop2_;
  int32_t tagActionsAction_;
  int32_t tagActionsEnd_;
  int32_t tagActionsEnd2_;
  uint16_t stance_ = kAnimPhysNoVariable;
  int32_t commandAction_ = kAnimPhysNoCommand;
  int32_t commandFullBodyAction_ = kAnimPhysNoCommand;
  int32_t commandInternalAction_ = kAnimPhysNoCommand;
  bool fullBody_;
  int32_t phase_ = 0;
};

class AnimPhysCommandHumanLookAt : public AnimPhysCommand {
 public:
  explicit AnimPhysCommandHumanLookAt(AnimPhysAgent* agent);

  uint8_t GetCommandType() const override { return kAnimPhysCommandLookAt; }
  bool IsCommandType(uint8_t type) const override { return type == kAnimPhysCommandLookAt; }
  bool IsCommandKindOf(uint8_t type) const override { return type == kAnimPhysCommandLookAt; }
  void OnActivate(AnimPhysCommand*) override {}
  bool PreAnimUpdate(const AnimPhysPreAnimInfo&) override { return true; }
  void PrePhysUpdate(const AnimPhysPrePhysContext&) override {}
  bool PostPhysUpdate(AnimPhysPostPhysContext&) override { return true; }

  void SetLookAt(bool enabled, float lookY, float lookX);
  bool LookEnabled() const { return lookEnabled_; }

 protected:
  uint16_t lookDirY_ = kAnimPhysNoVariable;
  uint16_t lookDirX_ = kAnimPhysNoVariable;
  int32_t commandLook_ = kAnimPhysNoCommand;
  bool lookEnabled_ = false;
};

class AnimPhysCommandHumanWeapons : public AnimPhysCommand {
 public:
  explicit AnimPhysCommandHumanWeapons(AnimPhysAgent* agent);

  void OnActivate(AnimPhysCommand*) override {}
  bool PreAnimUpdate(const AnimPhysPreAnimInfo&) override { return true; }
  void PrePhysUpdate(const AnimPhysPrePhysContext&) override {}
  bool PostPhysUpdate(AnimPhysPostPhysContext&) override { return true; }

  void SetAim(float aimY, float aimX);

 protected:
  uint16_t raised_ = kAnimPhysNoVariable;
  uint16_t aimY_ = kAnimPhysNoVariable;
  uint16_t aimX_ = kAnimPhysNoVariable;
};

}  // namespace gamelib
