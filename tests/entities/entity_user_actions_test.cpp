/*
 * Follows an entity action from its offer to its effect. Actions are turned into requests of a
 * type and parameter bytes, rebuilt into action objects, tested for reach, offered to a person and
 * finally performed. What performing asks of the outside goes to an installed services object,
 * here a recorder whose lists the tests read. The last tests join these steps: a request is
 * started only if the entity offers that same action to that person at that moment, and each
 * refusal is counted. Services, script menus and the hands inventory are installed globally, so
 * each test has to take its own out again.
 */
#include "entities/entity_user_actions.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "config/param_file.h"
#include "entities/action_classes.h"
#include "entities/entity_action_requests.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person_hands.h"
#include "objects/object_actions.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace {

using entities_test::EntityTest;

// A null configuration entry gives a type with no actions from configuration, so tests see only
// what they add themselves.
Ref<EntityAIType> PlainType() { return Ref<EntityAIType>(new EntityAIType(ParamEntryPtr())); }

// Height is fixed at 0, which leaves x and z to set the horizontal distance that reach is measured
// by.
Ref<EntityAI> EntityAt(EntityAIType* type, float x, float z) {
  Ref<EntityAI> entity(new EntityAI(nullptr, type, CreationRecord{}));
  entity->SetFramePosition(Vector3(x, 0.0f, z));
  return entity;
}

// What the actions asked of the layers above.
class RecordingServices final : public EntityActionServices {
 public:
  bool StartScriptFile(const RString& file, bool machine, const GameValue& arguments) override {
    // Each start is kept in the list, but only the newest arguments are, so a test must read them
    // before the next action runs.
    started.push_back({file.CStr(), machine});
    lastArguments = arguments;
    return true;
  }
  bool CanTakeToHands(EntityAI&, EntityAI&) const override { return true; }
  bool TakeToHands(EntityAI&, EntityAI&) override {
    ++taken;
    return true;
  }
  void SystemChat(const char* text) override { chat.push_back(text); }
  void CallOnAction(Object& target, int32_t id, EntityAI& person,
                    std::span<const uint8_t> params) override {
    // A span does not own its bytes, so they are copied; they may be gone once the call returns.
    onAction.push_back({&target, id, &person, std::vector<uint8_t>(params.begin(), params.end())});
  }

  struct Started {
    std::string file;
    bool machine;
  };
  std::vector<Started> started;
  GameValue lastArguments;
  int taken = 0;
  std::vector<std::string> chat;
  struct OnAction {
    Object* target;
    int32_t id;
    EntityAI* person;
    std::vector<uint8_t> params;
  };
  std::vector<OnAction> onAction;
};

// An object script that offers one action of its own for every person.
class OfferingScript final : public ObjectActionMenus {
 public:
  // The offer is stored as a request, the same form a sender would supply. The members are
  // initialised in declaration order, so the object and the offer are ready before this menu is
  // installed and can be asked.
  OfferingScript(Object& object, const ActionScript& offer)
      : object_(object), offer_(offer.ToRequest()), previous_(InstallObjectActionMenus(this)) {}
  ~OfferingScript() override { InstallObjectActionMenus(previous_); }
  void OnGetActions(Object& object, Object*, std::vector<ObjectActionOffer>& out) const override {
    // The menu is installed for all objects, so it must tell its own one by address; otherwise any
    // entity would seem to offer this action.
    if (&object != &object_) return;
    ObjectActionOffer offer;
    offer.offered.action = offer_;
    out.push_back(offer);
  }

 private:
  Object& object_;
  InputAction offer_;
  const ObjectActionMenus* previous_;
};

// Takes the item question out of the test, leaving distance to decide.
class EveryEntityAnItem final : public PersonHandsInventory {
 public:
  bool IsInventoryItem(const EntityAI&) const override { return true; }
};

class UserActionTest : public EntityTest {
 protected:
  // Keeps the services found at installation so that the destructor can restore them; a later test
  // must not call into this recorder after it is gone.
  UserActionTest() { previous_ = InstallEntityActionServices(&services_); }
  ~UserActionTest() override { InstallEntityActionServices(previous_); }

