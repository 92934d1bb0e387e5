#pragma once
// The action contexts a character's move requests carry: what each kind
// does when its move starts, passes a hook, steers its phase, completes
// (performed once, by the character) or is dropped. The character's own
// effect of a kind is its PerformContext; the keyed form is
// action_context_archive.cpp.

#include <cstdint>

#include "core/links/llink.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/activity_ui_action.h"
#include "entities/entity_activity.h"
#include "entities/inventory_location.h"
#include "exprscript/game_data_code.h"
#include "entities/weapons_state.h"
#include "modelanim/moves/action_context.h"
#include "modelanim/moves/action_map.h"
#include "objects/object_link.h"

class EntityAI;
class Object;
class Man;
class Object;

// The function codes: the kind of a context.
namespace context_function {
inline constexpr int32_t kPlay = 0;
inline constexpr int32_t kActivity = 1;
inline constexpr int32_t kReload = 2;
inline constexpr int32_t kThrow = 3;
inline constexpr int32_t kThrowStart = 4;
inline constexpr int32_t kThrowRelease = 5;
inline constexpr int32_t kThrowCancel = 6;
inline constexpr int32_t kBowWindUp = 7;
inline constexpr int32_t kBowRelease = 8;
inline constexpr int32_t kBowCancel = 9;
inline constexpr int32_t kMeleeStart = 10;
inline constexpr int32_t kMeleeHit = 11;
inline constexpr int32_t kUserAction = 12;
inline constexpr int32_t kTakeInHands = 13;
inline constexpr int32_t kVisualEffect = 16;
inline constexpr int32_t kCloseDoor = 17;
inline constexpr int32_t kAllowGetOut = 18;
inline constexpr int32_t kLockDoor = 19;
inline constexpr int32_t kUnlockDoor = 20;
}  // namespace context_function

// A link to the character that owns the request: locked once while held,
// read as the Man it was made from.
class ManLink {
 public:
  ManLink() = default;
  explicit ManLink(Man* man);
  Man* Get() const;
  ObjectLink& Link() { return link_; }

 private:
  ObjectLink link_;
};

// An activity told of its move (the event names the activity, null once
// it is gone) with a state. States: 0 the animation started, 1 the action was cancelled, 2 the
// action reached its effect point.
class ActivityEventAnimation : public ActivityEvent {
 public:
  ActivityEventAnimation() = default;
  ActivityEventAnimation(EntityActivity* owner, int32_t eventState) : state(eventState) { activity = owner; }
  LSError Serialize(ParamArchive& archive) override;
  // Sends the event to its activity, when it still exists.
  void Send() const;
  int32_t state = 0;
};

class ActionContextDefault : public ActionContextBase {
 public:
  LSError Serialize(ParamArchive& archive) override;
  int32_t param = 0;
  int32_t param2 = 0;
  RString param3;
};

class ActionContextAllowGetOut : public ActionContextBase {
 public:
  LSError Serialize(ParamArchive& archive) override;
};

class ActionContextCloseDoor : public ActionContextBase {
 public:
  LSError Serialize(ParamArchive& archive) override;
  int32_t doorIndex = -1;
  // The action to play once the door is closed.
  RString actionName;
};

class ActionContextCloseRange : public ActionContextBase {
 public:
  void OnAnimHook(int32_t hookType, const RString& hookParam) override;
  void OnStart() override;
  void OnPerform(Man& character) override;
  int32_t GetMoveId() const override { return moveId; }
  bool GetRequestFlag() const override { return requestFlag; }
  LSError Serialize(ParamArchive& archive) override;
  ManLink man;
  int32_t moveId = -1;
  bool started = false;
  bool requestFlag = false;
};

class ActionContextDrawBow : public ActionContextBase {
 public:
  void OnAnimHook(int32_t hookType, const RString& hookParam) override;
  void OnStart() override;
  void OnPerform(Man& character) override;
  int32_t GetMoveId() const override { return moveId; }
  LSError Serialize(ParamArchive& archive) override;
  ManLink man;
  bool started = false;
  WeaponModePtr weapon;
  int32_t moveId = -1;
};

// Locks or unlocks the door with the lockpick at once; the pick wears.
void LockUnlockWithLockpick(EntityAI& lockpick, Object* house, int32_t door, bool lock);

