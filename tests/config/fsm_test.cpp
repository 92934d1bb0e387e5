/*
 * Checks that a state machine is saved with its class name and made again from it. Tests register
 * makers in the shared factory list; SerializeFSM writes the object as a member class with the
 * record's name in "typeInfoName", and on loading finds the record, calls its maker and lets the
 * new object read its members. The text a maker gives its TestFSM shows afterwards which one ran.
 * Registrations are local objects, so the list is as before when a test ends.
 */
#include "config/fsm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/param_file.h"
#include "tests/config/config_fixture.h"

namespace {

using vorn::test::LoadFrom;
using vorn::test::RecordingFrameFunctions;
using vorn::test::SavedRoot;
using vorn::test::Slot;

// A state machine of a test class; which record it says it belongs to is
// set per instance.
class TestFSM : public FSM {
 public:
  // The record is kept as a plain pointer and not owned, so the registration it comes from has to
  // outlive the machine. A null record makes a machine that cannot name its class.
  explicit TestFSM(const FSMClassRecord* record = nullptr, std::string made = "") : record_(record), made_(made) {}
  const char* GetStateName() const override { return "idle"; }
  void SetTimeOut(float) override {}
  float TimeOutLeft() const override { return 0.0f; }
  bool TimedOut() const override { return false; }
  bool Update(FSMContext*) override { return true; }
  void Init() override { SetCurrentState(0); }
  const FSMClassRecord* GetClassName() const override { return record_; }
  // The base part goes first, and its error ends the call before "steps" is touched. "steps" needs
  // version 1, which is why the tests save with version 1 and the file built by hand holds a
  // "version" entry.
  LSError Serialize(ParamArchive& archive) override {
    if (const LSError result = FSM::Serialize(archive)) return result;
    return archive.SerializeInt("steps", steps, 1);
  }

  const std::string& Made() const { return made_; }
  int32_t steps = 0;

 private:
  const FSMClassRecord* record_;
  std::string made_;
};

std::unique_ptr<FSM> MakeScripted() { return std::make_unique<TestFSM>(nullptr, "scripted"); }
std::unique_ptr<FSM> MakeScriptedAgain() { return std::make_unique<TestFSM>(nullptr, "scripted again"); }
std::unique_ptr<FSM> MakeEntity() { return std::make_unique<TestFSM>(nullptr, "entity"); }

// The cast gives null for an empty pointer as well as for an object of another class, so one check
// against null covers both.
const TestFSM* Loaded(const std::unique_ptr<FSM>& fsm) { return dynamic_cast<const TestFSM*>(fsm.get()); }

TEST(FSMTest, StartsWithoutAState) {
  TestFSM fsm;
  EXPECT_EQ(fsm.CurrentState(), -1);
  fsm.Init();
  EXPECT_EQ(fsm.CurrentState(), 0);
}

TEST(FSMTest, ASavedStateMachineIsMadeAgainFromItsClassName) {
  const FactoryRegistration<FSM> scripted(FSMFactoryList(), "FSMScripted", &MakeScripted);
  const FactoryRegistration<FSM> entity(FSMFactoryList(), "FSMEntity", &MakeEntity);
  ParamArchiveSave save(1);
  auto saved = std::make_unique<TestFSM>(&scripted.Record());
  saved->steps = 7;
  std::unique_ptr<FSM> held = std::move(saved);
  ASSERT_EQ(SerializeFSM(save, "brain", held, 0), LSOK);
  const ParamEntryPtr member = SavedRoot(save).FindEntry("brain");
  ASSERT_TRUE(member);
  EXPECT_STREQ(member->GetClassInterface()->FindEntry("typeInfoName")->GetValueString().CStr(), "FSMScripted");

  // The target already holds a machine, to show that loading replaces it: afterwards Made() gives
  // "scripted" and not "previous".
  std::unique_ptr<FSM> loaded = std::make_unique<TestFSM>(nullptr, "previous");
  ASSERT_EQ(SerializeFSM(*LoadFrom(SavedRoot(save)), "brain", loaded, 0), LSOK);
  ASSERT_NE(Loaded(loaded), nullptr);
  EXPECT_EQ(Loaded(loaded)->Made(), "scripted");
  EXPECT_EQ(Loaded(loaded)->steps, 7);
}

TEST(FSMTest, AClassWithoutARecordSavesNoNameAndLoadsAsNone) {
  RecordingFrameFunctions recorder;
  ParamArchiveSave save(1);
  std::unique_ptr<FSM> held = std::make_unique<TestFSM>();
  ASSERT_EQ(SerializeFSM(save, "brain", held, 0), LSOK);
  const ParamEntryPtr member = SavedRoot(save).FindEntry("brain");
  ASSERT_TRUE(member);
  EXPECT_FALSE(member->GetClassInterface()->FindEntry("typeInfoName"));

  std::unique_ptr<FSM> loaded = std::make_unique<TestFSM>();
  ASSERT_EQ(SerializeFSM(*LoadFrom(SavedRoot(save)), "brain", loaded, 0), LSOK);
  EXPECT_EQ(loaded, nullptr);
  // The load itself returned LSOK: a missing class name costs the object and is reported through
  // the recorder, but does not stop the rest of a load.
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "Error"));
}

