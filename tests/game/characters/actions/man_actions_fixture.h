#pragma once
// A character standing in "Stand" with a few actions that have moves
// ("Salute", "ThrowGrenade", "ThrowStart" ...) and recorders for the steps
// the contexts and requests hand to later layers.

#include <string>
#include <vector>

#include "entities/entity_network.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/actions/context_weapon_steps.h"
#include "game/characters/actions/man_action_steps.h"
#include "objects/object_network.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace man_actions_test {

class RecordedManSteps final : public ManActionSteps {
 public:
  RecordedManSteps() : previous_(InstallManActionSteps(this)) {}
  ~RecordedManSteps() override { InstallManActionSteps(previous_); }
  void SetCloseRangeState(Man&, int32_t state) override { calls.push_back("closeRange " + std::to_string(state)); }
  void ReleaseThrownObject(Man&, EntityAI*) override { calls.push_back("release thrown"); }
  void ChangeHandItem(Man&, EntityAI&) override { calls.push_back("change hand item"); }
  void RecomputeAdjustments(Man&) override { calls.push_back("adjustments"); }
  void SpillBlood(Man&) override { calls.push_back("blood"); }
  void FireRequest(Man&, const WeaponModePtr&) override { calls.push_back("fire"); }
  void KeepWeaponRaised(Man&) override { calls.push_back("keep raised"); }
  void MeleeAttackHit(Man&) override { calls.push_back("melee hit"); }
  void TakeMeleeWeapon(Man&, EntityAI* item) override { calls.push_back(item != nullptr ? "melee item" : "melee hands"); }
  void SendPlayRequest(Man&, const RString& action, int32_t function, bool flag) override {
    // The flag is written as a digit: action "Salute", function 2 and a true flag give "send
    // Salute 2 1".
    calls.push_back("send " + std::string(action.CStr()) + " " + std::to_string(function) + " " + std::to_string(flag));
  }
  std::vector<std::string> calls;

 private:
  ManActionSteps* previous_;
};

class RecordedWeaponSteps final : public ContextWeaponSteps {
 public:
  RecordedWeaponSteps() : previous_(InstallContextWeaponSteps(this)) {}
  ~RecordedWeaponSteps() override { InstallContextWeaponSteps(previous_); }
  void ReloadMuzzle(Man&, const WeaponModePtr&, bool chamber, int32_t limit) override {
    // The chamber flag also comes out as a digit, so chamber true with limit 30 reads "reload 1
    // 30".
    calls.push_back("reload " + std::to_string(chamber) + " " + std::to_string(limit));
  }
  void StartReload(const WeaponModePtr&) override { calls.push_back("start reload"); }
  float ReloadPhase(Man&, const WeaponModePtr&, float phase, bool& finished, float, bool, int32_t) override {
    // The result is written on each call, so the caller's old value never survives. With finishAt
    // 0.5 a phase of 0.4 is unfinished and 0.5 is finished; the default of -1 means a reload never
    // finishes.
    finished = finishAt >= 0.0f && phase >= finishAt;
    return phase;
  }
  bool IsBow(const WeaponModePtr&) const override { return bow; }
  WeaponModePtr CurrentMode(const Man& character) const override { return current; }
  void SetDrawing(const WeaponModePtr&, bool drawing) override { calls.push_back(drawing ? "draw" : "undraw"); }
  void Fire(Man&, const WeaponModePtr&) override { calls.push_back("fire"); }
  std::vector<std::string> calls;
  float finishAt = -1.0f;
  bool bow = false;
  WeaponModePtr current;

 private:
  // The steps that were installed before this recorder; the destructor hands them back.
  ContextWeaponSteps* previous_;
};

// The process is the server unless a test says otherwise.
class ServerSwitch final : public ObjectNetwork {
 public:
  ServerSwitch() { InstallObjectNetwork(this); }
  // Leaves no network installed instead of restoring an earlier one, so two of these must not
  // overlap in one test.
  ~ServerSwitch() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

// Lock picks: one that plays "LockAction", one that works at once.
inline constexpr const char* kLockpicks = R"(
  class Pick { scope = 2; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; isLockpick = 1; armor = 10;
               lockpickAction = "LockAction"; };
  class QuickPick: Pick { lockpickAction = ""; };
  class Stick: Pick { isLockpick = 0; };
  class Bat: Stick { class Melee { action = "ClubSwing"; range = 1.5; }; };)";