class ActionContextLockUnlockDoor : public ActionContextBase {
 public:
  void OnPerform(Man& character) override;
  LSError Serialize(ParamArchive& archive) override;
  ManLink man;
  ObjectLink house;
  int32_t door = 0;
};

class ActionContextReload : public ActionContextBase {
 public:
  ActionContextReload() = default;
  ActionContextReload(Man* character, float reloadTime, bool loadChamber, int32_t reloadLimit);
  void OnPerform(Man& character) override;
  float GetPhase(float currentPhase) override;
  LSError Serialize(ParamArchive& archive) override;
  WeaponModePtr weapon;
  ManLink man;
  float time = -1.0f;
  bool chamber = false;
  int32_t limit = -1;
  bool started = false;
  // Set by the weapon's reload progress; never saved.
  bool finished = false;
};

class ActionContextTakeInHands : public ActionContextBase {
 public:
  void OnStart() override;
  void OnPerform(Man& character) override;
  LSError Serialize(ParamArchive& archive) override;
  ObjectLink item;
  ManLink man;
  bool started = false;
  // The variant that empties the hands.
  bool putAway = false;
  // Where the hand item was when the request was made.
  InventoryLocation previousLocation;
};

class ActionContextThrow : public ActionContextBase {
 public:
  int32_t GetMoveId() const override { return moveId; }
  LSError Serialize(ParamArchive& archive) override;
  ObjectLink item;
  ManLink man;
  int32_t moveId = -1;
};

class ActionContextThrowItem : public ActionContextBase {
 public:
  void OnAnimHook(int32_t hookType, const RString& hookParam) override;
  void OnPerform(Man& character) override;
  int32_t GetMoveId() const override { return moveId; }
  LSError Serialize(ParamArchive& archive) override;
  ManLink man;
  int32_t moveId = -1;
  bool releaseRequested = false;
};

class ActionContextForceUnarmed : public ActionContextBase {
 public:
  void OnPerform(Man& character) override;
  LSError Serialize(ParamArchive& archive) override;
};

class ActionContextAnimation : public ActionContextBase {
 public:
  // The archive form: events without activity.
  ActionContextAnimation();
  ActionContextAnimation(EntityActivity* activity, int32_t contextFunction);
  void OnStart() override { animEvent.Send(); }
  void OnCancel() override { cancelEvent.Send(); }
  void OnPerform(Man&) override { getInEvent.Send(); }
  LSError Serialize(ParamArchive& archive) override;
  ActivityEventAnimation animEvent;
  ActivityEventAnimation getInEvent;
  ActivityEventAnimation cancelEvent;
};

class ActionContextUIAction : public ActionContextAnimation {
 public:
  ActionContextUIAction(EntityActivity* activity, int32_t contextFunction, int32_t userActionType, Man* character,
                        ActionMapEntry userActionMove);
  int32_t GetMoveId() const override { return moveId.move; }
  int32_t actionType = 0;
  ManLink man;
  ActionMapEntry moveId;
};

class PlayActionHandlerContext : public ActionContextBase {
 public:
  PlayActionHandlerContext() = default;
  explicit PlayActionHandlerContext(Man* character);
  PlayActionHandlerContext(Man* character, const GameDataCode& code);
  void OnAnimHook(int32_t hookType, const RString& hookParam) override;
  void OnPerform(Man& character) override;
  LSError Serialize(ParamArchive& archive) override;
  GameDataCode handler;
  ManLink man;

 protected:
  // The "handler" member alone, without the "type" key.
  LSError SerializeHandler(ParamArchive& archive);
};

class PlayActionContext : public PlayActionHandlerContext {
 public:
  using PlayActionHandlerContext::PlayActionHandlerContext;
  int32_t GetMoveId() const override { return moveId.move; }
  int32_t GetActionIndex() const override { return actionIndex; }
  // Saved as "playAction": the handler, the requested move by name, the
  // action and the character; a move the loaded configuration lacks is no
  // move.
  LSError Serialize(ParamArchive& archive) override;
  ActionMapEntry moveId;
  int32_t actionIndex = kNoActionIndex;

 private:
  // The saved move's name between the two passes of a load.
  RString loadedMove_;
};

// The building locks or unlocks the door (nothing without a building), and
// the lock pick wears by a tenth of its type's inverse armor.
void LockUnlockWithLockpick(EntityAI& lockpick, Object* house, int32_t door, bool lock);

// A handler source longer than this is not loaded from an archive.
inline constexpr size_t kMaxHandlerSource = 64 * 1024;
