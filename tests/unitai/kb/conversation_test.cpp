// Conversations between units: a told sentence travels on the speaker's
// channel and makes an AI receiver start its topic's task, a receiver
// without a reaction only notes whom it listens to, only owners tell and
// react, and a player's side runs its handler scripts with the message's
// variables or is offered the answering menu.

#include "unitai/kb/conversation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "core/time.h"
#include "missions/tasks/diary.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_team_member.h"
#include "unitai/fsm/ai_task.h"
#include "unitai/fsm/ai_task_type.h"
#include "unitai/kb/kb_menu.h"
#include "unitai/radio/radio_message_talk.h"
#include "unitai/radio/radio_message_text.h"

namespace conversation_test {
namespace {

using vehicles_test::VehicleTest;
using vorn::test::Slot;

// One task, Answer, and one topic, Talk, with a single sentence. %target in the sentence is
// replaced by the Target argument's text, so "the well" gives "Where is the well?". The only
// reply, "Here.", stands under Default.
constexpr const char* kConfig = R"(
class CfgTasks {
  class Answer { name = "Answer"; fsm = ""; condition = ""; description = ""; destination = ""; resources[] = {}; };
};
class CfgTalkTopics {
  class Talk {
    class Arguments {};
    class Sentences {
      class Ask { text = "Where is %target?"; speech[] = {"where", "%target"}; class Arguments { class Target { type = "simple"; }; }; };
    };
    class UI { class Arguments {}; class Responses { class Default { class Reply { show = ""; text = "Here."; sentence = "Ask"; class Arguments {}; }; }; }; };
    startWithVocal[] = {};
    startWithConsonant[] = {};
    class Special {};
  };
};
)";

// Two soldiers with AI agents as brains, who can both run the Answer task. Topics are not given
// here, as the tests differ in which side has which handler.
class ConversationTest : public VehicleTest {
 protected:
  // The factory is replaced before the constructor's body makes the soldiers, because their brains
  // come from it. The previous one is kept for the destructor.
  ConversationTest() : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    // The order counts: the classes and the configuration come first, and the soldiers last, as
    // they are built from the Soldier class and its task list.
    UseVehicles(" class Soldier : PersonBase { agentTasks[] = {\"Answer\"}; };");
    entities_test::ParseConfig(GlobalConfig(), kConfig);
    InstallUnitTasks();
    InstallRadioMessageKinds();
    speaker_ = MakeSoldier();
    receiver_ = MakeSoldier();
  }
  ~ConversationTest() override {
    // The units' task kinds hold their classes: the units go first.
    speaker_ = nullptr;
    receiver_ = nullptr;
    // The configuration and the brain factory are global, so both are put back for the tests that
    // follow.
    GlobalConfig().Clear();
    InstallPersonBrainFactory(previousFactory_);
  }

  Ref<Person> MakeSoldier() { return Ref<Person>(new Person(nullptr, PlainType("Soldier"), CreationRecord{})); }
  // Goes through brain and unit without checks, so it is only for persons made while the fixture's
  // factory is installed.
  static AIAgent& Unit(Person& person) { return *person.Brain()->Unit()->GetAgent(); }

  // Gives the unit the topic with that AI reaction and player handler.
  static void GiveTopic(AIBrain& unit, const char* handlerAI, const GameValue& handlerPlayer = GameValue()) {
    // An empty handlerAI means no reaction, and a nil handlerPlayer means no script. Otherwise
    // handlerAI names a task class, and handlerPlayer holds the code to run.
    Ref<KBTopic> topic = new KBTopicExt;
    topic->Load("Talk", "#Talk", handlerAI, handlerPlayer);
    unit.AddKBTopic(topic);
  }

  // The unit must have been given the topic first, because the message is made by its own KB
  // center. The ids are in lower case while the configuration has Talk and Ask; the lookup ignores
  // case.
  static Ref<KBMessageInfo> Ask(AIBrain& unit, float target) {
    const Ref<KBMessageInfo> info = unit.GetKBCenter()->CreateMessage("talk", GameValue("ask"), {});
    EXPECT_TRUE(info);
    // The EXPECT above does not stop the function, so a missing message is left alone here and
    // handed back as null.
    if (info) info->Message()->SetArgument("Target", GameValue(target), "the well", {RString("well")});
    return info;
  }

  // Steps the speaker's channel until it has said everything.
  static void Speak(AIBrain& unit) {
    // One hundred steps of 0.1 s make 10 s on the channel. Only the radio is stepped, and the
    // global clock is not set here, so a test that needs a sentence to age moves the clock itself.
    for (int step = 0; step < 100; ++step) unit.SimulateRadio(0.1f);
  }

