// A character's variable subscriptions, the synchronised variable list in
// use, and the script's own synchronisation bytes.
#include "entities/entity_script_sync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_events.h"
#include "entities/person.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "objects/object_world.h"
#include "src/base_world/entity_flags.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace {

using entities_test::EntityTest;

// Holds its own copies of the texts, so a record stays valid after the pointers passed to the
// sender are gone.
struct SentSubscription {
  std::string name;
  float importance;
  std::string code;
};
// Global because the sender is installed as a plain function pointer and can carry no fixture with
// it; the fixture empties it for each test.
std::vector<SentSubscription> gSent;

void RecordSent(Person&, const char* name, float importance, const char* code) {
  gSent.push_back({name, importance, code});
}

class SubscriptionTest : public EntityTest {
 protected:
  // The compiler goes in before the handler text is added below, and the one it replaces is kept
  // for the destructor.
  SubscriptionTest() : compiler_(GlobalGameState()), previousCompiler_(InstallConfigCodeCompiler(&compiler_)) {
    InstallObjectWorld(&objects_);
    InstallVariableSubscriptionSender(&RecordSent);
    gSent.clear();
    // The handler appends to this variable, so it has to be an array before the first event is
    // raised.
    GlobalGameState().VarSet("synced", GameValue(GameArrayType()), false, false, nullptr);
    // Element 1 of the event's arguments is the variable's name, which is all the tests collect.
    person_->AddEventHandler(EntityEventTypeFromName("VariableSynchronized"), "synced = synced + [_this select 1]");
  }
  ~SubscriptionTest() override {
    // The person goes first, while the sender, the object world and the compiler are still
    // installed.
    person_.Free();
    InstallVariableSubscriptionSender(nullptr);
    InstallObjectWorld(nullptr);
    InstallConfigCodeCompiler(previousCompiler_);
    // The script variables are global and outlive the fixture, so the collected names are cleared
    // for later tests.
    GlobalGameState().VarSet("synced", GameValue(), false, false, nullptr);
  }
  // Gives the names of all events since the test began, in order. If the variable is no longer an
  // array, the loop ends at once and the list is empty.
  static std::vector<std::string> Raised() {
    const GameValue synced = GlobalGameState().VarGet("synced", false, nullptr);
    std::vector<std::string> names;
    for (int32_t i = 0; synced.GetType() == GameArray && i < synced.GetArray().Size(); ++i)
      names.emplace_back(synced.GetArray()[i].GetString().CStr());
    return names;
  }
  // Compiles the text to instructions, because a subscription takes its code both as text and in
  // compiled form.
  static GameInstructionList Code(const char* text) {
    GameInstructionList code;
    const SourceDoc doc{RString(text)};
    SourceDocPos position(doc);
    GlobalGameState().CompileStatements(doc, position, code, false, nullptr);
    return code;
  }

  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previousCompiler_;
  entities_test::OneObjectWorld objects_;
  // Declared before the person, which is constructed from it.
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<Person> person_{new Person(nullptr, type_.Get(), CreationRecord{})};
};

TEST_F(SubscriptionTest, NamesCompareInLowerCaseAndOnlyNewNamesRaiseTheEvent) {
  person_->SubscribeVariable("Health", 1.0f, "", {});
  // Differs only in letter case, so it finds the stored "health" and replaces its importance of 1
  // with 2.
  person_->SubscribeVariable("health", 2.0f, "", {});
  ASSERT_EQ(person_->Subscriptions().size(), 1u);
  EXPECT_EQ(std::string(person_->Subscriptions()[0].name.CStr()), "health");
  EXPECT_FLOAT_EQ(person_->Subscriptions()[0].importance, 2.0f);
  EXPECT_EQ(Raised(), std::vector<std::string>{"health"}) << "re-subscribing raises nothing";

  // Unsubscribing a name never subscribed still raises, and adds nothing.
  person_->SubscribeVariable("Blood", 0.0f, "", {});
  EXPECT_EQ(person_->Subscriptions().size(), 1u);
  EXPECT_EQ(Raised(), (std::vector<std::string>{"health", "blood"}));
  // Unsubscribing a subscribed one takes it out without an event.
  person_->SubscribeVariable("HEALTH", -1.0f, "", {});
  EXPECT_TRUE(person_->Subscriptions().empty());
  // Still the two earlier names: the removal raised no third event.
  EXPECT_EQ(Raised().size(), 2u);
}