  std::vector<UIAction> Offers(EntityAI& entity, EntityAI* person) {
    std::vector<UIAction> offers;
    // The entity passes its offers one by one to a callback. Storing them in call order lets tests
    // check the order by index.
    entity.GetActions([&](UIAction entry) { offers.push_back(std::move(entry)); }, person);
    return offers;
  }

  RecordingServices services_;
  EntityActionServices* previous_ = nullptr;
  Ref<EntityAIType> type_ = PlainType();
};

TEST(ActionRecordTest, ParametersTravelAndComeBackAsTheSameAction) {
  const Ref<EntityAIType> type = PlainType();
  const Ref<EntityAI> target(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  const ActionBasic cell(action_type::kTakeItemToCargo, target.Get(), {3, -1});
  const InputAction request = cell.ToRequest();
  EXPECT_EQ(request.type, action_type::kTakeItemToCargo);
  // Each parameter is a 32-bit word, lowest byte first: 3 becomes 3, 0, 0, 0 and -1 becomes four
  // bytes of 0xff. The target is not among these 8 bytes, which is why Rebuild is given it
  // separately.
  EXPECT_EQ(request.params, (std::vector<uint8_t>{3, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}));
  const Ref<Action> rebuilt = TheActionTypes().Rebuild(request, target.Get());
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_TRUE(rebuilt->SameAs(cell));
  // Another cell or another target is another action.
  EXPECT_FALSE(ActionBasic(action_type::kTakeItemToCargo, target.Get(), {3, 0}).SameAs(cell));
  EXPECT_FALSE(ActionBasic(action_type::kTakeItemToCargo, nullptr, {3, -1}).SameAs(cell));

  // A recipe travels as text instead of words, so this covers the other layout of the parameter
  // bytes.
  const ActionCrafting craft(target.Get(), "CraftTorch", nullptr);
  const Ref<Action> recipe = TheActionTypes().Rebuild(craft.ToRequest(), target.Get());
  ASSERT_NE(recipe, nullptr);
  EXPECT_EQ(std::string(static_cast<const ActionCrafting&>(*recipe).Recipe().CStr()), "CraftTorch");
  EXPECT_TRUE(recipe->SameAs(craft));
}

TEST(ActionRecordTest, ARequestIsRebuiltAsTheClassOfItsType) {
  const Ref<EntityAIType> type = PlainType();
  const Ref<EntityAI> target(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  // The references keep the sent actions alive as long as the table. The expected class is held by
  // reference because std::type_info cannot be copied.
  struct Case {
    Ref<Action> sent;
    const std::type_info& made;
  };
  const Case cases[] = {
      {new ActionIndex(3, target.Get(), 2), typeid(ActionIndex)},
      {new ActionHouseDoor(61, target.Get(), 1), typeid(ActionHouseDoor)},
      {new ActionLadder(49, target.Get(), 0), typeid(ActionLadder)},
      {new ActionLadderPos(45, target.Get(), 0, 1), typeid(ActionLadderPos)},
      {new ActionSurface(target.Get(), "Grass", 1, Vector3(1.0f, 2.0f, 3.0f)),
       typeid(ActionSurface)},
      {new ActionScript(target.Get(), "Open", 7, {1, 2, 3}), typeid(ActionScript)},
      {new ActionBasic(11, target.Get()), typeid(ActionBasic)},
  };
  for (const Case& c : cases) {
    const Ref<Action> rebuilt = TheActionTypes().Rebuild(c.sent->ToRequest(), target.Get());
    ASSERT_NE(rebuilt, nullptr) << c.sent->Type();
    // Applied to a reference of a polymorphic class, typeid gives the class of the object itself.
    // Applied to the smart pointer it would give only the pointer's own type.
    const Action& made = *rebuilt;
    EXPECT_EQ(typeid(made), c.made) << c.sent->Type();
    EXPECT_TRUE(rebuilt->SameAs(*c.sent)) << c.sent->Type();
    EXPECT_EQ(rebuilt->Target(), target.Get()) << c.sent->Type();
  }
}

TEST(ActionRecordTest, RequestsTheTypesDoNotReadRebuildNothing) {
  struct Case {
    const char* what;
    int32_t type;
    std::vector<uint8_t> params;
  };
  // Besides types outside the known range, these rows break the layout. Three bytes do not fill
  // one word, and 20 bytes make five words. A recipe starts with a four-byte length: 0xff, 0xff,
  // 0, 0 announces 65535 characters where one follows, and a single byte cannot even hold the
  // length.
  const Case cases[] = {
      {"unknown type", 12345, {}},
      {"a negative type", -1, {}},
      {"one past the types", 141, {}},
      {"a word cut short", action_type::kUser, {1, 0, 0}},
      {"more words than an action has", action_type::kUser, std::vector<uint8_t>(20, 0)},
      {"recipe longer than its bytes", action_type::kCrafting, {0xff, 0xff, 0, 0, 'a'}},
      {"recipe without its length", action_type::kCrafting, {1}},
  };
  for (const Case& c : cases) {
    InputAction request;
    request.type = c.type;
    request.params = c.params;
    EXPECT_EQ(TheActionTypes().Rebuild(request, nullptr), nullptr) << c.what;
  }
}

TEST_F(UserActionTest, ReachIsTheHorizontalDistanceBelowTheGivenOne) {
  const Ref<EntityAI> performer = EntityAt(type_.Get(), 0.0f, 0.0f);
  struct Case {
    float x, y, z, distance;
    bool reached;
  };
  // The comparison is strict, so 1.99 is within 2 but 2 itself is not, and a distance limit of 0
  // refuses even a target at the same spot. The row at height 50 is 1.41 away horizontally, the
  // root of 1 + 1, and passes.
  const Case cases[] = {
      {1.99f, 0.0f, 0.0f, 2.0f, true},   {2.0f, 0.0f, 0.0f, 2.0f, false}, {0.0f, 0.0f, -1.5f, 2.0f, true},
      {1.0f, 50.0f, 1.0f, 2.0f, true},  // height does not count
      {3.99f, 0.0f, 0.0f, 4.0f, true},   {4.0f, 0.0f, 0.0f, 4.0f, false}, {0.0f, 0.0f, 0.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    const Ref<EntityAI> target(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
    target->SetFramePosition(Vector3(c.x, c.y, c.z));
    EXPECT_EQ(ActionInReach(ActionBasic(action_type::kUser, target.Get()), *performer, c.distance), c.reached)
        << c.x << " " << c.z << " within " << c.distance;
  }
}

TEST_F(UserActionTest, NoReachWithoutATargetWithASecondItemOrFromInsideAnotherEntity) {
  const Ref<EntityAI> performer = EntityAt(type_.Get(), 0.0f, 0.0f);
  const Ref<EntityAI> near = EntityAt(type_.Get(), 0.5f, 0.0f);
  {
    Ref<EntityAI> gone = EntityAt(type_.Get(), 0.5f, 0.0f);
    const ActionBasic onGone(action_type::kUser, gone.Get());
    // The action does not own its target. Freeing the last reference deletes the entity, and the
    // action then reports a null target instead of a dangling pointer.
    gone.Free();
    EXPECT_EQ(onGone.Target(), nullptr);
    EXPECT_FALSE(ActionInReach(onGone, *performer, 2.0f));
  }
  // The target is only 0.5 away, so it is the second item that makes this fail.
  EXPECT_FALSE(ActionInReach(ActionCrafting(near.Get(), "r", near.Get()), *performer, 2.0f));
  const Ref<EntityAI> vehicle = EntityAt(type_.Get(), 0.0f, 0.0f);
  // The same action is tested before and after attaching, so the change of answer can come only
  // from the performer now having a parent.
  EXPECT_TRUE(ActionInReach(ActionBasic(action_type::kUser, near.Get()), *performer, 2.0f));
  performer->AttachToParent(vehicle.Get());
  ASSERT_NE(performer->HierarchyParent(), nullptr);
  EXPECT_FALSE(ActionInReach(ActionBasic(action_type::kUser, near.Get()), *performer, 2.0f));
}

TEST_F(UserActionTest, RunTimeActionsAreOfferedWhileTheirConditionHoldsAndLowerIdsComeFirst) {
  const Ref<EntityAI> box = EntityAt(type_.Get(), 0.0f, 0.0f);
  const Ref<EntityAI> person = EntityAt(type_.Get(), 1.0f, 0.0f);
  const int32_t always = box->AddUserAction("Open", "open.sqf", GameValue(), 1.0f, true, false, -1, "");
  // The last argument is a condition evaluated when offers are collected. This one is false, so
  // the action exists and uses up an id but is not offered; the next one computes 1 < 2 and is.
  box->AddUserAction("Never", "never.sqf", GameValue(), 1.0f, true, false, -1, "false");
  const int32_t holds = box->AddUserAction("Close", "close.sqf", GameValue(), 1.0f, false, true, 7, "1 < 2");
  const std::vector<UIAction> offers = Offers(*box, person.Get());
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_TRUE(offers[0].action->SameAs(ActionBasic(action_type::kUser, box.Get(), {always})));
  EXPECT_TRUE(offers[1].action->SameAs(ActionBasic(action_type::kUser, box.Get(), {holds})));
  // Equal priorities: the lower id gets the higher priority.
  EXPECT_FLOAT_EQ(offers[0].priority, 1.0f - 0.001f * static_cast<float>(always));
  // Each id lowers the priority by a thousandth, so an id of 2 turns 1 into 0.998. That keeps the
  // order of addition among equal priorities while hardly moving them against others.
  EXPECT_FLOAT_EQ(offers[1].priority, 1.0f - 0.001f * static_cast<float>(holds));
  EXPECT_GT(offers[0].priority, offers[1].priority);
  EXPECT_EQ(offers[1].shortcut, 7);
  EXPECT_TRUE(offers[1].hideOnUse);
  // AddUserAction takes no radius, so each action added at run time gets this common one.
  EXPECT_FLOAT_EQ(offers[1].radius, kUserActionRadius);
  // A person acting on itself is offered none of them.
  EXPECT_TRUE(Offers(*box, box.Get()).empty());
}

TEST_F(UserActionTest, AUserActionStartsItsScriptByItsExtension) {
  const Ref<EntityAI> box = EntityAt(type_.Get(), 0.0f, 0.0f);
  const Ref<EntityAI> person = EntityAt(type_.Get(), 1.0f, 0.0f);
  struct Case {
    const char* script;
    bool started;
    bool machine;
  };
  // The extension is matched without case. A .sqf file starts with the machine flag set; a .sqs
  // file and plain code text start with it cleared.
  const Case cases[] = {
      {"open.SQF", true, true}, {"open.sqf", true, true}, {"open.sqs", true, false},
      {"hint \"x\"", true, false}, {"", false, false},
  };
  for (const Case& c : cases) {
    // The recorder is shared by the rows, so it is emptied to make the count below belong to this
    // row alone.
    services_.started.clear();
    const int32_t id = box->AddUserAction("Do", c.script, GameValue(5.0f), 0.0f, true, false, -1, "");
    box->PerformAction(ActionBasic(action_type::kUser, box.Get(), {id}), person.Get());
    ASSERT_EQ(services_.started.size(), c.started ? 1u : 0u) << c.script;
    // A row that starts nothing has no first record to read.
    if (!c.started) continue;
    EXPECT_EQ(services_.started[0].file, c.script);
    EXPECT_EQ(services_.started[0].machine, c.machine) << c.script;
    // [entity, person, id, param]
    ASSERT_EQ(services_.lastArguments.GetType(), GameArray);
    const GameArrayType& arguments = services_.lastArguments.GetArray();
    ASSERT_EQ(arguments.Size(), 4);
    // The id reaches the script as a number, since script scalars are floats.
    EXPECT_FLOAT_EQ(arguments[2].GetScalar(), static_cast<float>(id));
    EXPECT_FLOAT_EQ(arguments[3].GetScalar(), 5.0f);
  }
  services_.started.clear();
  // No action of this box has id 999, and performing it is silently ignored.
  box->PerformAction(ActionBasic(action_type::kUser, box.Get(), {999}), person.Get());
  EXPECT_TRUE(services_.started.empty());
}

TEST_F(UserActionTest, TakingToHandsNeedsAFreeItemLessThanFourMetresAway) {
  EveryEntityAnItem items;
  InstallPersonHandsInventory(&items);
  const Ref<EntityAI> person = EntityAt(type_.Get(), 0.0f, 0.0f);
  // The limit is strict: 3.99 is close enough and exactly 4 is not. Each pass makes its own item,
  // because the distance is set by its position.
  for (const float x : {3.99f, 4.0f}) {
    services_.taken = 0;
    const Ref<EntityAI> item = EntityAt(type_.Get(), x, 0.0f);
    item->PerformAction(ActionBasic(action_type::kTakeItemToHands, item.Get()), person.Get());
    EXPECT_EQ(services_.taken, x < 4.0f ? 1 : 0) << x;
  }
  // The inventory object is local to this test, so the global pointer must be cleared before it
  // goes out of scope.
  InstallPersonHandsInventory(nullptr);
}

// The three classes get the indices 0, 1 and 2 in this order. Conditions hold for 0 and 2 only,
// which lets a test tell an action's index from its place among the offers. Open leaves out
// several entries to show their defaults, while Lock sets its own.
constexpr const char* kTypeActionsConfig = R"(class CfgVehicles {
  class Crate {
    class UserActions {
      class Open { displayName = "Open it"; condition = "true"; statement = "crateOpened = true"; onlyForPlayer = 0;
                   priority = 1; shortcut = "NoSuchInputAction"; };
      class Lock { displayName = "Lock"; displayNameDefault = "Lock it"; radius = 3.5; condition = "false";
                   statement = ""; onlyForPlayer = 1; showInHands = 1; };
      class Count { displayName = "Count"; condition = "true"; statement = ""; onlyForPlayer = 0; priority = 1; };
    };
  };
};)";

class TypeUserActionTest : public UserActionTest {
 protected:
  TypeUserActionTest() {
    // The text must be parsed before the class can be looked up, and the type reads its actions
    // from the entry found. The configuration is declared before the entry, so it also outlives
    // it.
    entities_test::ParseConfig(config_, kTypeActionsConfig);
    crate_ = config_.FindEntry("CfgVehicles")->FindEntry("Crate");
    type_->ReadUserActions(*crate_, nullptr);
  }
  ParamFile config_;
  ParamEntryPtr crate_;
};

TEST_F(TypeUserActionTest, TheConfigurationGivesItsDefaults) {
  const std::vector<TypeUserAction>& actions = type_->UserActions();
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(std::string(actions[0].name.CStr()), "Open");
  // Without an entry of its own, the default display name takes the display name.
  EXPECT_EQ(std::string(actions[0].displayNameDefault.CStr()), "Open it");
  EXPECT_FLOAT_EQ(actions[0].radius, 2.0f);
  // The shortcut in the configuration names no known input action and so becomes 0, while position
  // and slot, having no entry, become -1.
  EXPECT_EQ(actions[0].shortcut, 0);
  EXPECT_EQ(actions[0].position, -1);
  EXPECT_EQ(actions[0].slot, -1);
  EXPECT_EQ(std::string(actions[1].displayNameDefault.CStr()), "Lock it");
  EXPECT_FLOAT_EQ(actions[1].radius, 3.5f);
  EXPECT_TRUE(actions[1].onlyForPlayer);
  EXPECT_TRUE(actions[1].showInHands);
}

TEST_F(TypeUserActionTest, OffersHoldingConditionsByIndexAndTellsACorruptedIndex) {
  const Ref<EntityAI> crate = EntityAt(type_.Get(), 0.0f, 0.0f);
  const Ref<EntityAI> person = EntityAt(type_.Get(), 1.0f, 0.0f);
  std::vector<UIAction> offers;
  crate->CollectTypeUserActions([&](UIAction entry) { offers.push_back(std::move(entry)); }, person.Get(), false);
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_TRUE(offers[0].action->SameAs(ActionBasic(action_type::kUserType, crate.Get(), {0})));
  // The parameter is the index in the type's list, not the place among the offers: the second
  // offer carries 2, as Lock at index 1 was left out. Its priority is lowered by the same index, 1
  // - 0.001 * 2.
  EXPECT_TRUE(offers[1].action->SameAs(ActionBasic(action_type::kUserType, crate.Get(), {2})));
  EXPECT_FLOAT_EQ(offers[1].priority, 1.0f - 0.002f);
  offers.clear();
  // Only the in-hands ones, and that one's condition is false.
  crate->CollectTypeUserActions([&](UIAction entry) { offers.push_back(std::move(entry)); }, person.Get(), true);
  EXPECT_TRUE(offers.empty());

  AutoArray<RString> texts;
  // Lock's condition is false, yet its texts are given: looking up texts checks the index only,
  // not whether the action is offered.
  EXPECT_TRUE(crate->GetActionTexts(texts, ActionBasic(action_type::kUserType, crate.Get(), {1}), person.Get()));
  ASSERT_EQ(texts.Size(), 2);
  EXPECT_EQ(std::string(texts[1].CStr()), "Lock it");
  texts.Clear();
  // The type has three actions, so index 3 is the first one out of range. The call returns false,
  // leaves the list empty and reports to the chat.
  EXPECT_FALSE(crate->GetActionTexts(texts, ActionBasic(action_type::kUserType, crate.Get(), {3}), person.Get()));
  EXPECT_EQ(texts.Size(), 0);
  // Exactly one message is expected, which also shows that the valid index above wrote none.
  EXPECT_EQ(services_.chat, std::vector<std::string>{"System: User Action corrupted"});
}

// The server's check: each refused request runs nothing and is counted.
TEST_F(UserActionTest, TheServerPerformsOnlyWhatTheEntityOffersTheSendersPersonNow) {
  // The person stands at 1.5 and the far one at 2.5, on either side of the action's radius.
  const Ref<EntityAI> box = EntityAt(type_.Get(), 0.0f, 0.0f);
  const Ref<EntityAI> other = EntityAt(type_.Get(), 0.5f, 0.0f);
  const Ref<EntityAI> person = EntityAt(type_.Get(), 1.5f, 0.0f);
  const Ref<EntityAI> far = EntityAt(type_.Get(), 2.5f, 0.0f);
  const int32_t open = box->AddUserAction("Open", "open.sqf", GameValue(), 0.0f, true, false, -1, "");
  const int32_t hidden = box->AddUserAction("Hidden", "hidden.sqf", GameValue(), 0.0f, true, false, -1, "false");
  // The other entity has an action of an id the box never gave.
  other->AddUserAction("Mine", "mine.sqf", GameValue(), 0.0f, true, false, -1, "");
  other->AddUserAction("Mine", "mine.sqf", GameValue(), 0.0f, true, false, -1, "");
  // Ids are counted per entity. The box has given two and the other entity three, so the third is
  // an id the box does not know; the assertion below confirms it before the table relies on it.
  const int32_t othersOnly = other->AddUserAction("Mine", "mine.sqf", GameValue(), 0.0f, true, false, -1, "");
  ASSERT_EQ(box->FindUserActionById(othersOnly), nullptr);

  struct Case {
    const char* what;
    EntityAI* person;
    EntityAI* target;
    int32_t type;
    int32_t id;
  };
  // Each row spoils one part of an otherwise acceptable request, so a refusal points to the check
  // that made it.
  const Case refused[] = {
      {"condition false on the server", person.Get(), box.Get(), action_type::kUser, hidden},
      {"another entity's action id", person.Get(), box.Get(), action_type::kUser, othersOnly},
      {"an id nobody has", person.Get(), box.Get(), action_type::kUser, 42},
      {"beyond the action's radius", far.Get(), box.Get(), action_type::kUser, open},
      {"no person of the sender", nullptr, box.Get(), action_type::kUser, open},
      {"no such entity", person.Get(), nullptr, action_type::kUser, open},
      {"an action type nobody registered", person.Get(), box.Get(), 4321, open},
      {"a type the entity does not offer", person.Get(), box.Get(), action_type::kLightOn, -1},
  };
  EntityActionRequests requests;
  int64_t counted = 0;
  for (const Case& c : refused) {
    services_.started.clear();
    // An id of -1 in the table stands for an action without parameters, so no word is written for
    // it.
    InputAction request = ActionBasic(c.type, c.target, c.id >= 0 ? std::vector<int32_t>{c.id}
                                                                    : std::vector<int32_t>{})
                              .ToRequest();
    EXPECT_FALSE(requests.Start(3, c.person, request, c.target)) << c.what;
    EXPECT_TRUE(services_.started.empty()) << c.what;
    // The counter is never reset, so it must grow by exactly one per row: a request refused twice
    // or not counted would put it out of step.
    EXPECT_EQ(requests.Refused(), ++counted) << c.what;
    EXPECT_TRUE(Logged("action refused")) << c.what;
  }
  services_.started.clear();
  const InputAction asked = ActionBasic(action_type::kUser, box.Get(), {open}).ToRequest();
  // The same action was refused above for the far person, for no person and for no entity. Its
  // success here shows that those refusals came from the person and the target, not from the
  // action.
  EXPECT_TRUE(requests.Start(3, person.Get(), asked, box.Get()));
  ASSERT_EQ(services_.started.size(), 1u);
  EXPECT_EQ(services_.started[0].file, "open.sqf");
}

TEST_F(UserActionTest, AnObjectScriptsActionRunsOnlyAsItsScriptOffersItAndOnlyWithinReach) {
  const Ref<EntityAI> box = EntityAt(type_.Get(), 0.0f, 0.0f);
  const Ref<EntityAI> person = EntityAt(type_.Get(), 1.5f, 0.0f);
  const Ref<EntityAI> far = EntityAt(type_.Get(), 2.5f, 0.0f);
  const ActionScript offered(box.Get(), "Search", 7, {1, 2, 3});
  // The menu stays installed until the end of the test. It refers to the box, which is declared
  // earlier and so outlives it.
  const OfferingScript script(*box, offered);
  struct Case {
    const char* what;
    EntityAI* person;
    EntityAI* target;
    InputAction request;
  };
  // A matching name and target are not enough: the id and the script's own bytes must equal the
  // offer's too. With {9, 9, 9} in place of {1, 2, 3}, or id 8 in place of 7, the request matches
  // no offer.
  const Case refused[] = {
      {"other script values than the offer's", person.Get(), box.Get(),
       ActionScript(box.Get(), "Search", 7, {9, 9, 9}).ToRequest()},
      {"another id", person.Get(), box.Get(),
       ActionScript(box.Get(), "Search", 8, {1, 2, 3}).ToRequest()},
      {"beyond the type's radius", far.Get(), box.Get(), offered.ToRequest()},
      {"no target", person.Get(), nullptr, offered.ToRequest()},
      {"bytes cut short", person.Get(), box.Get(),
       [&] {
         // The request is cut after it was built, since an action object would produce only
         // complete bytes. It then ends one byte short of the full form.
         InputAction cut = offered.ToRequest();
         cut.params.pop_back();
         return cut;
       }()},
  };
  EntityActionRequests requests;
  int64_t counted = 0;
  for (const Case& c : refused) {
    EXPECT_FALSE(requests.Start(3, c.person, c.request, c.target)) << c.what;
    EXPECT_EQ(requests.Refused(), ++counted) << c.what;
  }
  // The record is not cleared between rows, so this single check covers every refused request.
  EXPECT_TRUE(services_.onAction.empty());
  // A failed start has to stop the test here, because the checks below read the first record.
  ASSERT_TRUE(requests.Start(3, person.Get(), offered.ToRequest(), box.Get()));
  ASSERT_EQ(services_.onAction.size(), 1u);
  EXPECT_EQ(services_.onAction[0].target, box.Get());
  EXPECT_EQ(services_.onAction[0].id, 7);
  EXPECT_EQ(services_.onAction[0].person, person.Get());
  // The script gets back its own three bytes alone, without the name and id that travelled in the
  // same request.
  EXPECT_EQ(services_.onAction[0].params, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
