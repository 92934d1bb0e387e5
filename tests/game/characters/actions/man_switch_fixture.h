/*
 * Builds a small configuration as text, parses it and puts a character of the resulting type into
 * "Stand" before each test. The constructor's order matters: the world is installed and the
 * configuration parsed before the type is bound, and the type has its moves before the character
 * is made from it. Tests then change the character's move and compare Playing(), what the primary
 * layer shows now, with Queued(), what it was last asked for.
 */
#pragma once
// A character standing in "Stand" whose actions have moves for switching,
// the hands ("Disarm"), the user actions ("TakeFlag", "PutDown", "Gear",
// "LadderOff") and a vehicle's get-in ("GetInCar"); and a context that
// counts how often it is performed.

#include <string>

#include "entities/entity_world.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/man/man.h"
#include "objects/object_network.h"
#include "tests/entities/entity_support.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace man_switch_test {

class CountedContext final : public ActionContextBase {
 public:
  // A count instead of a flag lets a test tell a context performed twice from one performed once.
  void OnPerform(Man&) override { ++performed; }
  LSError Serialize(ParamArchive&) override { return LSOK; }
  int32_t performed = 0;
};

class SwitchServer final : public ObjectNetwork {
 public:
  SwitchServer() { InstallObjectNetwork(this); }
  ~SwitchServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  // The machine starts as the server; a test can clear this to play a machine without authority.
  bool server = true;
};

class ManSwitchTest : public man_type_test::ManTypeTest {
 protected:
  ManSwitchTest() {
    InstallEntityWorld(&world_);
    // The entries come in threes: from, to and a number. "Stand" and "Other" lead to each other,
    // while "TakeFlagMove" can be entered but has no way back listed, so tests return with Stand()
    // instead of waiting for a transition.
    moveMembers = R"(transitionsSimple[] = {"Stand", "Other", 1, "Other", "Stand", 1, "Stand", "TakeFlagMove", 1,
                                            "Stand", "Stuck", 1, "Stand", "PutDownMove", 1, "Stand", "GearMove", 1,
                                            "Stand", "LadderOffMove", 1, "Stand", "DisarmMove", 1,
                                            "DisarmMove", "Stand", 1, "Stand", "GetInCarMove", 1,
                                            "DisarmMove", "Unarmed", 1, "Unarmed", "Stand", 1};)";
    // Action names and move names differ on purpose: Salute leads to "Other", so a test that asks
    // for the action Salute has to expect that move.
    moveActionMaps = R"(
      class StandActions: NoActions { upDegree = 12; Default = "Stand"; Stop = "Stand"; Die = "Dead";
                                      Salute = "Other"; TakeFlag = "TakeFlagMove"; CanNotMove = "Stuck";
                                      PutDown = "PutDownMove"; Gear = "GearMove"; LadderOff = "LadderOffMove";
                                      Disarm = "DisarmMove"; GetInCar = "GetInCarMove"; };
      class UnarmedActions: NoActions { upDegree = 12; Default = "Unarmed"; Stop = "Unarmed"; Die = "Dead"; };)";
    const std::string text =
        "class CfgVehicles {" + std::string(man_type_test::kManBase) + "class Plain: ManBase {};" +
        "class Box { scope = 2; simulation = \"inventoryitem\"; model = \"\"; autoQuickbar = 0; armor = 10; };" +
        "};" +
        man_moves_test::ManMovesClassText(
            R"(class Stand: Default { Actions = "StandActions"; };
               class Other: Default { Actions = "StandActions"; };
               class Dead: Default { Actions = "StandActions"; terminal = 1; };
               class TakeFlagMove: Default { Actions = "StandActions"; };
               class Stuck: Default { Actions = "StandActions"; };
               class PutDownMove: Default { Actions = "StandActions"; };
               class GearMove: Default { Actions = "StandActions"; };
               class LadderOffMove: Default { Actions = "StandActions"; };
               class DisarmMove: Default { Actions = "StandActions"; };
               class GetInCarMove: Default { Actions = "StandActions"; };
               class Unarmed: Default { Actions = "UnarmedActions"; };)",
            moveMembers, "TestMoves",
            R"(Stop = ""; Default = ""; Die = ""; Salute = ""; TakeFlag = ""; CanNotMove = ""; PutDown = "";
               Gear = ""; LadderOff = ""; Disarm = ""; GetInCar = "";)",
            moveActionMaps);
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
    ManType& type = *static_cast<ManType*>(BoundType("Plain"));
    // Must come before the character is created and before Stand(), since move names are looked up
    // through the type's moveType.
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    man_ = Ref<man_test::TestMan>(new man_test::TestMan(type));
    Stand();
  }
  ~ManSwitchTest() override {
    // Members are destroyed only after this body has run, so the character is freed by hand while
    // the world it was created in is still installed.
    man_.Free();
    InstallEntityWorld(nullptr);
  }

  // Looking moves up by name keeps the tests independent of the order in which the configuration
  // lists them.
  int32_t Id(const char* name) const { return man_->Type().moveType->GetMoveId(name); }
  MoveState& Moves() { return man_->ManState().movesState; }
  int32_t Playing() { return Moves().primary.move; }
  // The last move the primary layer was asked for.
  int32_t Queued() const { return man_->movesLayer.GetLastQueuedMove(); }
  // Resets the whole layer and not just the playing move: Queued() gives -1 afterwards, so cases
  // in a loop do not see each other's requests.
  void Stand() { man_->movesLayer.Reset(Moves(), *man_->Type().moveType, MoveRequest(Id("Stand"))); }

  entities_test::RecordingEntityWorld world_;
  SwitchServer server_;
  Ref<man_test::TestMan> man_;
};

}  // namespace man_switch_test
