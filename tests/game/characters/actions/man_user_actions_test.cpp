// The user actions of a character: what it offers whoever asks (its own
// gestures, bombs and goggles; the base's actions and a hidden corpse to
// others; a conversation to the local player), the menu parameters, and
// what performing one does, only for an actor whose unit can act.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animation/compiled/anim_system.h"
#include "entities/entity_user_actions.h"
#include "entities/ui_action_types.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_state.h"
#include "game/characters/actions/man_user_action_links.h"
#include "game/characters/man/character_anim_system.h"
#include "game/characters/man/man_pipe_bombs.h"
#include "resources/counted_ref.h"
#include "tests/entities/entity_support.h"
#include "tests/game/characters/actions/man_actions_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/anim_builder/anim_builder.h"

namespace man_user_actions_test {
namespace {

using T = UIActionType;
using Types = std::vector<int32_t>;

// A character that can be seated, made the local player's and asked for
// its knowledge base's state from outside.
class ActingMan final : public Man {
 public:
  explicit ActingMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  bool UnitInVehicle() const override { return seated; }
  bool IsLocalPlayerPerson() const override { return localPlayer; }
  // Crew notices are logged in call order; the two flags print as digits, so OnLeaveVehicle(true,
  // false) shows up as "left 10".
  void NotifyVehicleCrewEntered() override { crew.push_back("entered"); }
  void NotifyVehicleCrewLeft(bool first, bool second) override {
    crew.push_back("left " + std::to_string(first) + std::to_string(second));
  }
  bool seated = false;
  bool localPlayer = false;
  std::vector<std::string> crew;
};

// Stands in for the game's pipe bomb handler: it is installed for as long as it lives and tells
// bombs from other objects by one type pointer.
class KnownBombs final : public ManPipeBombs {
 public:
  KnownBombs() { InstallManPipeBombs(this); }
  // Leaves no handler installed, rather than putting a former one back, so two of these must not
  // overlap in one test.
  ~KnownBombs() override { InstallManPipeBombs(nullptr); }
  // Identity of the type pointer decides, not its contents. The fixture therefore has to set the
  // type before any bomb is looked for; an entity that is no EntityAI fails the cast and is no
  // bomb.
  bool IsPipeBomb(const Entity& entity) const override {
    const auto* const ai = dynamic_cast<const EntityAI*>(&entity);
    return ai != nullptr && ai->GetAIType() == type;
  }
  // One answer for every bomb. While it is null nobody counts as the one who placed them, which
  // the test of HasPlacedPipeBombs relies on.
  const Object* PlacedBy(const Entity&) const override { return placer; }
  void Trigger(Entity& bomb) override { triggered.push_back(&bomb); }
  const EntityAIType* type = nullptr;
  const Object* placer = nullptr;
  std::vector<const Entity*> triggered;
};

// Knowledge bases that answer what a test sets, counting the
// conversations opened and closed.
class TalkingUnits final : public ManUserActionLinks, public TellRecordsLink {
 public:
  // Both links are global, so each install keeps what was there before and the destructor puts it
  // back. The two saved pointers are declared last, which means the answers and records below are
  // already constructed when this object becomes reachable.
  TalkingUnits() : previousLinks_(InstallManUserActionLinks(this)), previousRecords_(InstallTellRecordsLink(this)) {}
  ~TalkingUnits() override {
    InstallManUserActionLinks(previousLinks_);
    InstallTellRecordsLink(previousRecords_);
  }
  bool HasKnowledgeBase(const EntityAI&) const override { return true; }
  // The busy person always speaks in one conversation; everybody else gets the shared count. This
  // lets a test occupy just the asker.
  int32_t SpeakingCount(const EntityAI& person) const override { return &person == busy ? 1 : speaking; }
  int32_t ListeningCount(const EntityAI&) const override { return listening; }
  void OpenConversation(EntityAI&, EntityAI&) override { ++opened; }
  void CloseConversation(EntityAI&, EntityAI&) override { ++closed; }
  // Hands out a reference to the member, so a test changes the answer by assigning openers between
  // queries. The counter proves later that a refused asker never got this far.
  const GameValue& Openers(EntityAI&, EntityAI&) override {
    ++asked;
    return openers;
  }
  // GetText gives a string in its quoted form, which is why the expected reactions read "\"x\""
  // and not "x".
  void React(EntityAI&, TellMessageRecord&, const GameValue& argument) override { reactions.push_back(argument.GetText().CStr()); }
  void SendMessage(EntityAI& from, EntityAI& to, const TellMessageRecord& message) override {
    sent.push_back({&from, &to, &message});
  }
  // Logs the pair as "topic:sentence" and returns a new, empty record, so an offer can carry a
  // message without any real knowledge base.
  Ref<TellMessageRecord> MakeMessageInfo(const EntityAI&, const RString& topic,
                                         const RString& sentence) override {
    topics.push_back(std::string(topic.CStr()) + ":" + sentence.CStr());
    return Ref<TellMessageRecord>(new TellMessageRecord);
  }
  Ref<TellActionRecord> MakeTellAction(int32_t, Object*, RString, Ref<TellMessageRecord>) override { return {}; }

