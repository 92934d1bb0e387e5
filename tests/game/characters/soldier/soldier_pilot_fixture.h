#pragma once
// A soldier of a type with maxSpeed 18 (5 m/s) standing in a move whose
// action map has limitFast 5, every control action naming a move of its
// own ("M" + the action's name), and a lying move of the same kind; and a
// player's input received the way the server receives it: records encoded
// and decoded as message 10 bodies into a `NetworkInputRemote`.

#include <cctype>
#include <map>
#include <string>

#include "game/characters/input_actions.h"
#include "game/characters/soldier/soldier.h"
#include "game/characters/soldier/soldier_input.h"
#include "network/manager/network_input.h"
#include "objects/object_network.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace soldier_pilot_test {

inline constexpr const char* kControlActions[] = {
    "Stop",        "StopRaised",   "WalkF",        "WalkB",         "WalkL",       "WalkR",     "WalkLF",
    "WalkRaisedF", "SlowF",        "SlowB",        "SlowL",         "SlowR",       "SlowLF",    "SlowRF",
    "SlowRaisedF", "FastF",        "FastLF",       "FastRaisedF",   "Lying",       "PlayerStand",
    "PlayerCrouch", "PlayerProne", "CanNotMove",   "Up",            "Down",        "EvasiveLeft",
    "EvasiveRight", "StartSwim",   "StopSwim",     "ThrowStart",    "GetOver",     "EvasiveForward",
    "EvasiveBack"};

// The process serves unless a test says otherwise.
class PilotServerSwitch final : public ObjectNetwork {
 public:
  PilotServerSwitch() { InstallObjectNetwork(this); }
  ~PilotServerSwitch() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// One step of a player's input, as the client records it.
struct InputStep {
  std::map<int32_t, float> analog;
  std::map<int32_t, float> axes;
  std::vector<int32_t> pressed;
  std::vector<int32_t> released;
};

// The server's copy of a player's input after receiving one step.
class ReceivedInput {
 public:
  // Each step is the player's whole input: what it leaves out is released.
  void Receive(const InputStep& step) {
    remote.Reset();
    InputBatch batch;
    batch.step = 1;
    InputRecord record;
    record.time = 0;
    for (const auto& [action, value] : step.analog) record.analog[action] = value;
    for (const auto& [action, value] : step.axes) record.quantized[action] = value;
    for (const int32_t action : step.pressed) record.keyed[{action, SoldierInput::kPressedVariant}] = 1;
    for (const int32_t action : step.released) record.keyed[{action, SoldierInput::kReleasedVariant}] = 1;
    batch.records.push_back(record);
    size_t cut = 0;
    remote.Receive(DecodeInputBatch(EncodeInputBatch(batch), 60, cut));
    if (remote.NextInput()) remote.StepInput(-1);
  }
  NetworkInputRemote remote;
};

class SoldierPilotTest : public man_type_test::ManTypeTest {
 protected:
  SoldierPilotTest() {
    std::string actions = "Default = \"\"; Die = \"\";";
    std::string standMap;
    std::string proneMap;
    std::string moves;
    for (const char* action : kControlActions) {
      actions += std::string(action) + " = \"\";";
      standMap += std::string(action) + " = \"M" + action + "\";";
      proneMap += std::string(action) + " = \"P" + action + "\";";
      moves += std::string("class M") + action + ": Default { Actions = \"StandActions\"; };";
      moves += std::string("class P") + action + ": Default { Actions = \"ProneActions\"; };";
    }
    const std::string maps =
        "class StandActions: NoActions { upDegree = 10; limitFast = 5; Default = \"Stand\"; Die = \"Stand\"; " +
        standMap + " };" +
        "class ProneActions: NoActions { upDegree = 4; limitFast = 5; Default = \"Prone\"; Die = \"Prone\"; " +
        proneMap + " };";
    const std::string text =
        "class CfgVehicles {" + std::string(man_type_test::kManBase) + "class Runner: ManBase { maxSpeed = 18; };};" +
        man_moves_test::ManMovesClassText("class Stand: Default { Actions = \"StandActions\"; };"
                                          "class Prone: Default { Actions = \"ProneActions\"; };" + moves,
                                          "transitionsSimple[] = {\"Stand\", \"MSlowF\", 1};", "TestMoves",
                                          actions, maps);
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
    type_ = static_cast<ManType*>(BoundType("Runner"));
    type_->moveType = TheMovesTypeManBank().Get("TestMoves");
  }

  Ref<Soldier> MakeSoldier(const char* move = "Stand") {
    Ref<Soldier> soldier(static_cast<Soldier*>(CreateSoldier(*type_, true, CreationRecord{})));
    soldier->movesLayer.Reset(soldier->ManState().movesState, *type_->moveType, MoveRequest(Id(move)));
    return soldier;
  }
  int32_t Id(const std::string& move) const { return type_->moveType->GetMoveId(move.c_str()); }
  // Move names are kept without case.
  std::string MoveName(int32_t move) const {
    std::string name = move < 0 ? "none" : type_->moveType->GetMoveName(move);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  }
  static std::string Lower(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  }

  // One control step of the soldier from the received input.
  void Step(Soldier& soldier, const InputStep& step, float deltaT = 0.1f) {
    input_.Receive(step);
    const SoldierInput reader(input_.remote, 3);
    soldier.InputPilot(reader, deltaT, 0);
  }

  PilotServerSwitch server_;
  ManType* type_ = nullptr;
  ReceivedInput input_;
};

}  // namespace soldier_pilot_test
