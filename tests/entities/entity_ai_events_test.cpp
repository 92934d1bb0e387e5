// Raising an AI entity's events: Init at once and every other event in
// the World's postponed-event pass, nothing for an entity deleted before
// the pass, the run-time handlers before the type's configured handler,
// the values asked of HandleDamage and HandleHeal, the event tables'
// names, and the cap on argument arrays.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_events.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "objects/object_world.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_ai_events_test {

// Positions in the entity event table. They have to match the order of its names: "Killed", for
// one, is looked up as 0 in the table test below.
constexpr int32_t kCargoIn = 35;
constexpr int32_t kInit = 13;
constexpr int32_t kKilled = 0;
constexpr int32_t kHandleDamage = 18;
constexpr int32_t kHandleHeal = 22;
constexpr int32_t kItemAttached = 33;

// Holds postponed events until the test runs the pass, as the World does:
// events posted while it runs join the same pass.
class QueueingWorld final : public ObjectWorld {
 public:
  // Installs itself for its own lifetime, so the fixture needs no further step for postponed
  // events to arrive here.
  QueueingWorld() { InstallObjectWorld(this); }
  ~QueueingWorld() override { InstallObjectWorld(nullptr); }
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { queue_.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  void RunPass() {
    // Goes by index and reads the size anew each round, because Process may post further events
    // and make the vector reallocate. An iterator would be invalid then, and an event added during
    // the pass would be missed.
    for (size_t i = 0; i < queue_.size(); ++i) {
      // A copy of the reference, not a reference into the vector, keeps the event alive and in
      // place while the queue grows under it.
      const Ref<PostponedObjectEvent> event = queue_[i];
      event->Process();
    }
    queue_.clear();
  }
  size_t Waiting() const { return queue_.size(); }

 private:
  std::vector<Ref<PostponedObjectEvent>> queue_;
};

// The handlers append a word to the global eventLog, which makes the order they ran in visible.
// Crate has configured handlers for Killed and HandleDamage, Tin one for Init, and Plain and Bag
// none.
const char* const kConfig =
    "class Crate { scope = 2; class EventHandlers {"
    "  Killed = \"eventLog = eventLog + ['configured']\";"
    "  HandleDamage = \"0.5\"; }; };"
    "class Plain { scope = 2; };"
    "class Bag { scope = 2; itemsCargoSize[] = {2, 2}; };"
    "class Tin { scope = 2; class EventHandlers { Init = \"eventLog = eventLog + ['init']\"; }; };";

class EntityAIEventsTest : public entities_test::EntityTest {
 protected:
  // The compiler is installed in the initialiser list, before the body loads types whose handlers
  // are code. It has to be declared ahead of previousCompiler_, since members are initialised in
  // the order of their declaration.
  EntityAIEventsTest() : compiler_(GlobalGameState()), previousCompiler_(InstallConfigCodeCompiler(&compiler_)) {
    entities_test::ParseConfig(config_, kConfig);
    crate_ = new EntityAIType(config_.FindEntry("Crate"));
    crate_->Load(config_.FindEntry("Crate"), nullptr);
    plain_ = new EntityAIType(config_.FindEntry("Plain"));
    bag_ = new EntityAIType(config_.FindEntry("Bag"));
    bag_->Load(config_.FindEntry("Bag"), nullptr);
    tin_ = new EntityAIType(config_.FindEntry("Tin"));
    tin_->Load(config_.FindEntry("Tin"), nullptr);
    ClearLog();
  }
  // The types go before the bank's cache, then the earlier compiler is put back. The log variable
  // is reset as well, because the global game state outlives the fixture.
  ~EntityAIEventsTest() override {
    crate_.Free();
    plain_.Free();
    bag_.Free();
    tin_.Free();
    GVehicleTypeBank().ReleaseCache();
    InstallConfigCodeCompiler(previousCompiler_);
    GlobalGameState().VarSet("eventLog", GameValue(), false, false, nullptr);
  }