  vorn::test::ReportLogOpen logOpen_;
  vorn::test::RecordingFrameFunctions recorded_;
  Ref<Person> speaker_;
  Ref<Person> receiver_;

 private:
  PersonBrainFactory previousFactory_;
};

TEST_F(ConversationTest, AToldSentenceMakesTheReceiverStartItsTopicsTask) {
  AIAgent& speaker = Unit(*speaker_);
  AIAgent& receiver = Unit(*receiver_);
  // Without the task type the receiver could not react, and the failure further down would point
  // to the wrong place.
  ASSERT_NE(receiver.FindTaskType("Answer"), nullptr);
  // The speaker needs the topic only to form the message, so it has no handler. The receiver's
  // "answer" finds the class Answer, as case does not matter.
  GiveTopic(speaker, "");
  GiveTopic(receiver, "answer");
  const Ref<KBMessageInfo> info = Ask(speaker, 3.0f);
  // Puts the sentence on the speaker's channel and returns. Both sides are counted from now on,
  // but the receiver reacts only once the sentence has been said.
  ConversationInitiate(speaker, &receiver, info, false, 0);
  EXPECT_EQ(speaker.Conversation().SpeakerCount(), 1) << "a sentence on its way counts";
  EXPECT_EQ(receiver.Conversation().ListenerCount(), 1);
  EXPECT_TRUE(receiver.Tasks().empty()) << "nothing happens before it is said";
  Speak(speaker);

  ASSERT_EQ(receiver.Tasks().size(), 1u);
  const AITask& task = *receiver.Tasks()[0];
  EXPECT_EQ(task.GetType(), receiver.FindTaskType("Answer"));
  EXPECT_FLOAT_EQ(task.GetPriority(), 100.0f);
  EXPECT_EQ(receiver.Conversation().ConversingWith(), speaker_.Get());
  // A message waits among the talk events until something takes it up; here the new task did.
  EXPECT_TRUE(receiver.Conversation().TalkEvents().empty()) << "the task took the message up";
  // The memory is kept per receiver, and the ids match in any case. The last argument is how many
  // seconds back to look.
  EXPECT_TRUE(speaker.Conversation().WasSaid(receiver_.Get(), "TALK", "ask", 10.0f));
  // The same sentence asked about with another receiver was not said.
  EXPECT_FALSE(speaker.Conversation().WasSaid(speaker_.Get(), "Talk", "Ask", 10.0f));
  // An empty topic or sentence id asks for any.
  EXPECT_TRUE(speaker.Conversation().WasSaid(receiver_.Get(), "", "", 10.0f));
  EXPECT_TRUE(speaker.Conversation().WasSaid(receiver_.Get(), "talk", "", 10.0f));
  EXPECT_TRUE(speaker.Conversation().WasSaid(receiver_.Get(), "", "ASK", 10.0f));
  // The other id is left open, so a wrong sentence or topic must fail by itself.
  EXPECT_FALSE(speaker.Conversation().WasSaid(receiver_.Get(), "", "bye", 10.0f));
  EXPECT_FALSE(speaker.Conversation().WasSaid(receiver_.Get(), "other", "", 10.0f));
  // The counts follow the message's life: they go back when it has left the channel, or a unit
  // would seem to be talking for good.
  EXPECT_EQ(speaker.Conversation().SpeakerCount(), 0) << "the said message is gone";
  EXPECT_EQ(receiver.Conversation().ListenerCount(), 0);
}

TEST_F(ConversationTest, AReceiverWithoutAReactionOrWithAnUnknownTaskOnlyNotesItsPartner) {
  // An empty handler and one that names no task of the unit must end alike: the partner is noted,
  // no task starts, and no message is left waiting.
  for (const char* handler : {"", "NoSuchTask"}) {
    // A new receiver for each handler, so that the partner noted in the first round cannot satisfy
    // the check in the second.
    const Ref<Person> receiverPerson = MakeSoldier();
    AIAgent& speaker = Unit(*speaker_);
    AIAgent& receiver = Unit(*receiverPerson);
    GiveTopic(speaker, "");
    GiveTopic(receiver, handler);
    // Called directly, without the radio, so only the reaction itself is tested.
    ConversationReact(receiver, &speaker, Ask(speaker, 1.0f));
    EXPECT_EQ(receiver.Conversation().ConversingWith(), speaker_.Get()) << handler;
    EXPECT_TRUE(receiver.Tasks().empty()) << handler;
    EXPECT_TRUE(receiver.Conversation().TalkEvents().empty()) << handler;
  }
}