  // Plain pointers, compared by identity only; the test has to keep the people and the message
  // alive until it has checked them.
  struct Sent {
    const EntityAI* from;
    const EntityAI* to;
    const TellMessageRecord* message;
  };
  GameValue openers;
  const EntityAI* busy = nullptr;
  int32_t speaking = 0;
  int32_t listening = 0;
  int opened = 0;
  int closed = 0;
  int asked = 0;
  std::vector<std::string> reactions;
  std::vector<std::string> topics;
  std::vector<Sent> sent;

 private:
  ManUserActionLinks* previousLinks_;
  TellRecordsLink* previousRecords_;
};

// Nested calls build the sentence arrays. Array({}) is an empty array, which is not the same as
// GameValue(): as openers the first offers nothing, the second still offers a talk.
GameValue Array(std::initializer_list<GameValue> items) {
  GameArrayType array;
  for (const GameValue& item : items) array.Add(item);
  return GameValue(array);
}

// A moves type with "Salute" and "StrokeFist" on the primary layer,
// "Surrender" on the gesture layer, "FireNotPossible", and a move that
// allows no gestures.
class ManUserActionsTest : public man_type_test::ManTypeTest {
 protected:
  ManUserActionsTest() {
    // Each triple is from, to and a cost. "Rigid" has a way to "SaluteMove" on purpose: when a
    // salute is refused there, the reason is the move's canUseGestures = 0 and not a missing
    // transition.
    moveMembers = R"(transitionsSimple[] = {"Stand", "SaluteMove", 1, "Stand", "FistMove", 1, "Stand", "NoFire", 1,
                                            "SaluteMove", "Stand", 1, "Rigid", "SaluteMove", 1};)";
    // A plain string names a move on the primary layer, while the two-item form of Surrender names
    // the gesture layer as well. Salute is thus the one gesture this map lets a character offer.
    moveActionMaps = R"(
      class StandActions: NoActions { upDegree = 10; Default = "Stand"; Salute = "SaluteMove";
                                      Surrender[] = {"Wave", "Gesture"}; StrokeFist = "FistMove";
                                      FireNotPossible = "NoFire"; };)";
    const std::string text =
        "class CfgVehicles {" + std::string(man_type_test::kManBase) +
        "class Plain: ManBase {}; class Squeamish: ManBase { canHideBodies = 0; };};" +
        man_moves_test::ManMovesClassText(
            R"(class Stand: Default { Actions = "StandActions"; };
               class SaluteMove: Default { Actions = "StandActions"; };
               class FistMove: Default { Actions = "StandActions"; };
               class NoFire: Default { Actions = "StandActions"; };
               class Rigid: Default { Actions = "StandActions"; canUseGestures = 0; };)",
            moveMembers, "TestMoves",
            R"(Stop = ""; Default = ""; Die = ""; Salute = ""; Surrender = ""; StrokeFist = ""; FireNotPossible = "";)",
            moveActionMaps);
    // The order matters: the text is parsed, then the bank is pointed at the config, and only then
    // are the types looked up by name.
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
    plain_ = static_cast<ManType*>(BoundType("Plain"));
    squeamish_ = static_cast<ManType*>(BoundType("Squeamish"));
    // Both types share one moves type, and it must be set before Make, which dereferences it to
    // put a new character into "Stand".
    for (ManType* type : {plain_, squeamish_}) type->moveType = TheMovesTypeManBank().Get("TestMoves");
    // The two stand 2 m apart, near enough for the healing actions and for the 3 m radius of
    // hiding a body.
    man_ = Make(*plain_, Vector3(0, 0, 0));
    other_ = Make(*plain_, Vector3(2, 0, 0));
    bombType_ = Ref<EntityAIType>(new EntityAIType(ParamEntryPtr()));
    // Without this the handler would recognise none of the bombs that BombAt creates.
    bombs_.type = bombType_.Get();
  }
  ~ManUserActionsTest() override {
    man_.Free();
    other_.Free();
  }

  // Starts the character in "Stand" with nothing queued, so that a later Heading other than -1
  // comes from the action under test, and then places it.
  Ref<ActingMan> Make(ManType& type, const Vector3& at) {
    Ref<ActingMan> man(new ActingMan(type));
    man->movesLayer.Reset(man->ManState().movesState, *type.moveType, MoveRequest(type.moveType->GetMoveId("Stand")));
    Matrix4 frame = kIdentityMatrix4;
    frame.position = at;
    man->Move(frame);
    return man;
  }
  // Looked up through the plain type, but valid for the squeamish one too, since they share the
  // moves type.
  int32_t Id(const char* name) const { return plain_->moveType->GetMoveId(name); }
  // The move the character was last told to go to, or -1 while none has been queued since the
  // reset.
  static int32_t Heading(const ::Man& man) { return man.movesLayer.GetLastQueuedMove(); }

  // Gathers the offers in the order they are made. The tests compare whole lists, so a change of
  // that order fails them just as a missing action does.
  static std::vector<UIAction> Offers(::Man& target, EntityAI* asker) {
    std::vector<UIAction> offers;
    target.GetActions([&](UIAction entry) { offers.push_back(std::move(entry)); }, asker);
    return offers;
  }
  static Types OfferedTypes(::Man& target, EntityAI* asker) {
    Types types;
    for (const UIAction& entry : Offers(target, asker)) types.push_back(entry.action->Type());
    return types;
  }
  // Adds the bomb to man_'s own list. As man_ stands at the origin, the absolute value of x is the
  // distance to it: -20 means 20 m.
  Ref<EntityAI> BombAt(float x) {
    Ref<EntityAI> bomb(new EntityAI(nullptr, bombType_.Get(), CreationRecord{}));
    Matrix4 at = kIdentityMatrix4;
    at.position = Vector3(x, 0, 0);
    bomb->Move(at);
    man_->pipeBombs.Add(bomb);
    return bomb;
  }
  // The target named in the action and the object performing it are the same here; only the actor
  // varies.
  static void Perform(::Man& target, T type, EntityAI* actor) {
    target.PerformAction(ActionBasic(ToNumber(type), &target), actor);
  }

  man_actions_test::ServerSwitch server_;
  KnownBombs bombs_;
  Ref<EntityAIType> bombType_;
  ManType* plain_ = nullptr;
  ManType* squeamish_ = nullptr;
  Ref<ActingMan> man_;
  Ref<ActingMan> other_;
};

