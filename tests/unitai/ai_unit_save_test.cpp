// The unit's saved state: what a fresh agent writes, how its keys load
// back with their defaults, a plan being made, a brain of an unknown kind,
// the plain record of earlier saves, the references to team members, and
// the reaction and conversation machines a save holds (kept, stepped with
// the person and released once they end).

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "entities/person.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "tests/support/temp_dir.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_team_member.h"
#include "unitai/fsm/brain_fsm.h"
#include "unitai/fsm/fsm_type_bank.h"

namespace {

using vehicles_test::VehicleTest;

// Writes the agent as the class "Brain" of a version 1 archive and returns the text. The checks
// are EXPECT and not ASSERT, because ASSERT can only return from a void function; after a failure
// the text is still returned.
std::string Save(AIAgent& agent) {
  ParamArchiveSave archive(1);
  class Record final : public SerializeClass {
   public:
    explicit Record(AIAgent& agent) : agent_(agent) {}
    LSError Serialize(ParamArchive& archive) override { return agent_.Serialize(archive); }

   private:
    AIAgent& agent_;
  } record(agent);
  EXPECT_EQ(archive.SerializeObject("Brain", record, 1), LSOK);
  QOStrStream out;
  EXPECT_TRUE(archive.SaveStream(out));
  // Copied by length, so the result does not depend on a closing zero and outlives the stream.
  return std::string(out.GetData(), out.GetTotal());
}

// A text without a version is of the first archive version.
std::string Versioned(const std::string& text) {
  // With position 0, rfind can match only at the very start, so this is a prefix test: "class
  // Brain {...}" becomes "version=1;class Brain {...}", while a text that begins with "version" is
  // returned unchanged.
  return text.rfind("version", 0) == 0 ? text : "version=1;" + text;
}

// Counterpart of Save that also takes hand-written text. It returns the first error and does not
// go on to the second pass after one, so callers check the result before they look at the agent.
LSError Load(const std::string& given, AIAgent& agent) {
  const std::string text = Versioned(given);
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad archive;
  EXPECT_TRUE(archive.LoadStream(in));
  class Record final : public SerializeClass {
   public:
    explicit Record(AIAgent& agent) : agent_(agent) {}
    LSError Serialize(ParamArchive& archive) override { return agent_.Serialize(archive); }

   private:
    AIAgent& agent_;
  } record(agent);
  // The same record is read twice, with the pass number set before each round. Whatever the agent
  // loads must therefore stand a second reading: a list that only appended would come out doubled.
  for (int32_t pass = 1; pass <= 2; ++pass) {
    archive.SetPass(pass);
    if (const LSError error = archive.SerializeObject("Brain", record, 1); error != LSOK) return error;
  }
  return LSOK;
}

// Whether the saved text holds the fragment, spaces left out of both.
bool Has(const std::string& text, const char* fragment) {
  // Only spaces and tabs go; line breaks stay, so a fragment has to lie within one line of the
  // text. With them gone, state = "WAIT" and state="WAIT" compare equal. Case still counts, so
  // "mode=" does not match "planningMode=".
  const auto squeeze = [](std::string s) {
    std::erase_if(s, [](char c) { return c == ' ' || c == '\t'; });
    return s;
  };
  return squeeze(text).find(squeeze(fragment)) != std::string::npos;
}

// Gives the persons of these tests a real agent as their unit. The tests dereference
// Brain()->Unit()->GetAgent() without a check and rely on the factory installed here.
class AIUnitSaveTest : public VehicleTest {
 protected:
  // The factory is swapped in the initializer list, after the base fixture is built and before
  // UseVehicles runs. The one it replaced is kept so that the destructor can put it back for other
  // tests.
  AIUnitSaveTest() : previous_(InstallPersonBrainFactory(&MakeAgentForPerson)) { UseVehicles(""); }
  ~AIUnitSaveTest() override { InstallPersonBrainFactory(previous_); }