  // An empty array and not an unset variable, so that the first handler's "eventLog + [...]" has
  // an array to add to.
  static void ClearLog() { GlobalGameState().VarSet("eventLog", GameValue(GameArrayType()), false, false, nullptr); }
  // Gives an empty list when the variable holds no array, so a log that was overwritten looks the
  // same as one nothing was written to.
  static std::vector<std::string> Log() {
    const GameValue log = GlobalGameState().VarGet("eventLog", false, nullptr);
    std::vector<std::string> texts;
    if (log.GetType() != GameArray) return texts;
    for (int32_t i = 0; i < log.GetArray().Size(); ++i) texts.emplace_back(log.GetArray()[i].GetString().CStr());
    return texts;
  }
  Ref<EntityAI> Make(EntityAIType* type) { return Ref<EntityAI>(new EntityAI(nullptr, type, CreationRecord{})); }
  // The text is put between single quotes inside the handler's code, so it must not contain one
  // itself.
  static void Note(EntityAI& entity, int32_t event, const char* text) {
    entity.AddEventHandler(event, RString((std::string("eventLog = eventLog + ['") + text + "']").c_str()));
  }

  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previousCompiler_;
  QueueingWorld queue_;
  ParamFile config_;
  Ref<EntityAIType> crate_;
  Ref<EntityAIType> plain_;
  Ref<EntityAIType> bag_;
  Ref<EntityAIType> tin_;
};

TEST_F(EntityAIEventsTest, InitRunsAtOnceAndOtherEventsWaitForThePostponedPass) {
  const Ref<EntityAI> entity = Make(plain_.Get());
  Note(*entity, kInit, "init");
  Note(*entity, kItemAttached, "attached");
  Note(*entity, kCargoIn, "cargo");
  entity->OnEvent(kInit);
  // The parent's events may carry a null object: the handler still runs and only its arguments
  // differ.
  entity->OnEventWithObjectAndText(kItemAttached, nullptr, "Battery");
  entity->OnEventWithObject(kCargoIn, nullptr);
  EXPECT_EQ(Log(), std::vector<std::string>{"init"}) << "only Init before the pass";
  // Two of the three events are waiting: Init has run already and was not queued.
  EXPECT_EQ(queue_.Waiting(), 2u);
  queue_.RunPass();
  EXPECT_EQ(Log(), (std::vector<std::string>{"init", "attached", "cargo"})) << "in the order raised";
}

// A new item's Init runs inside the creating call, before it returns; the
// parent's CargoIn of the same call waits for the postponed pass.
TEST_F(EntityAIEventsTest, InitOfAnItemMadeIntoAnInventoryRunsBeforeTheCreationReturns) {
  const Ref<EntityAI> bag = Make(bag_.Get());
  Note(*bag, kCargoIn, "cargo in");
  const Ref<EntityAI> tin = Make(tin_.Get());
  // The entity the World hands out for the next creation. Preparing it here lets the test compare
  // the result of CreateEntityInCargo with an entity it already holds.
  world_.nextVehicle = tin.Get();
  ASSERT_EQ(bag->CreateEntityInCargo("Tin"), tin.Get());
  EXPECT_EQ(Log(), std::vector<std::string>{"init"}) << "Init at once, CargoIn not yet";
  queue_.RunPass();
  EXPECT_EQ(Log(), (std::vector<std::string>{"init", "cargo in"}));
}

TEST_F(EntityAIEventsTest, AnEventWithoutReceiverQueuesNothing) {
  // Plain has no configured handler and none is added, so raising an event must leave the queue
  // empty rather than post one that does nothing.
  const Ref<EntityAI> entity = Make(plain_.Get());
  EXPECT_FALSE(entity->HasEventHandler(kCargoIn));
  entity->OnEventWithObject(kCargoIn, nullptr);
  entity->OnEvent(kKilled);
  EXPECT_EQ(queue_.Waiting(), 0u);
  // Valid events run from 0 to kEntityEventCount - 1. The value just outside either end is
  // answered with false and not used as an index.
  EXPECT_FALSE(entity->HasEventHandler(-1));
  EXPECT_FALSE(entity->HasEventHandler(kEntityEventCount));
  // A configured handler is a receiver.
  EXPECT_TRUE(Make(crate_.Get())->HasEventHandler(kKilled));
}

TEST_F(EntityAIEventsTest, AnEntityDeletedBeforeThePassReceivesNone) {
  Ref<EntityAI> entity = Make(plain_.Get());
  Note(*entity, kCargoIn, "cargo");
  entity->OnEventWithObject(kCargoIn, nullptr);
  // Drops the test's reference while the event is still queued. The event must not keep the entity
  // alive or run its handlers, so the pass leaves the log empty.
  entity.Free();
  queue_.RunPass();
  EXPECT_TRUE(Log().empty());
}

TEST_F(EntityAIEventsTest, RunTimeHandlersRunInTheirOrderBeforeTheConfiguredOne) {
  // Crate has a configured Killed handler, which comes last although it existed before the two
  // added here.
  const Ref<EntityAI> entity = Make(crate_.Get());
  Note(*entity, kKilled, "first");
  Note(*entity, kKilled, "second");
  entity->OnEventWithObject(kKilled, nullptr);
  queue_.RunPass();
  EXPECT_EQ(Log(), (std::vector<std::string>{"first", "second", "configured"}));
}

TEST_F(EntityAIEventsTest, HandleDamageAsksTheRunTimeHandlersAndFallsBackOnTheConfiguredValue) {
  struct Case {
    const char* handler;  // null: none added at run time
    float answered;
  };
  // "x = 1" is an assignment without a result, so the answer falls back to the configured 0.5,
  // while "0.2" answers for itself. With no run-time handler AskHandleDamage gives 0, even though
  // a configured one exists.
  const Case cases[] = {
      {"x = 1", 0.5f},  // no value: the configured handler's
      {"0.2", 0.2f},
      {nullptr, 0.0f},  // only a configured handler: not asked
  };
  for (const Case& c : cases) {
    const Ref<EntityAI> entity = Make(crate_.Get());
    if (c.handler != nullptr) entity->AddEventHandler(kHandleDamage, c.handler);
    EXPECT_FLOAT_EQ(entity->AskHandleDamage("head", 0.9f, nullptr, "bullet", GameValue()), c.answered)
        << (c.handler != nullptr ? c.handler : "none");
    // Starts false so that a true afterwards can only come from the call; the check on the plain
    // entity below starts from true for the same reason.
    bool answered = false;
    entity->HandleDamage(-1, 0.9f, nullptr, "bullet", GameValue(), answered);
    EXPECT_TRUE(answered) << "the configured handler is a receiver";
  }
  const Ref<EntityAI> plain = Make(plain_.Get());
  bool answered = true;
  // With no receiver the damage passed in, 0.9, comes back unchanged and the flag is cleared.
  EXPECT_FLOAT_EQ(plain->HandleDamage(-1, 0.9f, nullptr, "bullet", GameValue(), answered), 0.9f);
  EXPECT_FALSE(answered) << "without a receiver the damage stays";
  // The third argument of HandleHeal is the flag passed in, so this handler returns it: true gives
  // true and false gives false.
  plain->AddEventHandler(kHandleHeal, "_this select 2");
  EXPECT_TRUE(plain->HandleHeal(nullptr, true, answered));
  EXPECT_TRUE(answered);
  EXPECT_FALSE(plain->HandleHeal(nullptr, false, answered));
}

TEST_F(EntityAIEventsTest, AnArgumentArrayIsCutAtItsCapWithOneLine) {
  const Ref<EntityAI> entity = Make(plain_.Get());
  entity->AddEventHandler(kCargoIn, "eventLog = eventLog + [str (count _this)]");
  GameArrayType many;
  // Six more than the cap: with 64 kept, 70 go in. The handler logs the count it was given, so the
  // cut is seen from the receiving side.
  for (int32_t i = 0; i < kMaxEventArguments + 6; ++i) many.Add(GameValue(static_cast<float>(i)));
  entity->DoEventArgs(kCargoIn, GameValue(many));
  queue_.RunPass();
  EXPECT_EQ(Log(), std::vector<std::string>{std::to_string(kMaxEventArguments)});
  EXPECT_TRUE(Logged("arguments, the first 64 kept"));
}

TEST(EntityEventTables, UnknownNamesGiveOnePastTheirTables) {
  struct Case {
    const char* name;
    int32_t event;
    int32_t uiAction;
  };
  // Each name is looked up in both tables. The entity events end at 55 and the UI actions at 5, so
  // 56 and 6 mean unknown. "userANIMdone" is found in spite of its case, "ControlsShifted" is in
  // both tables under different numbers, and the empty name is in neither.
  const Case cases[] = {
      {"Killed", 0, 6},          {"userANIMdone", 55, 6}, {"NoSuchEvent", 56, 6},
      {"ended", 56, 0},          {"ControlsShifted", 30, 5}, {"", 56, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntityEventTypeFromName(c.name), c.event) << c.name;
    EXPECT_EQ(UIActionEventFromName(c.name), c.uiAction) << c.name;
  }
  // The way back accepts the unknown value too: one past the table gives an empty text, so the
  // result of a failed lookup can be passed on without a check.
  EXPECT_STREQ(EntityEventName(56), "");
  EXPECT_STREQ(UIActionEventName(1), "SelectedActionPerformed");
  EXPECT_STREQ(UIActionEventName(6), "");
}

}  // namespace entity_ai_events_test