TEST_F(ManUserActionsTest, WhatACharacterOffersDependsOnWhoAsksAndHowItIs) {
  ASSERT_NE(man_, nullptr);
  // Gives the base class something to offer, so that the cases can tell whether the base was asked
  // at all.
  ASSERT_GE(man_->AddUserAction("Search", "", GameValue(), 1.0f, false, false, -1, ""), 0);
  const Ref<ActingMan> squeamish = Make(*squeamish_, Vector3(1, 0, 0));
  BombAt(10.0f);
  man_->hasNVGoggles = true;
  const int32_t user = action_type::kUser;
  const int32_t heal = action_type::kHealSoldier;
  const int32_t aid = man_healing_action::kFirstAid;
  const int32_t hide = ToNumber(T::HideBody);
  const int32_t salute = ToNumber(T::Salute);
  const int32_t touchOff = ToNumber(T::TouchOff);
  struct Case {
    const char* what;
    std::function<void()> set;
    EntityAI* asker;
    Types expected;
  };
  ActingMan& self = *man_;
  // The character itself never sees the "Search" entry, while others see it even on a corpse. Only
  // a corpse already being hidden withholds it from them.
  const Case cases[] = {
      {"nobody asks: the base's alone", [] {}, nullptr, {user}},
      {"another asks: the base's and healing", [] {}, other_.Get(), {user, heal, aid}},
      {"its own, on foot: gestures, bombs, goggles", [] {}, man_.Get(), {salute, touchOff, ToNumber(T::NVGoggles)}},
      {"its own with the goggles on", [&] { self.nvg = true; }, man_.Get(), {salute, touchOff, ToNumber(T::NVGogglesOff)}},
      {"its own, seated: no gestures", [&] { self.seated = true; }, man_.Get(), {touchOff, ToNumber(T::NVGoggles)}},
      {"a corpse to one who hides bodies", [&] { self.SetDead(true); }, other_.Get(), {user, hide}},
      {"a corpse to one who does not", [&] { self.SetDead(true); }, squeamish.Get(), {user}},
      {"a corpse to itself", [&] { self.SetDead(true); }, man_.Get(), {}},
      {"a corpse on an object", [&] { self.SetDead(true); self.groundObject = other_.Get(); }, other_.Get(), {user}},
      {"a corpse being hidden: nothing at all", [&] { self.SetDead(true); self.hideBody = 0.2f; }, other_.Get(), {}},
  };
  for (const Case& c : cases) {
    // Each case only sets what it needs, so everything a former case may have changed goes back
    // first; otherwise the corpse of one case would leak into the next.
    self.nvg = false;
    self.seated = false;
    self.SetDead(false);
    self.hideBody = 0.0f;
    self.groundObject = nullptr;
    c.set();
    EXPECT_EQ(OfferedTypes(self, c.asker), c.expected) << c.what;
  }
  // The last case left hideBody at 0.2, and with that the corpse would offer nothing; it has to be
  // cleared before the hiding entry can be examined.
  self.hideBody = 0.0f;
  self.groundObject = nullptr;
  self.SetDead(true);
  // Index 0 is the user action from the base and index 1 the hiding, as in the case above with the
  // same asker.
  const std::vector<UIAction> corpse = Offers(self, other_.Get());
  ASSERT_EQ(corpse.size(), 2u);
  EXPECT_EQ(corpse[1].action->Target(), man_.Get());
  EXPECT_FLOAT_EQ(corpse[1].radius, 3.0f) << "hidden from arm's length";
  // The asker's state counts as well as the target's: once it is dead the hiding entry goes, and
  // the base's action stays.
  other_->SetDead(true);
  EXPECT_EQ(OfferedTypes(self, other_.Get()), Types{user}) << "the dead hide nobody";
}

