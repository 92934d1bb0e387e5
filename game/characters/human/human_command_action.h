#pragma once
// The actions a script starts on a human character: an upper-body action
// beside the main command (a modifier), and a full-body action as the main
// command, which first takes a stance the action may play in. Each has a
// callback, the script's partner: it hears the action's animation events
// and its finish (once, on the command's end at the latest), and may
// cancel it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/ref_count.h"
#include "game/characters/animphys/anim_phys_human_commands.h"
#include "game/characters/human/human_commands.h"

class HumanCommandAction;
class HumanInputController;

inline constexpr uint8_t kHumanCommandActionFullBody = 20;
inline constexpr uint8_t kHumanCommandAction = 21;

// The script side of an action. The script host derives its own, which
// calls the script class's methods; this one calls nothing.
class HumanCommandActionCallback : public RefCount {
 public:
  static constexpr int32_t kEventSlots = 8;
  static constexpr int32_t kNoMethod = -1;
  enum class Registration { kRegistered, kNoHandler, kNoEvent, kFull };

  ~HumanCommandActionCallback() override;

  // The script's methods the command calls.
  virtual void OnFinish(bool canceled) {}
  virtual void OnAnimationEvent(int32_t userValue) {}
  // The script's "CancelCondition" (method index given): nonzero cancels.
  virtual bool CallCancelCondition(int32_t method) { return false; }
  // The index of a method of the callback's script class; kNoMethod
  // without one.
  virtual int32_t FindMethod(const char* name) const { return kNoMethod; }

  // The character and the command it belongs to; the command unlinks
  // itself when it goes.
  void Link(HumanTemp& character, HumanCommandAction& command);
  void Unlink();
  HumanTemp* Character() const { return character_; }
  HumanCommandAction* Command() const { return command_; }

  // Sends the graph's internal command -2 and marks the command canceled.
  void Cancel();
  void InternalCommand(int32_t id);
  // True looks the script's "CancelCondition" up (a class without one
  // keeps the default), false goes back to the default.
  void EnableCancelCondition(bool enable);
  bool DefaultCancelCondition() const;
  bool CancelConditionHolds();
  // The action's phase; 0 when not linked.
  int32_t GetState() const;

  // The event of the animation system by name, with the value handed to
  // "OnAnimationEvent"; a missing handler, an unknown event (both said)
  // and a ninth registration register nothing.
  Registration RegisterAnimationEvent(const char* eventName, int32_t userValue);
  // Hands every registered event of the step to "OnAnimationEvent".
  void DispatchEvents(const zrn::AnimFiredEvent* events, uint32_t count);
  int32_t EventCount() const { return eventCount_; }

 private:
  struct EventSlot {
    int32_t eventId = -1;
    int32_t userValue = 0;
  };
  std::array<EventSlot, kEventSlots> events_{};
  HumanTemp* character_ = nullptr;
  HumanCommandAction* command_ = nullptr;
  int32_t eventCount_ = 0;
  int32_t cancelCondition_ = kNoMethod;
  int32_t eventHandler_ = kNoMethod;
};

// The upper-body action that runs beside the main command.
class HumanCommandAction : public HumanCommand, public gamelib::AnimPhysCommandHumanAction {
 public:
  static constexpr uint32_t kCanceled = 0x100;
  static constexpr uint32_t kFinishReported = 0x200;

  // Null without an agent. The agent deletes it when it leaves its list.
  static std::unique_ptr<HumanCommandAction> Create(HumanTemp& owner, Ref<HumanCommandActionCallback> callback);
  ~HumanCommandAction() override;

  uint8_t GetCommandType() const override { return kHumanCommandAction; }
  bool IsCommandType(uint8_t type) const override { return type == kHumanCommandAction; }
  bool IsCommandKindOf(uint8_t type) const override {
    return type == kHumanCommandAction || type == kHumanCommandActionFullBody;
  }
  void PrePhysUpdate(const gamelib::AnimPhysPrePhysContext& context) override;
  // False once the action finished or its callback's condition cancels it.
  bool PostPhysUpdate(gamelib::AnimPhysPostPhysContext& context) override;

  virtual bool DefaultCancelCondition() const;
  void Cancel();
  bool IsCanceled() const { return (flags_ & kCanceled) != 0; }
  // "OnFinish" once, with whether the action was canceled.
  void ReportFinish();
  HumanCommandActionCallback* Callback() const { return callback_.Get(); }

 protected:
  HumanCommandAction(HumanTemp& owner, Ref<HumanCommandActionCallback> callback, bool fullBody);
  const HumanInputController* Controller() const { return controller_; }

 private:
  const HumanInputController* controller_;
  Ref<HumanCommandActionCallback> callback_;
};

// A main command that plays one full-body action, after taking a stance
// the action allows.
class HumanCommandActionFullBody final : public HumanCommandAction {
 public:
  static constexpr int32_t kNone = -1;

  static std::unique_ptr<HumanCommandActionFullBody> Create(HumanTemp& owner,
                                                            Ref<HumanCommandActionCallback> callback);

  uint8_t GetCommandType() const override { return kHumanCommandActionFullBody; }
  bool IsCommandType(uint8_t type) const override { return type == kHumanCommandActionFullBody; }
  // While a stance is pending nothing but waiting; then the player may
  // change between the stances the action allows.
  bool PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo& info) override;
  void PrePhysUpdate(const gamelib::AnimPhysPrePhysContext& context) override;
  bool PostPhysUpdate(gamelib::AnimPhysPostPhysContext& context) override;
  bool DefaultCancelCondition() const override;

  // Bits 0 erect, 1 crouched, 2 prone: where the action may play.
  void StartAction(int32_t actionId, uint32_t stanceMask);
  int32_t PendingStance() const { return pendingStance_; }
  int32_t PendingAction() const { return pendingAction_; }
  uint32_t StanceMask() const { return stanceMask_; }

 private:
  HumanCommandActionFullBody(HumanTemp& owner, Ref<HumanCommandActionCallback> callback)
      : HumanCommandAction(owner, std::move(callback), true) {}
  int32_t TaggedStance(const gamelib::AnimPhysPrePhysContext& context) const;

  int32_t pendingStance_ = kNone;
  int32_t pendingAction_ = kNone;
  uint32_t stanceMask_ = 0;
};

// The command when it is one of the two action commands, else null.
HumanCommandAction* AsHumanCommandAction(gamelib::AnimPhysCommand* command);