TEST_F(SubscriptionTest, OnlyASubscriptionWithCodeGoesToTheOtherSide) {
  // An empty instruction list keeps the subscription on this side: it is stored but not handed to
  // the sender.
  person_->SynchronizeVariable("Local", 1.0f, "", {});
  EXPECT_EQ(person_->Subscriptions().size(), 1u);
  EXPECT_TRUE(gSent.empty());
  const GameInstructionList code = Code("x = 1");
  // Without this, text that failed to compile would look like a subscription without code, and the
  // check below would fail for the wrong reason.
  ASSERT_FALSE(code.Empty());
  person_->SynchronizeVariable("Shared", 0.5f, "x = 1", code);
  ASSERT_EQ(gSent.size(), 1u);
  // The name is sent in lower case, as it is stored, while the code text goes unchanged.
  EXPECT_EQ(gSent[0].name, "shared");
  EXPECT_FLOAT_EQ(gSent[0].importance, 0.5f);
  EXPECT_EQ(gSent[0].code, "x = 1");
}

TEST_F(SubscriptionTest, ACharacterKeepsAtMostItsCapOfSubscriptions) {
  for (size_t i = 0; i < Person::kMaxSubscriptions + 3; ++i)
    person_->SubscribeVariable(("v" + std::to_string(i)).c_str(), 1.0f, "", {});
  // The last three names are refused and logged rather than pushing out older ones.
  EXPECT_EQ(person_->Subscriptions().size(), Person::kMaxSubscriptions);
  EXPECT_TRUE(Logged("keeps at most 256 variable subscriptions"));
  // An existing one is still changed.
  person_->SubscribeVariable("V0", 3.0f, "", {});
  EXPECT_FLOAT_EQ(person_->Subscriptions()[0].importance, 3.0f);
}

// The list alternates names and importances, so these four values make two variables.
constexpr const char* kSyncConfig = R"(class CfgVehicles {
  class Synced { scope = 2; simulation = "scripted"; model = ""; synchronizedVariables[] = {"Wet", 0.5, "temp", 2}; };
};)";

TEST_F(SubscriptionTest, AnEntityWithoutItsOwnListUsesItsTypes) {
  ParamFile config;
  entities_test::ParseConfig(config, kSyncConfig);
  const ParamEntryPtr entry = config.FindEntry("CfgVehicles")->FindEntry("Synced");
  {
    // The inner block makes the entity and its type go before the bank is released, and the bank
    // is released before the config they were loaded from is destroyed.
    const Ref<EntityAIType> synced(new EntityAIType(entry));
    synced->Load(entry, nullptr);
    const Ref<Person> person(new Person(nullptr, synced.Get(), CreationRecord{}));
    std::vector<SynchronizedVariableRecord> list = person->GetSynchronizedVariableList();
    ASSERT_EQ(list.size(), 2u);
    // Names from the config are put in lower case on loading, just as subscribed ones are.
    EXPECT_EQ(list[0].name, "wet");
    EXPECT_FLOAT_EQ(list[1].importance, 2.0f);
    EXPECT_TRUE(person->FindSynchronizedVariableRecord("temp").has_value());
    // The lookup does not convert its argument, so callers must pass the name already in lower
    // case.
    EXPECT_FALSE(person->FindSynchronizedVariableRecord("Temp").has_value()) << "letter case counts";
    person->SubscribeVariable("Stamina", 1.5f, "", {});
    list = person->GetSynchronizedVariableList();
    // A single subscription replaces the type's two variables completely; the lists are not
    // merged.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "stamina");
  }
  GVehicleTypeBank().ReleaseCache();
}