TEST_F(ManUserActionsTest, AGestureOnTheGestureLayerIsRefusedWithALineEachTime) {
  vorn::test::RecordingFrameFunctions log;
  // Asked twice to show that the line is logged on every query and not just the first time.
  // StrokeFist has a move as well, yet it is not among the gestures offered.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(OfferedTypes(*man_, man_.Get()), Types{ToNumber(T::Salute)});
  int refusals = 0;
  // The comparison is evaluated before the addition, so each matching text adds 1: one refused
  // Surrender per query makes 2.
  for (const std::string& text : log.Texts(vorn::test::Slot::ErrF)) refusals += text == "Secondary layer not supported here";
  EXPECT_EQ(refusals, 2);
  // An empty std::function throws when it is called, so the exception shows that the collector is
  // invoked directly, with no check for an empty one.
  EXPECT_THROW(man_->GetActions(ActionCollector(), man_.Get()), std::bad_function_call);
}

TEST_F(ManUserActionsTest, ACharacterOnAnAnimationGraphOffersEveryGesture) {
  std::string error;
  // A graph with a single root node and no variables: the test needs a system that loads, not one
  // that animates anything.
  const std::string bytes = anim_builder::BuildAnimation(
      R"({"format": "ag", "version": 43, "variables": [], "bones": ["pelvis"],
          "root": {"kind": 6, "id": 10, "nodeId": 11}})",
      "", error);
  ASSERT_FALSE(bytes.empty()) << error;
  auto system = zrn::CountedRef<zrn::AnimSystem>::Adopt(new zrn::AnimSystem());
  ASSERT_TRUE(system->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr));
  class Graph final : public CharacterAnimGraph {
   public:
    // Keeps only a reference, so the loaded system must outlive the graph.
    explicit Graph(const zrn::AnimSystem& system) : system_(system) {}
    const zrn::AnimSystem* System() const override { return &system_; }

   private:
    const zrn::AnimSystem& system_;
  };
  // The type has a graph only while graphMan is being made. The character gets its instance during
  // construction, and clearing the pointer afterwards does not take it away again.
  plain_->animGraph = new Graph(*system);
  const Ref<ActingMan> graphMan = Make(*plain_, Vector3());
  plain_->animGraph = nullptr;
  ASSERT_NE(graphMan->animGraphInstance, nullptr);
  Types gestures;
  // The gestures are consecutive numbers, Salute 117 to Shave 138, which makes 138 - 117 + 1 = 22.
  // Inserting a type between them changes what is offered here.
  for (int32_t type = ToNumber(T::Salute); type <= ToNumber(T::Shave); ++type) gestures.push_back(type);
  EXPECT_EQ(gestures.size(), 22u);
  EXPECT_EQ(OfferedTypes(*graphMan, graphMan.Get()), gestures) << "no move is looked at";
}

TEST_F(ManUserActionsTest, BombsWithin300MetresAreOfferedAndCountedAndGoneOnesLeaveTheList) {
  EXPECT_FALSE(man_->HasPlacedPipeBombs());
  // Just beyond the limit; the bomb at exactly 300 m below shows that the limit itself is still in
  // reach.
  const Ref<EntityAI> far = BombAt(300.01f);
  EXPECT_EQ(OfferedTypes(*man_, man_.Get()), Types{ToNumber(T::Salute)}) << "300.01 m is out of reach";
  BombAt(300.0f);
  const Ref<EntityAI> gone = BombAt(5.0f);
  BombAt(-20.0f);
  // Only marks the bomb. Its entry leaves the list during the next query for actions, which is why
  // the offers are fetched before the size is checked.
  gone->SetDelete();
  EXPECT_EQ(OfferedTypes(*man_, man_.Get()), (Types{ToNumber(T::Salute), ToNumber(T::TouchOff)}));
  // Four were added and one was destroyed. The bomb at 300.01 m keeps its entry: being out of
  // reach hides it from the menu but does not remove it.
  EXPECT_EQ(man_->pipeBombs.Size(), 3) << "the destroyed one's entry is gone";
  AutoArray<RString> params;
  EXPECT_TRUE(man_->GetActionParams(params, ActionBasic(ToNumber(T::TouchOff), man_.Get()), man_.Get()));
  ASSERT_EQ(params.Size(), 1);
  EXPECT_STREQ(params[0].CStr(), "2") << "300 m and 20 m, not 300.01 m";
  EXPECT_FALSE(man_->HasPlacedPipeBombs()) << "placed, but not by its own hand";
  // The flag is enough by itself, although the handler still names nobody as the placer.
  man_->canTouchOff = true;
  EXPECT_TRUE(man_->HasPlacedPipeBombs());
}