 private:
  PersonBrainFactory previous_;
};

// The state is written even for a fresh agent: its Wait is not what a missing key loads as, which
// is Busy (see the next test). Left out, a waiting unit would come back busy.
TEST_F(AIUnitSaveTest, AFreshAgentWritesItsStateButNoValueAtItsDefault) {
  AIAgent agent(nullptr);
  const std::string saved = Save(agent);
  EXPECT_TRUE(Has(saved, "agentType=\"Agent\"")) << saved;
  EXPECT_TRUE(Has(saved, "state=\"WAIT\"")) << saved;
  EXPECT_TRUE(Has(saved, "teamMemberType=\"Agent\"")) << saved;
  // These are bare substrings, so each one rules out every key that contains it, not just the key
  // of that exact name.
  for (const char* key : {"semaphore", "mode=", "lifeState", "planningMode", "captive", "Info", "targetKB"})
    EXPECT_FALSE(Has(saved, key)) << key << "\n" << saved;
  AIAgent loaded(nullptr);
  // Set to something other than Wait first, so that the Wait found after loading can only have
  // come from the saved text.
  loaded.SetState(UnitState::Delay, true);
  ASSERT_EQ(Load(saved, loaded), LSOK);
  EXPECT_EQ(loaded.GetState(), UnitState::Wait);
  // The text holds no key for this mode or the move mode, so these two show what an agent has when
  // its save is silent about them.
  EXPECT_EQ(loaded.GetCombatMode(), kCombatModeYellow);
  EXPECT_EQ(loaded.GetMoveMode(), UnitMoveMode::Normal);
}

// Each case adds its keys to the same required ones and loads them into a new agent, so nothing
// carries over from one case to the next.
TEST_F(AIUnitSaveTest, LoadedValuesAndDefaultsFollowTheKeys) {
  // The keys to add, and the values the agent must have afterwards.
  struct Case {
    const char* keys;
    UnitState state;
    int32_t lifeState;
    int32_t combatMode;
  };
  // The keys given in every case, so that a case fails or passes by its own keys alone. The end of
  // the test shows that leaving out delay makes the load fail.
  const char* const required = "agentType=\"Agent\";delay=0;nextTaskId=0;fromEditor=0;";
  // A missing state gives Busy. "PLANNING" comes back as Init, so a plan that was being made is
  // begun again and not resumed. Names match whatever their case, as "cargo" shows; "UNCONSCIOUS"
  // becomes 3 and "RED" becomes 4.
  const Case cases[] = {
      {"", UnitState::Busy, 0, kCombatModeYellow},
      {"state=\"PLANNING\";", UnitState::Init, 0, kCombatModeYellow},
      {"state=\"cargo\";lifeState=\"UNCONSCIOUS\";semaphore=\"RED\";", UnitState::Cargo, 3, 4},
      // A name no table holds keeps the default.
      {"state=\"FLYING\";lifeState=\"ZOMBIE\";", UnitState::Busy, 0, kCombatModeYellow},
  };
  for (const Case& c : cases) {
    AIAgent agent(nullptr);
    const std::string text = std::string("class Brain {") + required + c.keys + "};";
    ASSERT_EQ(Load(text, agent), LSOK) << text;
    EXPECT_EQ(agent.GetState(), c.state) << text;
    EXPECT_EQ(agent.GetLifeState(), c.lifeState) << text;
    EXPECT_EQ(agent.GetCombatMode(), c.combatMode) << text;
    // An unknown name in state or lifeState does not refuse the unit; a refusal is about the
    // agentType, as a later test shows.
    EXPECT_FALSE(agent.RefusedOnLoad());
  }
  // The same required keys without delay: here the load returns an error, where the optional keys
  // above fell back to a default.
  AIAgent missing(nullptr);
  EXPECT_NE(Load("class Brain { agentType=\"Agent\"; nextTaskId=0; fromEditor=0; };", missing), LSOK);
}

// Gives one person's unit a set of values, then loads its save into the unit of a second person,
// so that whatever matches afterwards has travelled through the text.
TEST_F(AIUnitSaveTest, APersonsUnitKeepsItsIdentityStateAndTeamValuesOverASave) {
  const Ref<Person> person = MakePerson();
  AIAgent& agent = *person->Brain()->Unit()->GetAgent();
  // The identity is set on the person, not on the unit. After the load the name is read from the
  // other person's info, but speaker and pitch from the unit itself.
  person->Info()._name = "Jan Novak";
  person->Info()._speaker = "Male02";
  person->Info()._pitch = 1.02f;
  agent.SetLifeState(static_cast<int32_t>(LifeState::Unconscious));
  agent.SetCombatMode(1);
  agent.SetPlanningMode(PlanningMode::LeaderDirect);
  agent.SetMoveMode(UnitMoveMode::Exact);
  // The name is accepted in lower case; the check below expects exactly the auto-target flag and
  // no other.
  agent.SetDisabledAIByName("autotarget", true);
  agent.SetSkill(0.35f);
  // Ids count up from 0, so taking two uses 0 and 1 and the next to be given is 2. Were the
  // counter not saved, a loaded unit would hand out ids its earlier tasks already have.
  agent.TakeTaskId();
  agent.TakeTaskId();
  agent.SetFromEditor(true);
  AutoArray<RString> resources;
  resources.Add("radio");
  agent.SetResources(resources);
  agent.AddTargetKnowledge().SetSide(0);
  const std::string saved = Save(agent);

  const Ref<Person> other = MakePerson();
  AIAgent& loaded = *other->Brain()->Unit()->GetAgent();
  ASSERT_EQ(Load(saved, loaded), LSOK) << saved;
  EXPECT_STREQ(other->Info()._name.CStr(), "Jan Novak");
  EXPECT_STREQ(loaded.speaker.CStr(), "Male02");
  EXPECT_FLOAT_EQ(loaded.pitch, 1.02f);
  EXPECT_EQ(loaded.GetLifeState(), 3);
  EXPECT_EQ(loaded.GetCombatMode(), 1);
  EXPECT_EQ(loaded.GetPlanningMode(), PlanningMode::LeaderDirect);
  EXPECT_EQ(loaded.GetMoveMode(), UnitMoveMode::Exact);
  EXPECT_EQ(loaded.GetDisabledAI(), kDisabledAutoTarget);
  EXPECT_FLOAT_EQ(loaded.skill, 0.35f);
  EXPECT_EQ(loaded.NextTaskId(), 2);
  EXPECT_TRUE(loaded.FromEditor());
  ASSERT_EQ(loaded.Resources().Size(), 1);
  EXPECT_STREQ(loaded.Resources()[0].CStr(), "radio");
  // Still one entry after both passes of Load: the second pass must not add the target again.
  ASSERT_EQ(loaded.TargetKB().size(), 1u);
  EXPECT_EQ(loaded.TargetKB()[0]->GetSide(), 0);
  // Compared with the first agent and not with a number, since this test never sets the value; it
  // only has to be the same on both sides of the save.
  EXPECT_EQ(loaded.ExpensiveThinkFrac(), agent.ExpensiveThinkFrac());
  // A name that stands for no AI part is reported by a false return.
  EXPECT_FALSE(loaded.SetDisabledAIByName("NOSUCH", true));
}

TEST_F(AIUnitSaveTest, ABrainOfAnUnknownKindIsRefusedAndAnEarlierPlainRecordStillLoads) {
  AIAgent unknown(nullptr);
  // The load itself succeeds although the kind is refused, so a caller has to ask RefusedOnLoad as
  // well. The required keys are absent here too, which shows that the kind is judged before they
  // are read.
  ASSERT_EQ(Load("class Brain { agentType=\"Team\"; };", unknown), LSOK);
  EXPECT_TRUE(unknown.RefusedOnLoad());
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Unknown agent type: Team"));

  // Saves made before units had kinds hold the plain record.
  AIAgent plain(nullptr);
  // Without an agentType the text is read as the plain record: delay and the other required keys
  // are not asked for, and lifeState is a number and not a name.
  ASSERT_EQ(Load("class Brain { lifeState=1; captive=1; skill=0.5; speaker=\"Male03\"; pitch=0.97; };", plain),
            LSOK);
  EXPECT_FALSE(plain.RefusedOnLoad());
  EXPECT_EQ(plain.GetLifeState(), 1);
  EXPECT_EQ(plain.captive, 1);
  EXPECT_FLOAT_EQ(plain.skill, 0.5f);
  EXPECT_STREQ(plain.speaker.CStr(), "Male03");
}

// A reference loads as null when its type is not an agent's or is missing, and also when the type
// fits but the id is 0.
TEST_F(AIUnitSaveTest, TeamMemberReferencesNameAgentsOnly) {
  for (const char* given : {"class R { teamMemberType=\"Team\"; oid=5; };", "class R { oid=5; };",
                           "class R { teamMemberType=\"Group\"; oid=5; };",
                           "class R { teamMemberType=\"agent\"; oid=0; };"}) {
    const std::string text = Versioned(given);
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad archive;
    ASSERT_TRUE(archive.LoadStream(in));
    ParamArchive child;
    ASSERT_TRUE(archive.OpenSubclass("R", child));
    EXPECT_EQ(LoadTeamMemberRef(child), nullptr) << text;
    // Each subclass opened is closed again before its archive goes out of scope at the end of the
    // round.
    archive.CloseSubclass(child);
  }
  // An agent with no person writes id 0, the same id that loads as no member above, so such a
  // reference does not lead back to it.
  AIAgent agent(nullptr);
  ParamArchiveSave archive(1);
  EXPECT_EQ(agent.SaveRef(archive), LSOK);
  QOStrStream out;
  ASSERT_TRUE(archive.SaveStream(out));
  const std::string saved(out.GetData(), out.GetTotal());
  EXPECT_TRUE(Has(saved, "teamMemberType=\"Agent\"")) << saved;
  EXPECT_TRUE(Has(saved, "oid=0")) << saved;
}

}  // namespace

