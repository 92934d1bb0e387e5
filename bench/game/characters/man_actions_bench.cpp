// What the server asks for every user-action request a player sends about
// a character: Man::GetActions of a character whose moves play all 22
// gestures, with three pipe bombs within reach and a knowledge base that
// answers two sentences. Asked by the character itself (gestures, bombs,
// goggles) and by the local player standing beside it (the base's
// actions, healing, the conversation), beside the base's gathering alone
// (EntityAI::GetActions, what the check asked before) for the same asker.
// The figures to read are GetActionsOther / BaseOther and GetActionsOwn /
// BaseOwn.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <string>

#include "game/characters/actions/man_user_action_links.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_pipe_bombs.h"
#include "objects/object_network.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/person_fixtures.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace man_actions_bench {

constexpr const char* kGestures[] = {"Salute",        "Surrender", "SitDown",      "Taunt",     "Clap",
                                     "Point",         "ThumbsUp",  "FacePalm",     "Silence",   "CutThroat",
                                     "Suicide",       "Heart",     "MilitarySalute", "SitDownRelax", "SosGesture",
                                     "DanceVictory",  "Laying",    "Timeout",      "Dance",     "Kneel",
                                     "WashHands",     "Shave"};

// One class plays both roles: IsLocalPlayerPerson answers from a flag that starts false, and the
// scene raises it for the player only.
class BenchMan final : public Man {
 public:
  explicit BenchMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  bool IsLocalPlayerPerson() const override { return localPlayer; }
  bool localPlayer = false;
};

// Installed for as long as it lives. It takes every entity for a pipe bomb, so the scene can use
// plain EntityAI objects as bombs.
class BenchBombs final : public ManPipeBombs {
 public:
  BenchBombs() { InstallManPipeBombs(this); }
  ~BenchBombs() override { InstallManPipeBombs(nullptr); }
  bool IsPipeBomb(const Entity&) const override { return true; }
};

// Knowledge bases with two sentences to open with.
class BenchUnits final : public ManUserActionLinks {
 public:
  BenchUnits() {
    // A sentence is an array of four: three strings, then an empty array. The same sentence is
    // added twice, which gives the two openers.
    GameArrayType sentence;
    sentence.Add(GameValue("Hello"));
    sentence.Add(GameValue("greeting"));
    sentence.Add(GameValue("hi"));
    sentence.Add(GameValue(GameArrayType()));
    GameArrayType both;
    both.Add(GameValue(sentence));
    both.Add(GameValue(sentence));
    openers_ = GameValue(both);
    InstallManUserActionLinks(this);
  }
  ~BenchUnits() override { InstallManUserActionLinks(nullptr); }
  bool HasKnowledgeBase(const EntityAI&) const override { return true; }
  // Returns a reference to the member filled in the constructor, so no array is built inside the
  // timed calls.
  const GameValue& Openers(EntityAI&, EntityAI&) override { return openers_; }

 private:
  GameValue openers_;
};