TEST_F(ManUserActionsTest, TheMenuParametersOfTheCharactersActions) {
  // Longer than the menu takes: of the 300 letters, 256 arrive as the parameter of Talk.
  other_->Info()._name = RString(std::string(300, 'n').c_str());
  struct Case {
    Ref<Action> action;
    bool handled;
    std::vector<std::string> params;
  };
  // The result and the parameters are separate matters: the two strokes are handled but add no
  // text, whereas Salute is not handled at all.
  const Case cases[] = {
      {Ref<Action>(new ActionBasic(ToNumber(T::Talk), other_.Get())), true, {std::string(256, 'n')}},
      {Ref<Action>(new ActionTell(other_.Get(), "Hello there", Ref<TellMessageRecord>())), true, {"Hello there"}},
      {Ref<Action>(new ActionBasic(ToNumber(T::StrokeFist), other_.Get())), true, {}},
      {Ref<Action>(new ActionBasic(ToNumber(T::StrokeGun), other_.Get())), true, {}},
      {Ref<Action>(new ActionBasic(ToNumber(T::Salute), other_.Get())), false, {}},
  };
  for (const Case& c : cases) {
    AutoArray<RString> params;
    EXPECT_EQ(other_->GetActionParams(params, *c.action, man_.Get()), c.handled) << c.action->Type();
    std::vector<std::string> texts;
    for (const RString& param : params) texts.push_back(param.CStr());
    EXPECT_EQ(texts, c.params) << c.action->Type();
  }
}

TEST_F(ManUserActionsTest, TheLocalPlayerIsOfferedWhatTheKnowledgeBaseCanOpenWith) {
  TalkingUnits units;
  // Conversations are offered only to this machine's player, so without this every case would end
  // with the healing pair.
  man_->localPlayer = true;
  const int32_t talk = ToNumber(T::Talk);
  const int32_t tell = ToNumber(T::Tell);
  const GameValue noChoices = Array({});
  struct Case {
    const char* what;
    GameValue openers;
    Types expected;
  };
  // A single full sentence, of four items with text first, becomes a Tell. Several openers, or one
  // of two items, become a Talk, which leaves the choice for later. One malformed or empty
  // sentence gives nothing instead of falling back to a Talk.
  const Case cases[] = {
      {"nothing to say", GameValue(), {talk}},
      {"two sentences: one talk", Array({Array({"a", "t", "s", noChoices}), Array({"b", "t", "s", noChoices})}), {talk}},
      {"one sentence", Array({Array({"Hello", "greeting", "hi", Array({"x", "y"})})}), {tell}},
      {"a sentence led by its words", Array({Array({Array({"Hi there", "more"}), "greeting", "hi", noChoices})}), {tell}},
      {"an empty sentence", Array({Array({"", "greeting", "hi", noChoices})}), {}},
      {"a topic that is no text", Array({Array({"Hello", Array({}), "hi", noChoices})}), {}},
      {"choices of two items", Array({Array({"ask", noChoices})}), {talk}},
      {"no sentence", Array({}), {}},
  };
  for (const Case& c : cases) {
    units.openers = c.openers;
    units.reactions.clear();
    // The base's healing comes first: the two stand 2 m apart.
    Types expected{action_type::kHealSoldier, man_healing_action::kFirstAid};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(OfferedTypes(*other_, man_.Get()), expected)
        << c.what;
  }
  // Summed over all cases, the malformed ones included, so an early exit that skipped the closing
  // would show up here.
  EXPECT_EQ(units.opened, units.closed) << "every conversation opened is closed again";

  // The sentence's message takes the choices, and "Tell" carries its text.
  units.openers = Array({Array({"Hello", "greeting", "hi", Array({"x", "y"})})});
  units.reactions.clear();
  units.topics.clear();
  const std::vector<UIAction> offers = Offers(*other_, man_.Get());
  // The second and third items of the sentence, in that order, name the message.
  EXPECT_EQ(units.topics, std::vector<std::string>{"greeting:hi"});
  EXPECT_EQ(units.reactions, (std::vector<std::string>{"\"x\"", "\"y\""}));
  // The Tell is appended after the base's healing actions, so it is the last offer.
  const auto* const told = dynamic_cast<const ActionTell*>(offers.back().action.Get());
  ASSERT_NE(told, nullptr);
  EXPECT_STREQ(told->Text().CStr(), "Hello");
  EXPECT_EQ(told->Target(), other_.Get());

  // Nothing for one already in a conversation, nor for a player who is
  // not this machine's.
  const int asked = units.asked;
  // Here the asker is the busy one; further down the shared listening count has the same effect.
  // The two offers that remain are the healing pair.
  units.busy = man_.Get();
  EXPECT_EQ(OfferedTypes(*other_, man_.Get()).size(), 2u);
  units.busy = nullptr;
  units.listening = 1;
  EXPECT_EQ(OfferedTypes(*other_, man_.Get()).size(), 2u);
  units.listening = 0;
  man_->localPlayer = false;
  EXPECT_EQ(OfferedTypes(*other_, man_.Get()).size(), 2u);
  EXPECT_EQ(units.asked, asked) << "the knowledge base was not asked";
}