namespace {

// The person as the member class "Person" of an archive.
class PersonRecord final : public SerializeClass {
 public:
  // Keeps only a reference, so the person must outlive the record.
  explicit PersonRecord(Person& person) : person_(person) {}
  LSError Serialize(ParamArchive& archive) override { return person_.Serialize(archive); }

 private:
  Person& person_;
};

// A person's save holds its unit under "Brain": a person loaded from it
// (as after a restart) has the unit's state and identity back.
TEST_F(AIUnitSaveTest, APersonSavedAndLoadedAgainKeepsItsUnit) {
  const Ref<Person> person = MakePerson();
  AIAgent& agent = *person->Brain()->Unit()->GetAgent();
  person->Info()._name = "Boris Horak";
  agent.SetLifeState(static_cast<int32_t>(LifeState::Unconscious));
  agent.SetCombatMode(4);
  agent.SetSkill(0.25f);
  agent.SetState(UnitState::Delay, true);

  // Uses the person's own brain version, where the unit saves above use version 1. The text later
  // goes to the loader as it was written, without Versioned.
  ParamArchiveSave save(Person::kBrainArchiveVersion);
  PersonRecord saved(*person);
  ASSERT_EQ(save.SerializeObject("Person", saved, 1), LSOK);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));
  const std::string text(out.GetData(), out.GetTotal());
  ASSERT_TRUE(Has(text, "class Brain")) << text;

  const Ref<Person> loaded = MakePerson();
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  PersonRecord loading(*loaded);
  // The two passes of Load again, but for a whole person, with the pass number and the archive's
  // error context in the failure message.
  for (int32_t pass = 1; pass <= 2; ++pass) {
    load.SetPass(pass);
    ASSERT_EQ(load.SerializeObject("Person", loading, 1), LSOK) << pass << " " << ParamArchive::GetErrorContext().CStr();
  }
  ASSERT_NE(loaded->Brain(), nullptr);
  AIBrain* const unit = loaded->Brain()->Unit();
  ASSERT_NE(unit, nullptr);
  // The unit must point to the person it was loaded into, not to the one that was saved.
  EXPECT_EQ(unit->GetPerson(), loaded.Get());
  EXPECT_STREQ(loaded->Info()._name.CStr(), "Boris Horak");
  EXPECT_EQ(unit->GetLifeState(), 3);
  EXPECT_EQ(unit->GetCombatMode(), 4);
  EXPECT_FLOAT_EQ(unit->skill, 0.25f);
  EXPECT_EQ(unit->GetState(), UnitState::Delay);

  // A brain of a kind this server does not make is dropped with its line.
  const std::string foreign = std::string(text).replace(text.find("agentType=\"Agent\""), 17, "agentType=\"Robot\"");
  // MakePerson gives this one a unit of its own, so the null brain expected below means that the
  // load took it away and did not just fail to add one.
  const Ref<Person> refused = MakePerson();
  QIStrStream foreignIn(foreign.data(), static_cast<int32_t>(foreign.size()));
  ParamArchiveLoad foreignLoad;
  ASSERT_TRUE(foreignLoad.LoadStream(foreignIn));
  // One pass is enough: the refusal takes effect in the first.
  foreignLoad.SetPass(1);
  PersonRecord refusing(*refused);
  // The person still loads without an error; only its brain is lost.
  ASSERT_EQ(foreignLoad.SerializeObject("Person", refusing, 1), LSOK);
  EXPECT_EQ(refused->Brain(), nullptr);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Unknown agent type: Robot"));
}