TEST_F(ConversationTest, OnlyOwnersTellAndReactAndTheDeadSayNothing) {
  AIAgent& speaker = Unit(*speaker_);
  AIAgent& receiver = Unit(*receiver_);
  // Makes the empty task list at the end mean something: the receiver could have started the task.
  ASSERT_NE(receiver.FindTaskType("Answer"), nullptr);
  GiveTopic(speaker, "");
  GiveTopic(receiver, "Answer");
  // Telling belongs to the machine that owns the speaker, so the call is turned down with a log
  // line.
  speaker.SetLocal(false);
  ConversationInitiate(speaker, &receiver, Ask(speaker, 1.0f), false, 0);
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Conversation - need to be initiated by the speaker owner"));
  // Local again, so that the next refusal can only come from the receiver.
  speaker.SetLocal(true);
  receiver.SetLocal(false);
  ConversationReact(receiver, &speaker, Ask(speaker, 1.0f));
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Conversation - reacting person need to be local"));
  // The refusal comes before anything is noted, so not even the partner is set.
  EXPECT_EQ(receiver.Conversation().ConversingWith(), nullptr);
  receiver.SetLocal(true);
  receiver.SetLifeState(1);
  // Both sides are local now, so only the receiver's death can stop the sentence.
  ConversationInitiate(speaker, &receiver, Ask(speaker, 1.0f), false, 0);
  EXPECT_EQ(receiver.Conversation().ListenerCount(), 0) << "a dead receiver is told nothing";
  // The channel is still run, to show that nothing was queued that could arrive later.
  Speak(speaker);
  EXPECT_TRUE(receiver.Tasks().empty());
}

TEST_F(ConversationTest, APlayersHandlerSeesTheMessagesVariablesAndOnlyANonEmptyArrayIsAnAnswer) {
  AIAgent& player = Unit(*speaker_);
  AIAgent& partner = Unit(*receiver_);
  struct Case {
    const char* handler;
    int answers;  // -1: the menu is offered
  } const cases[] = {
      {"[_target, _topic, _sentenceid]", 3},
      {"42", 0},
      {"'text'", 0},
      {"[]", 0},
  };
  for (const Case& c : cases) {
    // A unit of its own for each handler, because the handler belongs to the topic given to the
    // unit.
    const Ref<Person> person = MakeSoldier();
    AIAgent& unit = Unit(*person);
    GiveTopic(unit, "", GameValue(c.handler));
    // The handler runs while the context is being built, so its result can be read at once. The
    // context counts the unit as a speaker for as long as it lives and gives the count back at the
    // end of this round.
    const ConversationContext context(unit, &partner, Ask(unit, 7.0f));
    EXPECT_EQ(unit.Conversation().SpeakerCount(), 1);
    // A handler that yields a number, a string or an empty array leaves an empty array here, so
    // the result is an array whatever the script returned.
    ASSERT_EQ(context.Result().GetType(), GameArray) << c.handler;
    // ASSERT, since the elements are indexed below.
    ASSERT_EQ(context.Result().GetArray().Size(), c.answers) << c.handler;
    EXPECT_FALSE(context.MenuInfo()) << "a handler ran: no menu";
    if (c.answers == 3) {
      EXPECT_FLOAT_EQ(context.Result().GetArray()[0].GetScalar(), 7.0f) << "Target is _target";
      // The topic keeps the spelling given to CreateMessage, "talk", while the sentence id comes
      // back as the configuration spells it, "Ask".
      EXPECT_STREQ(context.Result().GetArray()[1].GetString().CStr(), "talk") << "the topic as the message names it";
      EXPECT_STREQ(context.Result().GetArray()[2].GetString().CStr(), "Ask");
    }
  }
  EXPECT_EQ(player.Conversation().SpeakerCount(), 0);
  EXPECT_EQ(partner.Conversation().ListenerCount(), 0) << "each context gave its count back";

  // Without a handler the menu answering the sentence is offered.
  GiveTopic(player, "");
  const ConversationContext menu(player, &partner, Ask(player, 1.0f));
  // A nil result tells this case from a handler without an answer, which gives an empty array.
  EXPECT_TRUE(menu.Result().IsNull());
  ASSERT_TRUE(menu.MenuInfo() && menu.MenuInfo()->root);
  // The text comes from the Default responses, as the configuration has none for Ask in
  // particular.
  EXPECT_STREQ(menu.MenuInfo()->root->Child(0)->GetText().CStr(), "Here.");
}