// Units whose blocking member a test sets, for one actor.
class BlockingUnits final : public ManUserActionLinks {
 public:
  BlockingUnits() : previous_(InstallManUserActionLinks(this)) {}
  ~BlockingUnits() override { InstallManUserActionLinks(previous_); }
  // Only the chosen person is blocked, so the target of the action stays free and the result
  // depends on the actor alone.
  int32_t ActionBlocking(const EntityAI& person) const override { return &person == blocked ? blocking : 0; }
  const EntityAI* blocked = nullptr;
  int32_t blocking = 0;

 private:
  ManUserActionLinks* previous_;
};

TEST_F(ManUserActionsTest, OnlyAnActorWhoseUnitCanActPerformsAnything) {
  BlockingUnits units;
  units.blocked = other_.Get();
  struct Case {
    int32_t lifeState;
    int32_t blocking;
    bool acts;
  };
  // Life states 0 and 2 can act, 1, 3 and 4 cannot. Any blocking other than 0 stops the actor, a
  // negative one too, and even in a state that could act.
  const Case cases[] = {{0, 0, true},  {1, 0, false}, {2, 0, true}, {3, 0, false},
                        {4, 0, false}, {0, 1, false}, {2, -1, false}};
  for (const Case& c : cases) {
    // A refused action leaves the flag as it was, so it must be cleared or a former success would
    // pass for this one.
    man_->lightWanted = false;
    other_->Brain()->lifeState = c.lifeState;
    units.blocking = c.blocking;
    Perform(*man_, T::GunLightOn, other_.Get());
    EXPECT_EQ(man_->lightWanted, c.acts) << "life state " << c.lifeState << ", blocking " << c.blocking;
  }
  units.blocking = 0;
  // With no links installed the blocking member cannot be asked, and the actor's life state alone
  // decides.
  InstallManUserActionLinks(nullptr);
  other_->Brain()->lifeState = 0;
  Perform(*man_, T::GunLightOn, other_.Get());
  EXPECT_TRUE(man_->lightWanted) << "without the unit AI no unit is blocked";
  InstallManUserActionLinks(&units);
  man_->lightWanted = false;
  Perform(*man_, T::GunLightOn, nullptr);
  EXPECT_FALSE(man_->lightWanted) << "nobody acts";
}

TEST_F(ManUserActionsTest, EachActionDoesItsOwnThing) {
  Perform(*man_, T::IRLaserOn, man_.Get());
  EXPECT_TRUE(man_->irEnable);
  Perform(*man_, T::IRLaserOff, man_.Get());
  EXPECT_FALSE(man_->irEnable);
  Perform(*man_, T::GunLightOn, man_.Get());
  EXPECT_TRUE(man_->lightWanted);
  Perform(*man_, T::GunLightOff, man_.Get());
  EXPECT_FALSE(man_->lightWanted);

  // Has to come before the stroke: the check for -1 holds only while no move has been queued.
  Perform(*man_, T::Talk, man_.Get());
  EXPECT_EQ(Heading(*man_), -1) << "talking changes nothing";
  Perform(*man_, T::StrokeFist, man_.Get());
  EXPECT_EQ(Heading(*man_), Id("FistMove"));

  // From here on every bomb counts as placed by man_, and the one at 100 m lies within the 300 m
  // reach.
  bombs_.placer = man_.Get();
  const Ref<EntityAI> bomb = BombAt(100.0f);
  Perform(*man_, T::TouchOff, man_.Get());
  EXPECT_EQ(bombs_.triggered, std::vector<const Entity*>{bomb.Get()});
}