// A machine that reacts once: its first step leaves "react" for the final
// "over", its second ends it.
constexpr const char* kReactOnce =
    "class FSM { fsmName = \"react once\"; initState = \"react\"; finalStates[] = {\"over\"}; class States {"
    " class react { name = \"react\"; init = \"\"; class Links {"
    "   class calm { priority = 1; to = \"over\"; condition = \"\"; action = \"\"; }; }; };"
    " class over { name = \"over\"; init = \"\"; }; }; };";

// Adds the one-step machine file and a way to put machines into a unit's save, so that the tests
// need no real reaction or conversation to start them.
class UnitMachinesSaveTest : public AIUnitSaveTest {
 protected:
  UnitMachinesSaveTest() {
    InstallUnitFSMs();
    // Written into the fixture's temporary directory, a member, so the file is there for as long
    // as the test loads machines from it.
    file_ = dir_.Write("react_once.fsm", kReactOnce).string();
  }

  // The agent's save with a never-stepped machine of the file under each
  // key, as a save made while the unit reacted and listened holds them.
  std::string SaveWithMachines(AIAgent& agent, std::initializer_list<const char*> keys) const {
    std::string text = Save(agent);
    // The last "};" closes the class Brain. Inserting in front of it makes the machines members of
    // the unit; after it they would be classes beside the unit.
    const size_t end = text.rfind("};");
    EXPECT_NE(end, std::string::npos) << text;
    std::string machines;
    for (const char* key : keys) {
      // A new machine for each key, saved before any step, so its current state is still "react".
      std::unique_ptr<FSM> machine =
          std::make_unique<AIBrainFSMScripted>(FSMTypeBank::New(file_.c_str()), space_.Get());
      ParamArchiveSave archive(1);
      EXPECT_EQ(SerializeFSM(archive, key, machine, 1), LSOK);
      QOStrStream out;
      EXPECT_TRUE(archive.SaveStream(out));
      const std::string saved(out.GetData(), out.GetTotal());
      // Cuts off what the archive writes ahead of the first class, such as its version, which must
      // not appear again inside Brain.
      machines += saved.substr(saved.find("class "));
    }
    return text.insert(end, machines);
  }