// The unit's saved record, as the unit save writes and reads it.
class UnitRecord final : public SerializeClass {
 public:
  explicit UnitRecord(AIAgent& agent) : agent_(agent) {}
  LSError Serialize(ParamArchive& archive) override { return agent_.Serialize(archive); }

 private:
  AIAgent& agent_;
};

// The counterpart of LoadUnit, which has to use the same object name and version.
std::string SaveUnit(AIAgent& agent) {
  ParamArchiveSave archive(1);
  UnitRecord record(agent);
  EXPECT_EQ(archive.SerializeObject("Brain", record, 1), LSOK);
  QOStrStream out;
  EXPECT_TRUE(archive.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

LSError LoadUnit(const std::string& saved, AIAgent& agent) {
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with "version". If not, the entry is put in front.
  const std::string text = saved.rfind("version", 0) == 0 ? saved : "version=1;" + saved;
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad archive;
  EXPECT_TRUE(archive.LoadStream(in));
  UnitRecord record(agent);
  // The record is read in two passes over the same archive and unit, and the first error ends the
  // load.
  for (int32_t pass = 1; pass <= 2; ++pass) {
    archive.SetPass(pass);
    if (const LSError error = archive.SerializeObject("Brain", record, 1); error != LSOK) return error;
  }
  return LSOK;
}

TEST_F(ConversationTest, AUnitsOwnTopicsAndTalkEventsLoadBackWithTheUnit) {
  AIAgent& unit = Unit(*speaker_);
  GiveTopic(unit, "answer");
  // The event is added by hand with an empty link for its partner, so the test needs neither radio
  // nor receiver.
  unit.Conversation().AddTalkEvent(TalkEvent{ObjectLink(), Ask(unit, 4.0f)});
  const std::string saved = SaveUnit(unit);

  const Ref<Person> other = MakeSoldier();
  AIAgent& loaded = Unit(*other);
  ASSERT_EQ(LoadUnit(saved, loaded), LSOK) << saved;
  // The loaded unit was given no topic, so a KB center of its own can only come from the record.
  ASSERT_TRUE(loaded.Conversation().HasOwnKBCenter());
  ASSERT_NE(loaded.GetKBCenter()->FindTopic("talk"), nullptr);
  EXPECT_STREQ(loaded.GetKBCenter()->FindTopic("talk")->handlerAI.CStr(), "answer");
  ASSERT_EQ(loaded.Conversation().TalkEvents().size(), 1u);
  const Ref<KBMessageInfo>& event = loaded.Conversation().TalkEvents()[0].event;
  ASSERT_TRUE(event && event->Message());
  // The text is put together from the loaded message, so this also shows that the Target
  // argument's text, "the well", was saved with it.
  EXPECT_STREQ(loaded.GetKBCenter()->GetMessageText(*event, {}).CStr(), "Where is the well?");

  // A fresh unit keeps nothing of conversations in its record.
  const Ref<Person> plain = MakeSoldier();
  // Empty parts are left out rather than written as empty entries.
  const std::string nothing = SaveUnit(Unit(*plain));
  for (const char* key : {"kbCenter", "talkEvents", "conversingWith", "toldMemory"}) {
    EXPECT_EQ(nothing.find(key), std::string::npos) << key;
  }
  // Dying forgets what the unit was told.
  loaded.SetLifeState(1);
  EXPECT_TRUE(loaded.Conversation().TalkEvents().empty());
}

TEST_F(ConversationTest, WhatAUnitToldIsRememberedOverASaveWithItsAge) {
  AIAgent& speaker = Unit(*speaker_);
  AIAgent& receiver = Unit(*receiver_);
  GiveTopic(speaker, "");
  GiveTopic(receiver, "");
  ConversationInitiate(speaker, &receiver, Ask(speaker, 1.0f), false, 0);
  Speak(speaker);
  // A null receiver asks whether the sentence was said to anyone.
  ASSERT_TRUE(speaker.Conversation().WasSaid(nullptr, "talk", "ask", 10.0f));
  // The clock is moved after the telling and before the save, so the sentence is 4 s old when it
  // is written.
  GlobalGameTime += 4.0f;
  const std::string saved = SaveUnit(speaker);
  EXPECT_NE(saved.find("toldMemory"), std::string::npos) << saved;

  const Ref<Person> other = MakeSoldier();
  AIAgent& loaded = Unit(*other);
  ASSERT_EQ(LoadUnit(saved, loaded), LSOK) << saved;
  // The age survives the save: 4 s lies within the last 5 s, but not within the last 3.
  EXPECT_TRUE(loaded.Conversation().WasSaid(nullptr, "Talk", "Ask", 5.0f));
  EXPECT_FALSE(loaded.Conversation().WasSaid(nullptr, "Talk", "Ask", 3.0f)) << "it was told 4 s before the save";
  EXPECT_FALSE(loaded.Conversation().WasSaid(nullptr, "Talk", "Bye", 10.0f));
}

// Persons with a diary that has a conversation page.
class DiaryPersons final : public MissionPersons {
 public:
  // Takes the place of the mission's persons for as long as it lives; the destructor puts the
  // previous ones back.
  explicit DiaryPersons(std::initializer_list<const Object*> persons) : previous_(InstallMissionPersons(this)) {
    for (const Object* person : persons) {
      // Each identity has its own allocation, so the pointers that IdentityOf hands out stay valid
      // when the vector grows.
      held_.emplace_back(person, std::make_unique<Identity>());
      held_.back().second->AddDiaryPage("Conversation", "Conversation", "");
    }
  }
  ~DiaryPersons() override { InstallMissionPersons(previous_); }
  // Gives null for a person that was not named in the constructor.
  Identity* IdentityOf(const Object* object) const override {
    for (const auto& [person, identity] : held_) {
      if (person == object) return identity.get();
    }
    return nullptr;
  }
  // Follows the identity and the page without checks, so it is only for persons named in the
  // constructor.
  const DiaryPage& Page(const Object* person) const { return *IdentityOf(person)->GetDiary().GetPage("Conversation"); }

 private:
  MissionPersons* previous_;
  std::vector<std::pair<const Object*, std::unique_ptr<Identity>>> held_;
};

TEST_F(ConversationTest, BothDiariesKeepASaidSentenceBetweenItsSpeakerAndReceiver) {
  // Has to be in place before the sentence is said, since the records are written at that moment.
  const DiaryPersons persons{speaker_.Get(), receiver_.Get()};
  AIAgent& speaker = Unit(*speaker_);
  AIAgent& receiver = Unit(*receiver_);
  GiveTopic(speaker, "");
  GiveTopic(receiver, "");
  ConversationInitiate(speaker, &receiver, Ask(speaker, 1.0f), false, 0);
  EXPECT_TRUE(persons.Page(speaker_.Get()).GetRecords().empty()) << "not before it is said";
  Speak(speaker);
  for (const Person* side : {speaker_.Get(), receiver_.Get()}) {
    const DiaryPage& page = persons.Page(side);
    // ASSERT, because the first record is read next.
    ASSERT_EQ(page.GetRecords().size(), 1u);
    const DiaryRecord& record = *page.GetRecords()[0];
    EXPECT_STREQ(record.text.CStr(), "Where is the well?");
    // Both diaries hold the same roles: the speaker is the unit and the receiver the target, also
    // in the receiver's own diary.
    EXPECT_EQ(record.unit.Get(), speaker_.Get());
    EXPECT_EQ(record.target.Get(), receiver_.Get());
  }
  // The speaker's identity remembers telling the receiver, the receiver's
  // nothing.
  EXPECT_TRUE(persons.IdentityOf(speaker_.Get())->WasSaid(receiver_.Get(), "Talk", "Ask", 1.0f, GlobalGameTime));
  // With both ids empty this asks for anything at all, so the receiver's identity remembers no
  // telling of any kind.
  EXPECT_FALSE(persons.IdentityOf(receiver_.Get())->WasSaid(speaker_.Get(), "", "", 1.0f, GlobalGameTime));

  // A sentence without a text leaves no record.
  GameArrayType unworded;
  // A sentence can also be given as an array: its id, then the text to use in place of the
  // configured one. The empty text here leaves nothing to write down.
  unworded.Add(GameValue("ask"));
  unworded.Add(GameValue(""));
  unworded.Add(GameValue(GameArrayType()));
  const Ref<KBMessageInfo> silent = speaker.GetKBCenter()->CreateMessage("talk", GameValue(std::move(unworded)), {});
  ASSERT_TRUE(silent);
  ConversationInitiate(speaker, &receiver, silent, false, 0);
  Speak(speaker);
  // Still the one record of the first sentence.
  EXPECT_EQ(persons.Page(receiver_.Get()).GetRecords().size(), 1u);
}

}  // namespace
}  // namespace conversation_test