// The error weighing skips the variables of an entity that answers it has
// no list: the answer must agree with the list itself in every case.
TEST_F(SubscriptionTest, WhetherAnEntityHasAListAgreesWithTheList) {
  ParamFile config;
  entities_test::ParseConfig(config, kSyncConfig);
  const ParamEntryPtr entry = config.FindEntry("CfgVehicles")->FindEntry("Synced");
  {
    const Ref<EntityAIType> synced(new EntityAIType(entry));
    synced->Load(entry, nullptr);
    const Ref<EntityAI> typed(new EntityAI(nullptr, synced.Get(), CreationRecord{}));
    // Uses the fixture's type, which has no config and so no list to fall back on.
    const Ref<EntityAI> plain(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
    const Ref<Person> subscribed(new Person(nullptr, type_.Get(), CreationRecord{}));
    subscribed->SubscribeVariable("Stamina", 1.5f, "", {});
    struct Case {
      const char* what;
      const EntityAI* entity;
      bool hasList;
    };
    // Covers a list from the type, a list from the person, and both ways of having none. Each
    // entity is asked for the short answer and for the list, so the two cannot drift apart
    // unnoticed.
    for (const Case& c : {Case{"type's list", typed.Get(), true}, Case{"neither list", plain.Get(), false},
                          Case{"person without subscriptions", person_.Get(), false},
                          Case{"person's subscriptions", subscribed.Get(), true}}) {
      EXPECT_EQ(c.entity->HasSynchronizedVariableList(), c.hasList) << c.what;
      EXPECT_EQ(!c.entity->GetSynchronizedVariableList().empty(), c.hasList) << c.what;
    }
  }
  GVehicleTypeBank().ReleaseCache();
}

// What the script layer was asked to write and read.
class RecordingHooks final : public ScriptSynchronizationHooks {
 public:
  bool Write(EntityAI&, std::vector<uint8_t>& bytes) override {
    ++writes;
    // The call is counted first, so an attempt shows even when there is no method. Returning false
    // leaves the bytes as they came.
    if (!hasMethods) return false;
    bytes = written;
    return true;
  }
  bool Read(EntityAI&, std::span<const uint8_t> bytes) override {
    // Copied, because a span only refers to the caller's bytes and may not be valid when the test
    // looks.
    read.emplace_back(bytes.begin(), bytes.end());
    return hasMethods;
  }
  bool hasMethods = true;
  std::vector<uint8_t> written;
  int writes = 0;
  std::vector<std::vector<uint8_t>> read;
};

class ScriptSyncTest : public EntityTest {
 protected:
  // Assigned in the body, after the members have been initialised; set any earlier, the null
  // initialiser of previous_ would overwrite it.
  ScriptSyncTest() { previous_ = InstallScriptSynchronizationHooks(&hooks_); }
  // Puts back what was installed before and not simply null, so hooks set up elsewhere survive the
  // test.
  ~ScriptSyncTest() override { InstallScriptSynchronizationHooks(previous_); }
  RecordingHooks hooks_;
  ScriptSynchronizationHooks* previous_ = nullptr;
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<EntityAI> entity_{new EntityAI(nullptr, type_.Get(), CreationRecord{})};
};

TEST_F(ScriptSyncTest, WritingClearsTheRequestAndKeepsTheBytesWithoutAMethod) {
  AutoArray<uint8_t> bytes;
  // A marker value that shows whether the buffer was overwritten.
  bytes.Add(7);
  entity_->RequestScriptSynchronization();
  EXPECT_TRUE(entity_->WantsScriptSynchronization());
  hooks_.hasMethods = false;
  entity_->WriteScriptSynchronization(bytes);
  // The request is dropped even though nothing was written, so an entity without a method does not
  // keep asking.
  EXPECT_FALSE(entity_->WantsScriptSynchronization());
  ASSERT_EQ(bytes.Size(), 1);
  EXPECT_EQ(bytes[0], 7);

  hooks_.hasMethods = true;
  hooks_.written = {1, 2, 3};
  entity_->WriteScriptSynchronization(bytes);
  ASSERT_EQ(bytes.Size(), 3);
  EXPECT_EQ(bytes[2], 3);
  // More than a remote call may carry is not sent.
  hooks_.written.assign(kMaxScriptSynchronizationBytes + 1, 0);
  entity_->WriteScriptSynchronization(bytes);
  EXPECT_EQ(bytes.Size(), 3);
}

TEST_F(ScriptSyncTest, OnlyNonEmptyBytesWithinTheCapAreRead) {
  // Empty input is dropped before it reaches the hooks, so a script method is not called with
  // nothing to read.
  entity_->ReadScriptSynchronization({});
  EXPECT_TRUE(hooks_.read.empty());
  // Just over the limit on the receiving side, which checks the size itself and does not rely on
  // the sender having done so.
  const std::vector<uint8_t> big(kMaxScriptSynchronizationBytes + 1, 0);
  entity_->ReadScriptSynchronization(big);
  EXPECT_TRUE(hooks_.read.empty());
  const std::vector<uint8_t> some = {4, 5};
  entity_->ReadScriptSynchronization(some);
  // A count of one also shows that neither of the refused calls got through.
  ASSERT_EQ(hooks_.read.size(), 1u);
  EXPECT_EQ(hooks_.read[0], some);
}

}  // namespace