  vorn::test::TempDir dir_;
  std::string file_;
  // One variable space shared by all the machines this fixture makes.
  Ref<GameDataNamespace> space_ = new GameDataNamespace(&GlobalGameState(), "unit machines test");
};

// Follows the machines through load, one step, a second save and load, and the step that ends
// them.
TEST_F(UnitMachinesSaveTest, AUnitKeepsItsReactionAndConversationMachinesAndListensWhileItHasOne) {
  const Ref<Person> person = MakePerson();
  AIAgent& agent = *person->Brain()->Unit()->GetAgent();
  ASSERT_EQ(Load(SaveWithMachines(agent, {"reactionFSM", "conversationFSM"}), agent), LSOK);
  ASSERT_NE(agent.GetReactionFSM(), nullptr);
  ASSERT_NE(agent.GetConversationFSM(), nullptr);
  EXPECT_STREQ(agent.GetReactionFSM()->GetStateName(), "react");
  // One listener, although Load reads the record twice: the second pass must not count the unit
  // again.
  EXPECT_EQ(agent.Conversation().ListenerCount(), 1);

  // One step: both leave their first state; the unit saves them there.
  person->Simulate(0.1f, 0);
  // "over" is a final state, but reaching it does not release the machine yet; that takes one more
  // step. So a save made at this moment still has to hold both.
  EXPECT_STREQ(agent.GetReactionFSM()->GetStateName(), "over");
  EXPECT_STREQ(agent.GetConversationFSM()->GetStateName(), "over");
  const std::string saved = Save(agent);
  EXPECT_TRUE(Has(saved, "class reactionFSM")) << saved;
  EXPECT_TRUE(Has(saved, "typeInfoName=\"AIBrainFSMScripted\"")) << saved;
  EXPECT_TRUE(Has(saved, "curState=\"over\"")) << saved;

  const Ref<Person> other = MakePerson();
  AIAgent& loaded = *other->Brain()->Unit()->GetAgent();
  ASSERT_EQ(Load(saved, loaded), LSOK) << saved;
  ASSERT_NE(loaded.GetReactionFSM(), nullptr);
  ASSERT_NE(loaded.GetConversationFSM(), nullptr);
  // The loaded machine goes on from "over" and does not start again at "react".
  EXPECT_STREQ(loaded.GetConversationFSM()->GetStateName(), "over");
  EXPECT_EQ(loaded.Conversation().ListenerCount(), 1);

  // The next step ends both: they are released, and the unit no longer
  // counts itself a listener.
  other->Simulate(0.1f, 0);
  EXPECT_EQ(loaded.GetReactionFSM(), nullptr);
  EXPECT_EQ(loaded.GetConversationFSM(), nullptr);
  EXPECT_EQ(loaded.Conversation().ListenerCount(), 0);
  const std::string after = Save(loaded);
  // A released machine leaves no class in the save, so a later load does not bring it back.
  EXPECT_FALSE(Has(after, "reactionFSM")) << after;
  EXPECT_FALSE(Has(after, "conversationFSM")) << after;
}