class ActionsScene final : public man_type_test::ManTypeTest {
 public:
  ActionsScene() {
    std::string map = "class StandActions: NoActions { upDegree = 10; Default = \"Stand\";";
    std::string actions = "Stop = \"\"; Default = \"\"; Die = \"\";";
    for (const char* gesture : kGestures) {
      // For "Salute" this adds Salute = "SaluteMove" to the map and Salute = "" to the actions;
      // the loop below adds a class SaluteMove to the states. The three names must agree, or the
      // map would point at a move that does not exist.
      map += std::string(" ") + gesture + " = \"" + gesture + "Move\";";
      actions += std::string(" ") + gesture + " = \"\";";
    }
    map += " };";
    moveActionMaps = map;
    std::string states = "class Stand: Default { Actions = \"StandActions\"; };";
    for (const char* gesture : kGestures) {
      states += std::string(" class ") + gesture + "Move: Default { Actions = \"StandActions\"; };";
    }
    const std::string text = "class CfgVehicles {" + std::string(man_type_test::kManBase) + "class Plain: ManBase {};};" +
                             man_moves_test::ManMovesClassText(states, moveMembers, "TestMoves", actions, moveActionMaps);
    entities_test::ParseConfig(global_.Config(), text);
    // The config must be parsed before the bank reads it, and the type needs its moveType before
    // Make, which dereferences that pointer.
    bank_.SetConfig(&global_.Config());
    ManType& type = *static_cast<ManType*>(BoundType("Plain"));
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    man_ = Make(type, Vector3());
    player_ = Make(type, Vector3(1.5f, 0.0f, 0.0f));
    player_->localPlayer = true;
    man_->hasNVGoggles = true;
    bombType_ = Ref<EntityAIType>(new EntityAIType(ParamEntryPtr()));
    // The x positions lie on one line, 20, 150 and 290 m along the axis on which the player stands
    // at 1.5 m.
    for (const float x : {20.0f, 150.0f, 290.0f}) {
      Ref<EntityAI> bomb(new EntityAI(nullptr, bombType_.Get(), CreationRecord{}));
      Matrix4 at = kIdentityMatrix4;
      at.position = Vector3(x, 0.0f, 0.0f);
      bomb->Move(at);
      man_->pipeBombs.Add(bomb);
    }
  }
  ~ActionsScene() override {
    man_.Free();
    player_.Free();
  }
  void TestBody() override {}

  Ref<BenchMan> Make(ManType& type, const Vector3& position) {
    Ref<BenchMan> man(new BenchMan(type));
    // Starts the man in the Stand move, whose Actions entry names the map that holds the gestures.
    man->movesLayer.Reset(man->ManState().movesState, *type.moveType, MoveRequest(type.moveType->GetMoveId("Stand")));
    Matrix4 at = kIdentityMatrix4;
    at.position = position;
    man->Move(at);
    return man;
  }

  entities_test::InstalledServerNetwork server_;
  BenchBombs bombs_;
  BenchUnits units_;
  Ref<EntityAIType> bombType_;
  Ref<BenchMan> man_;
  Ref<BenchMan> player_;
};

// Built on the first call and never deleted, so all four benchmarks share one scene and its
// construction stays outside their timed loops.
ActionsScene& TheScene() {
  static ActionsScene* const scene = new ActionsScene();
  return *scene;
}

void GetActionsOwn(benchmark::State& state) {
  ActionsScene& scene = TheScene();
  int64_t offered = 0;
  const ActionCollector collect = [&offered](const UIAction&) { ++offered; };
  for (auto _ : state) scene.man_->GetActions(collect, scene.man_.Get());
  // Offers per call: 50 offers over 2 iterations would report 25. A change in this number means
  // the timed work itself has changed.
  state.counters["offers"] = static_cast<double>(offered) / static_cast<double>(state.iterations());
}

void GetActionsOther(benchmark::State& state) {
  ActionsScene& scene = TheScene();
  int64_t offered = 0;
  const ActionCollector collect = [&offered](const UIAction&) { ++offered; };
  for (auto _ : state) scene.man_->GetActions(collect, scene.player_.Get());
  state.counters["offers"] = static_cast<double>(offered) / static_cast<double>(state.iterations());
}

void BaseOther(benchmark::State& state) {
  ActionsScene& scene = TheScene();
  int64_t offered = 0;
  const ActionCollector collect = [&offered](const UIAction&) { ++offered; };
  // The qualified name turns off virtual dispatch, so the call runs the version found from Person
  // and not the one in Man.
  for (auto _ : state) scene.man_->Person::GetActions(collect, scene.player_.Get());
  state.counters["offers"] = static_cast<double>(offered) / static_cast<double>(state.iterations());
}

void BaseOwn(benchmark::State& state) {
  ActionsScene& scene = TheScene();
  int64_t offered = 0;
  const ActionCollector collect = [&offered](const UIAction&) { ++offered; };
  for (auto _ : state) scene.man_->Person::GetActions(collect, scene.man_.Get());
  state.counters["offers"] = static_cast<double>(offered) / static_cast<double>(state.iterations());
}

BENCHMARK(GetActionsOwn);
BENCHMARK(BaseOwn);
BENCHMARK(GetActionsOther);
BENCHMARK(BaseOther);

}  // namespace man_actions_bench