TEST_F(ManUserActionsTest, AGesturePlaysOnlyWhenNoneRunsAndTheMoveAllowsIt) {
  Perform(*man_, T::Salute, man_.Get());
  EXPECT_EQ(Heading(*man_), Id("SaluteMove"));
  EXPECT_TRUE(man_->IsGestureActionRunning());
  const int32_t before = Heading(*man_);
  // Another actor does not get round the running gesture: the check is on the character that would
  // play it.
  Perform(*man_, T::Salute, other_.Get());
  EXPECT_EQ(Heading(*man_), before);
  EXPECT_EQ(man_->movesLayer.GetPath().Size(), 1) << "nothing more queued while one runs";

  const Ref<ActingMan> rigid = Make(*plain_, Vector3());
  // Replaces the "Stand" that Make gave it, so the salute is judged by the rules of "Rigid".
  rigid->movesLayer.Reset(rigid->ManState().movesState, *plain_->moveType, MoveRequest(Id("Rigid")));
  Perform(*rigid, T::Salute, rigid.Get());
  EXPECT_EQ(Heading(*rigid), -1) << "the move allows no gestures";
}

TEST_F(ManUserActionsTest, ACorpseIsHiddenAtOnceUnlessItLiesOnAnObject) {
  man_->SetDead(true);
  // The ban holds when the action is performed, not only when it is offered: both values stay at
  // 0.
  man_->groundObject = other_.Get();
  Perform(*man_, T::HideBody, other_.Get());
  EXPECT_EQ(man_->hideBody, 0.0f);
  EXPECT_EQ(man_->hideBodyWanted, 0.0f);
  man_->groundObject = nullptr;
  Perform(*man_, T::HideBody, other_.Get());
  // The current value jumps along with the wanted one, with no step of the simulation between the
  // action and the check.
  EXPECT_EQ(man_->hideBody, 1.0f);
  EXPECT_EQ(man_->hideBodyWanted, 1.0f);
  EXPECT_TRUE(OfferedTypes(*man_, other_.Get()).empty()) << "a hidden corpse offers nothing";
  Man::RegisterUserActions();
  EXPECT_TRUE(TheActionTypes().Knows(ToNumber(T::HideBody))) << "a client may ask for it";
  EXPECT_TRUE(TheActionTypes().Knows(ToNumber(T::Tell)))
      << "a client names the target of its Tell, no message";
}

TEST_F(ManUserActionsTest, ATellSendsItsMessageToAUnitThatCanAct) {
  TalkingUnits units;
  const Ref<TellMessageRecord> message(new TellMessageRecord);
  const ActionTell tell(other_.Get(), "Hello", message);
  // The state of the listener is what is tested; man_, who tells, stays as it was made. State 3
  // hears the message, although an actor in that state would be refused other actions.
  other_->Brain()->lifeState = 1;
  other_->PerformAction(tell, man_.Get());
  EXPECT_TRUE(units.sent.empty()) << "the dead hear nothing";
  other_->Brain()->lifeState = 3;
  other_->PerformAction(tell, man_.Get());
  ASSERT_EQ(units.sent.size(), 1u);
  EXPECT_EQ(units.sent[0].from, man_.Get());
  EXPECT_EQ(units.sent[0].to, other_.Get());
  EXPECT_EQ(units.sent[0].message, message.Get());
}

// A script never has a Tell performed: whatever its array, the parameters
// do not take, and a count other than six is the element count error.
TEST_F(ManUserActionsTest, AScriptsTellNeverStarts) {
  GameState& state = GlobalGameState();
  const auto arrayOf = [](std::initializer_list<GameValue> values) {
    GameArrayType array;
    for (const GameValue& value : values) array.Add(value);
    return array;
  };
  // A sentence may be a text or an array led by one; this is the second form.
  GameArrayType sentence;
  sentence.Add(GameValue("Hello"));
  struct Case {
    const char* what;
    GameArrayType array;
    EvalError error;
  };
  // Success is false in every case, so only the error tells them apart: a well-formed Tell leaves
  // EvalOK. An empty sentence array is reported as EvalDim, like a wrong element count, and a
  // number as the topic as EvalType.
  const Case kCases[] = {
      {"a whole Tell", arrayOf({"Tell", GameValue(), "Hello", "topic", "class", GameArrayType()}),
       EvalOK},
      {"a sentence led by its text",
       arrayOf({"Tell", GameValue(), sentence, "topic", "class", GameArrayType()}), EvalOK},
      {"an empty sentence",
       arrayOf({"Tell", GameValue(), GameArrayType(), "topic", "class", GameArrayType()}), EvalDim},
      {"a topic that is no text",
       arrayOf({"Tell", GameValue(), "Hello", 1.0f, "class", GameArrayType()}), EvalType},
      {"three elements", arrayOf({"Tell", GameValue(), "Hello"}), EvalDim},
  };
  for (const Case& c : kCases) {
    // The state is global and keeps its last error, so each case starts from EvalOK or it could
    // read the error of the one before.
    state.SetError(EvalOK);
    ActionTell tell(other_.Get(), "", Ref<TellMessageRecord>());
    EXPECT_FALSE(tell.SetParamsFromScript(state, c.array)) << c.what;
    EXPECT_EQ(state.GetLastErrorCode(), c.error) << c.what;
  }
  state.SetError(EvalOK);
}