struct NameCase {
  const char* name;
  const char* saved;  // null: no "typeInfoName"
  const char* made;   // null: none
  bool error;
};

class FSMClassNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FSMClassNames, FindTheRecordIgnoringCaseTheLastAddedFirst) {
  const NameCase& c = GetParam();
  const FactoryRegistration<FSM> scripted(FSMFactoryList(), "FSMScripted", &MakeScripted);
  const FactoryRegistration<FSM> entity(FSMFactoryList(), "FSMEntity", &MakeEntity);
  // Added last, it shadows the first record of the name.
  const FactoryRegistration<FSM> again(FSMFactoryList(), "fsmScripted", &MakeScriptedAgain);
  ParamFile file;
  file.AddInt("version", 1);
  ParamClass* const brain = file.AddClass("brain");
  // A null leaves the entry out altogether, while an empty text adds an entry with nothing in it.
  // Both cases must end without an object and with an error.
  if (c.saved != nullptr) brain->Add("typeInfoName", c.saved);
  brain->AddInt("steps", 3);
  RecordingFrameFunctions recorder;
  std::unique_ptr<FSM> loaded;
  ASSERT_EQ(SerializeFSM(*LoadFrom(file), "brain", loaded, 0), LSOK);
  if (c.made == nullptr) {
    EXPECT_EQ(loaded, nullptr);
  } else {
    ASSERT_NE(Loaded(loaded), nullptr);
    EXPECT_EQ(Loaded(loaded)->Made(), c.made);
  }
  // Compares in both directions, so a name that is merely unknown must stay quiet while an empty
  // or missing one must be reported.
  EXPECT_EQ(recorder.Contains(Slot::ErrF, "Error"), c.error);
}

// "fsmscripted" matches two records and gets the later one. "FSMScriptedMission" begins with a
// registered name, but a prefix is no match. The first field becomes part of the gtest name, so it
// must be unique and hold letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Names, FSMClassNames,
                         ::testing::Values(NameCase{"otherCase", "FSMENTITY", "entity", false},
                                           NameCase{"shared", "fsmscripted", "scripted again", false},
                                           NameCase{"unknown", "FSMScriptedMission", nullptr, false},
                                           NameCase{"empty", "", nullptr, true},
                                           NameCase{"missing", nullptr, nullptr, true}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(FSMTest, AnAbsentMemberClassLeavesNone) {
  ParamFile file;
  std::unique_ptr<FSM> loaded = std::make_unique<TestFSM>();
  ASSERT_EQ(SerializeFSM(*LoadFrom(file), "brain", loaded, 0), LSOK);
  EXPECT_EQ(loaded, nullptr);
}

TEST(FSMTest, ARecordGoneWithItsClassIsNotFound) {
  {
    const FactoryRegistration<FSM> scripted(FSMFactoryList(), "FSMScripted", &MakeScripted);
    EXPECT_NE(FindInFactoryList(FSMFactoryList(), "FSMScripted"), nullptr);
  }
  EXPECT_EQ(FindInFactoryList(FSMFactoryList(), "FSMScripted"), nullptr);
}

}  // namespace