class ManActionsTest : public man_type_test::ManTypeTest {
 protected:
  ManActionsTest() {
    // Each transition is a triple that begins with the two moves it joins. Only "SaluteMove" and
    // "Throw" have a way back to "Stand" here; the other moves are entered from "Stand" and list
    // no exit.
    moveMembers = R"(transitionsSimple[] = {"Stand", "SaluteMove", 1, "SaluteMove", "Stand", 1, "Stand", "Throw", 1,
                                            "Throw", "Stand", 1, "Stand", "ThrowBegin", 1, "Stand", "Lock", 1,
                                            "Stand", "Other", 1,
                                            "Stand", "BowUp", 1, "Stand", "BowShoot", 1, "Stand", "BowStop", 1,
                                            "Stand", "MeleeA", 1, "Stand", "MeleeB", 1, "Stand", "Club", 1};)";
    // Maps action names to move names. A test asks for the action "Salute" but checks the queue
    // with Id("SaluteMove"), so the two sets of names must not be mixed up.
    moveActionMaps = R"(
      class StandActions: NoActions { upDegree = 10; Default = "Stand"; Die = "Dead"; Salute = "SaluteMove";
                                      ThrowGrenade = "Throw"; ThrowStart = "ThrowBegin"; LockAction = "Lock";
                                      BowWindUp = "BowUp"; BowRelease = "BowShoot"; BowCancel = "BowStop";
                                      Punch1 = "MeleeA"; Punch2 = "MeleeB"; ClubSwing = "Club"; };)";
    // The vehicle classes and the moves class go into one text because both are looked up in the
    // same global configuration. An action added to the map above also needs its empty entry in
    // the action list below.
    const std::string text =
        "class CfgVehicles {" + std::string(man_type_test::kManBase) + "class Plain: ManBase {};" + kLockpicks + "};" +
        man_moves_test::ManMovesClassText(
            R"(class Stand: Default { Actions = "StandActions"; variantsAI[] = {"Other", 1}; allowMelee = 1; };
               class SaluteMove: Default { Actions = "StandActions"; };
               class Throw: Default { Actions = "StandActions"; };
               class ThrowBegin: Default { Actions = "StandActions"; };
               class Lock: Default { Actions = "StandActions"; };
               class Dead: Default { Actions = "StandActions"; terminal = 1; };
               class Other: Default { Actions = "StandActions"; equivalentTo = "Stand"; };
               class BowUp: Default { Actions = "StandActions"; };
               class BowShoot: Default { Actions = "StandActions"; };
               class BowStop: Default { Actions = "StandActions"; };
               class MeleeA: Default { Actions = "StandActions"; };
               class MeleeB: Default { Actions = "StandActions"; };
               class Club: Default { Actions = "StandActions"; };)",
            moveMembers, "TestMoves",
            R"(Stop = ""; Default = ""; Die = ""; Salute = ""; ThrowGrenade = ""; ThrowStart = ""; LockAction = "";
               BowWindUp = ""; BowRelease = ""; BowCancel = ""; Punch1 = ""; Punch2 = ""; ClubSwing = "";)",
            moveActionMaps);
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
    ManType& type = *static_cast<ManType*>(BoundType("Plain"));
    // The moves are attached by hand and must be in place before Stand() and Id(), which both go
    // through the type's moveType.
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    man_ = Ref<man_test::TestMan>(new man_test::TestMan(type));
    Stand();
  }
  // Frees the character while the server switch and the base fixture's configuration and banks
  // still exist.
  ~ManActionsTest() override { man_.Free(); }

  // Takes the name of a move, not of an action.
  int32_t Id(const char* name) const { return man_->Type().moveType->GetMoveId(name); }
  MoveState& Moves() { return man_->ManState().movesState; }
  // The character stands still in "Stand" with nothing queued.
  void Stand() {
    // Resetting the layer drops whatever earlier steps queued, so a test can call this between
    // cases to start from an empty path.
    man_->movesLayer.Reset(Moves(), *man_->Type().moveType, MoveRequest(Id("Stand")));
  }
  bool Queued(int32_t function) const { return man_->IsActionInProgress(function, false); }

  // Declared before the character and therefore installed by the time the constructor body creates
  // it.
  ServerSwitch server_;
  Ref<man_test::TestMan> man_;
};

}  // namespace man_actions_test