TEST_F(ManUserActionsTest, ARefusedShotPlaysFireNotPossible) {
  // Has to exist before the call, as it records the steps the character asks for; "keep raised"
  // must be the only one.
  man_actions_test::RecordedManSteps steps;
  man_->PlayFireNotPossible();
  EXPECT_EQ(Heading(*man_), Id("NoFire"));
  EXPECT_EQ(steps.calls, std::vector<std::string>{"keep raised"});
}

TEST_F(ManUserActionsTest, TheVisionKeyTogglesTheGogglesOnlyWithGoggles) {
  // Starts with the thermal view on: the first toggle turns that off and, with no goggles, must
  // not go on to night vision.
  man_->flir = true;
  man_->ToggleVisionMode();
  EXPECT_FALSE(man_->flir);
  EXPECT_FALSE(man_->nvg) << "no goggles";
  man_->hasNVGoggles = true;
  man_->ToggleVisionMode();
  EXPECT_TRUE(man_->IsNightVisionOn());
  man_->ToggleVisionMode();
  EXPECT_FALSE(man_->IsNightVisionOn());

  man_->localPlayer = true;
  // Death alone does not forbid it: the same dead character may use night vision again as soon as
  // it is not the local player's.
  man_->SetDead(true);
  EXPECT_FALSE(man_->CanUseNightVision()) << "the local player's ruined character";
  man_->localPlayer = false;
  EXPECT_TRUE(man_->CanUseNightVision());

  // Dropped goggles: the character carries none, and night vision is off.
  man_->nvg = true;
  // The flag was set by hand above with no goggles behind it, so the refresh clears it and
  // switches off the view that depends on it.
  man_->RefreshNightVisionEquipment();
  EXPECT_FALSE(man_->hasNVGoggles);
  EXPECT_FALSE(man_->nvg);
}

TEST_F(ManUserActionsTest, WeaponsAndSeatsPutTheLightAndLaserOut) {
  // Run again before each step, because the step before has put everything out; otherwise the
  // later checks would pass without testing anything.
  const auto lit = [&] {
    man_->lightWanted = true;
    man_->lightRange = 10.0f;
    man_->irWanted = true;
  };
  lit();
  man_->OnWeaponChanged();
  EXPECT_FALSE(man_->lightWanted) << "no weapon mode carries the light";
  EXPECT_FALSE(man_->irWanted);
  // The range set to 10 goes back to 50 along with the light.
  EXPECT_EQ(man_->lightRange, 50.0f);
  lit();
  man_->OnWeaponsCleared();
  EXPECT_FALSE(man_->lightWanted);
  EXPECT_FALSE(man_->irWanted);

  lit();
  man_->OnEnterVehicle();
  EXPECT_FALSE(man_->lightWanted);
  EXPECT_FALSE(man_->irWanted);
  EXPECT_TRUE(man_->crew.empty()) << "no vehicle to tell";
  // The first entry, without a seat, put the light out but told no crew; now that the unit is
  // seated, entering and leaving are both reported.
  man_->seated = true;
  man_->OnEnterVehicle();
  man_->OnLeaveVehicle(true, false);
  EXPECT_TRUE(man_->leftVehicle);
  EXPECT_EQ(man_->crew, (std::vector<std::string>{"entered", "left 10"}));
}

TEST(UIActionTypes, NumbersAndNamesGoBothWays) {
  struct Case {
    int32_t type;
    const char* name;
  };
  // The numbers are fixed values rather than enumerators, so shifting a type by inserting one
  // before it fails here.
  const Case cases[] = {{0, "None"}, {25, "Eject"}, {32, "HideBody"}, {108, "PutMagazine"},
                        {117, "Salute"}, {138, "Shave"}, {140, "Tell"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(UIActionTypeName(c.type), c.name);
    EXPECT_EQ(UIActionTypeByName(c.name), c.type);
  }
  // Names are found without regard to case.
  EXPECT_EQ(UIActionTypeByName("hidebody"), 32);
  // Tell, 140, is the last type, so 141 is the first number past the end. Unknown numbers give a
  // null name, and an unknown name gives -1, since 0 already means "None".
  EXPECT_EQ(UIActionTypeName(141), nullptr);
  EXPECT_EQ(UIActionTypeName(-1), nullptr);
  EXPECT_EQ(UIActionTypeByName("Nothing"), -1);
}

}  // namespace
}  // namespace man_user_actions_test