// In each case the unit holds both machines but must not run them; they are neither stepped nor
// released.
TEST_F(UnitMachinesSaveTest, AUnitThatCannotActOrIsAPlayersKeepsItsMachinesUnstepped) {
  // What the case is called in failure messages, and the change that stops the unit from stepping
  // its machines.
  struct Case {
    const char* name;
    std::function<void(Person&, AIBrain&)> setUp;
  };
  const Case cases[] = {
      {"dead", [](Person&, AIBrain& unit) { unit.SetLifeState(static_cast<int32_t>(LifeState::Dead)); }},
      {"a player's", [](Person& person, AIBrain&) { person.SetRemotePlayer(2); }},
      {"machines off", [](Person&, AIBrain& unit) { unit.SetDisabledAIByName("FSM", true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ref<Person> person = MakePerson();
    AIAgent& agent = *person->Brain()->Unit()->GetAgent();
    ASSERT_EQ(Load(SaveWithMachines(agent, {"reactionFSM", "conversationFSM"}), agent), LSOK);
    // Applied after the load, so the machines are already held when the unit becomes unable to run
    // them.
    c.setUp(*person, agent);
    // Two steps, because that is what an acting unit needs to go from "react" to "over" and then
    // release the machine. Still being in "react" afterwards shows that neither step reached it.
    person->Simulate(0.1f, 0);
    person->Simulate(0.1f, 0);
    ASSERT_NE(agent.GetReactionFSM(), nullptr);
    ASSERT_NE(agent.GetConversationFSM(), nullptr);
    EXPECT_STREQ(agent.GetReactionFSM()->GetStateName(), "react");
    // The unit counts as a listener for as long as it holds the conversation machine, even while
    // the machine stands still.
    EXPECT_EQ(agent.Conversation().ListenerCount(), 1);
  }
}

// A saved machine whose class this server cannot make again (unknown, or
// a task's, which only its task makes) is dropped with a line; the rest of
// the unit loads.
TEST_F(UnitMachinesSaveTest, ASavedMachineOfNoClassTheServerMakesIsDroppedWithALine) {
  for (const char* className : {"NoSuchMachine", "AITeamMemberFSMScripted"}) {
    SCOPED_TRACE(className);
    const Ref<Person> person = MakePerson();
    AIAgent& agent = *person->Brain()->Unit()->GetAgent();
    std::string text = Save(agent);
    // The lifeState key is placed behind the bad machine on purpose: its value 2 for "ASLEEP"
    // shows that loading went on past the dropped class.
    text.insert(text.rfind("};"), std::string("class conversationFSM { typeInfoName=\"") + className +
                                      "\"; curState=\"react\"; }; lifeState=\"ASLEEP\";");
    ASSERT_EQ(Load(text, agent), LSOK) << text;
    EXPECT_EQ(agent.GetConversationFSM(), nullptr);
    // A dropped conversation must not leave the unit counted as a listener, since no machine would
    // ever end to take the count back.
    EXPECT_EQ(agent.Conversation().ListenerCount(), 0);
    EXPECT_EQ(agent.GetLifeState(), 2);
    EXPECT_TRUE(Logged("the saved conversationFSM is of no known state-machine class: dropped"));
  }
}

}  // namespace
