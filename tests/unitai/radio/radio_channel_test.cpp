// Radio channels: the order messages go out in, their timeouts, the
// priority a speaker's protocol gives, delivery when nothing is played, a
// full queue, and the saved queue of a vehicle's channel.

#include "unitai/radio/radio_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/time.h"
#include "exprscript/game_state.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/unitai/radio/fake_sound_scene.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/radio/radio_message_task.h"
#include "unitai/radio/radio_message_text.h"
#include "unitai/radio/vehicle_channel.h"

namespace {

using vehicles_test::VehicleTest;

// What happened to the test's messages, in order.
std::vector<std::string> gEvents;

// Stands in for a real message and writes its fate into gEvents, so that a test can compare both
// outcome and order. With an empty sentence it is a plain message that lasts its duration; with
// one of the sentence classes of TestProtocol it is spoken. The unit is held as a raw pointer and
// must outlive the message.
class Said final : public RadioMessage {
 public:
  // The defaults give priority 5 and a timeout of 100 through the class "Design", provided the
  // unit's voice has a protocol; without one the class name has no effect.
  Said(std::string name, AIBrain* unit, const char* priorityClass = "Design", float duration = 1.0f,
       const char* sentence = "")
      : name_(std::move(name)), unit_(unit), priorityClass_(priorityClass), duration_(duration), sentence_(sentence) {}
  const char* TypeName() const override { return "TestSaid"; }
  // The number logged is the kind of the channel that delivered: 5 for the fixture's direct
  // channel, 1 for a vehicle channel.
  void OnTransmitted(int32_t kind) override { gEvents.push_back(name_ + " sent on " + std::to_string(kind)); }
  void Canceled() override { gEvents.push_back(name_ + " canceled"); }
  float GetDuration() const override { return duration_; }
  const char* GetPriorityClass() const override { return priorityClass_; }
  RString PrepareSentence(SentenceParams&) const override { return sentence_; }
  AIBrain* GetSender() const override { return unit_; }
  RString GetSenderName() const override { return unit_ == nullptr ? RString("HQ") : RString(); }

 private:
  std::string name_;
  AIBrain* unit_;
  const char* priorityClass_;
  float duration_;
  RString sentence_;
};

// Gives the tests one person with a brain, a voice configuration and a bare direct channel. The
// game clock moves only through Step, so expiries and durations can be worked out by hand.
class RadioChannelTest : public VehicleTest {
 protected:
  RadioChannelTest() : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    UseVehicles(" class Jeep : VehicleBase { scope = 2; transportSoldier = 2; };");
    // Talker leads to TestProtocol, whose classes come in three sorts: priority classes (Design,
    // Urgent, Brief), the word list, and sentences with their variants. Greeting says the word
    // "hello", which the scene sees as "hello.wss". The vehicle channel's micOuts names the list
    // "closing", whose word "out" ends a transmission, and its noise is the word "static".
    entities_test::ParseConfig(
        GlobalConfig(),
        "class CfgVoice { class Talker { protocol = \"TestProtocol\"; directories[] = {}; };"
        "  closing[] = {\"out\"}; };"
        "class TestProtocol { class Design { priority = 5; timeout = 100; };"
        "  class Words { hello[] = {\"hello\"}; static[] = {\"static\"}; out[] = {\"out\"}; };"
        "  class Urgent { priority = 7; timeout = 100; }; class Brief { priority = 5; timeout = 2; };"
        "  class Greeting { versions[] = {\"Only\", \"1\"}; class Only { speech[] = {\"hello\"}; text = \"hi\"; }; };"
        "  class Saluted { versions[] = {\"Only\", \"1\"}; gesture = \"Salute\"; class Only { text = \"sir\"; }; };"
        "  class Pointed { versions[] = {\"Only\", \"1\"}; gesture = \"Salute\";"
        "    class Only { gesture = \"Point\"; text = \"there\"; }; }; };"
        "class RadioChannels { class VehicleChannel { level = 2; pauseAfterWord = 0.1; noise = \"static\";"
        "  micOuts = \"closing\"; }; };"
        "class CfgTasks { class Move { name = \"Move\"; fsm = \"\"; condition = \"\"; description = \"\";"
        "  destination = \"\"; resources[] = {}; SendTask = \"Order\"; Done = \"Finished\"; }; };");
    // Clock and event list are globals that outlive a test, so both are set afresh here before a
    // message can be stamped or logged.
    GlobalGameTime = Time(10000);
    gEvents.clear();
    person_ = MakePerson();
  }
  // Puts back the globals the constructor changed, so the next fixture starts from an empty
  // configuration and the earlier brain factory.
  ~RadioChannelTest() override {
    GlobalConfig().Clear();
    InstallPersonBrainFactory(previousFactory_);
  }

  // Until this is called the person has no voice, and his messages get priority 0. The same unit
  // is returned at every call.
  AIBrain& Speaker() {
    AIBrain& unit = *UnitOfPerson(*person_);
    unit.SetSpeaker("Talker", 1.0f);
    return unit;
  }
  // The clock moves before the channel is simulated, so expiries are judged at the end of the
  // step. A message started in one step can be delivered in the next at the earliest.
  void Step(RadioChannel& channel, float seconds) {
    GlobalGameTime += seconds;
    channel.Simulate(seconds, nullptr);
  }

  // Declared before channel_ and so destroyed after it: messages still queued there point at this
  // person's unit.
  Ref<Person> person_;
  // Built without a configuration class, so it has no noise or closing word of its own.
  RadioChannel channel_{RadioChannel::kDirectKind, ParamEntryPtr()};

 private:
  PersonBrainFactory previousFactory_;
};

TEST_F(RadioChannelTest, HigherPrioritiesGoFirstAndEqualOnesInTheirOrder) {
  AIBrain& unit = Speaker();
  channel_.EnqueueMessage(new Said("first five", &unit));
  channel_.EnqueueMessage(new Said("second five", &unit));
  channel_.EnqueueMessage(new Said("seven", &unit, "Urgent"));
  ASSERT_EQ(channel_.MessageQueue().size(), 3u);
  // The queue is sorted on entry: the message added last already stands first, before any step.
  EXPECT_EQ(channel_.MessageQueue()[0]->Priority(), 7);
  // Each message lasts 1 s. The first step starts "seven"; the second delivers it and starts
  // "first five" at once; the third and fourth deliver the two fives. Three steps would leave the
  // last one unsent.
  for (int i = 0; i < 4; ++i) Step(channel_, 1.0f);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"seven sent on 5", "first five sent on 5", "second five sent on 5"}));
}

TEST_F(RadioChannelTest, AMessageThatExpiresBehindALongOneIsCanceledUnsent) {
  AIBrain& unit = Speaker();
  channel_.EnqueueMessage(new Said("long", &unit, "Design", 10.0f));
  // Starts the long message before the brief one arrives, since both have priority 5 and the brief
  // one has to wait behind it.
  Step(channel_, 0.1f);
  ASSERT_NE(channel_.ActualMessage(), nullptr);
  channel_.EnqueueMessage(new Said("brief", &unit, "Brief"));
  for (int i = 0; i < 12; ++i) Step(channel_, 1.0f);
  // The brief message expires 2 s after it was queued, while the long one needs 10 s. Its
  // cancellation is still logged second, so an expired message may stay in the queue until the
  // channel is free again.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"long sent on 5", "brief canceled"}));
  EXPECT_TRUE(channel_.MessageQueue().empty());
}

TEST_F(RadioChannelTest, WithoutASpeakersProtocolAMessageGetsPriorityZeroAndAThousandSeconds) {
  AIBrain& silent = *UnitOfPerson(*person_);  // no voice configured for it
  const Time now = GlobalGameTime;
  // The cast gives both list elements the same type, which the braced list needs to be deduced.
  // The two cases are no sender at all and a sender without a voice.
  for (AIBrain* unit : {static_cast<AIBrain*>(nullptr), &silent}) {
    // Urgent would mean priority 7 and 100 s if a protocol were found, so the results 0 and 1000
    // can't come from the class. The Ref keeps the message readable after it is queued.
    Ref<RadioMessage> message(new Said("plain", unit, "Urgent"));
    channel_.EnqueueMessage(message);
    EXPECT_EQ(message->Priority(), 0);
    EXPECT_FLOAT_EQ(message->Expiry().Diff(now), 1000.0f);
  }
}

TEST_F(RadioChannelTest, WithNothingPlayedASentenceIsDeliveredAtTheNextStepAndAPlainMessageAfterItsDuration) {
  AIBrain& unit = Speaker();
  // The 5 s duration must not count here: the message has a sentence, and with no wave to wait for
  // it is delivered 0.1 s later.
  channel_.EnqueueMessage(new Said("greeting", &unit, "Design", 5.0f, "Greeting"));
  channel_.EnqueueMessage(new Said("plain", &unit, "Design", 3.0f));
  Step(channel_, 0.1f);
  EXPECT_TRUE(gEvents.empty());
  Step(channel_, 0.1f);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"greeting sent on 5"}));
  // The plain message started in the step that delivered the greeting. After 2.5 s it is short of
  // its 3 s; the next 0.6 s bring it to 3.1 s.
  Step(channel_, 2.5f);
  EXPECT_EQ(gEvents.size(), 1u) << "the plain message still lives its duration";
  Step(channel_, 0.6f);
  EXPECT_EQ(gEvents.back(), "plain sent on 5");

  // A message whose sender died is dropped unsent.
  channel_.EnqueueMessage(new Said("last words", &unit, "Design", 5.0f));
  // This step takes the message out of the queue and starts it, so the death that follows hits a
  // message already under way, not a waiting one.
  Step(channel_, 0.1f);
  unit.SetLifeState(static_cast<int32_t>(LifeState::Dead));
  Step(channel_, 0.1f);
  EXPECT_EQ(gEvents.back(), "last words canceled");
}

// A World where sentences are spoken.
class SpokenWorld final : public RadioChannelWorld {
 public:
  // Installed for the life of the object, with the earlier world put back by the destructor. A
  // test needs only a local of this type, declared before the channel that is to speak.
  SpokenWorld() : previous_(InstallRadioChannelWorld(this)) {}
  ~SpokenWorld() override { InstallRadioChannelWorld(previous_); }
  bool SentencesEnabled() const override { return true; }

 private:
  RadioChannelWorld* previous_;
};

// Looked up at each call because the fixture clears and parses the configuration again for each
// test; an entry kept from an earlier test would be stale.
ParamEntryPtr VehicleChannelClass() { return GlobalConfig().FindEntry("RadioChannels")->FindEntry("VehicleChannel"); }

TEST_F(RadioChannelTest, AHeardChannelWaitsForItsWordsAndItsClosingWordBeforeTheNextMessage) {
  radio_test::FakeSoundScene scene;
  SpokenWorld world;
  AIBrain& unit = Speaker();
  RadioChannel channel(RadioChannel::kVehicleKind, VehicleChannelClass());
  channel.SetAudible(true);
  channel.EnqueueMessage(new Said("greeting", &unit, "Design", 5.0f, "Greeting"));
  channel.EnqueueMessage(new Said("plain", &unit, "Design", 0.5f));
  Step(channel, 0.1f);
  // The word over the radio, its copy at the speaker (dropped: no louder),
  // and the noise under it.
  ASSERT_EQ(scene.Names(), (std::vector<std::string>{"hello.wss", "hello.wss", "static.wss"}));
  // The second wave has an owner, so it is the one placed in the world. Both loudness values of
  // the scene are 0 here, and on a tie the radio wave is kept; that is why finishing wave 0 alone
  // ends the word.
  EXPECT_EQ(scene.waves[1].owner, person_.Get());
  // Two more seconds pass without effect: the end of a word is taken from its wave, not from the
  // clock.
  Step(channel, 1.0f);
  Step(channel, 1.0f);
  EXPECT_TRUE(gEvents.empty()) << "the word still sounds";
  scene.Finish(0);
  // The step notices the finished wave and begins the pause of 0.1 s set by pauseAfterWord. It is
  // too short to also end that pause, so no fourth wave appears yet.
  Step(channel, 0.05f);  // the word is over: its pause follows
  EXPECT_EQ(scene.waves.size(), 3u);
  Step(channel, 0.1f);  // the words are over: the closing word replaces the noise
  ASSERT_EQ(scene.waves.size(), 4u);
  EXPECT_EQ(scene.waves[3].name, "out.wss");
  // The flag is shared between the scene's record and the wave and turns false in the wave's
  // destructor, so it can still be read after the channel has let the noise go.
  EXPECT_FALSE(*scene.waves[2].alive);
  Step(channel, 1.0f);
  EXPECT_TRUE(gEvents.empty()) << "the closing word still sounds";
  scene.Finish(3);
  Step(channel, 0.1f);
  EXPECT_EQ(gEvents, std::vector<std::string>{"greeting sent on 1"});
  // The next message starts in the same step that delivered the greeting; 0.6 s later it has
  // outlived its 0.5 s.
  ASSERT_NE(channel.ActualMessage(), nullptr);
  EXPECT_FALSE(channel.Playback().Playing()) << "a plain message plays no words";
  Step(channel, 0.6f);
  EXPECT_EQ(gEvents.back(), "plain sent on 1");
}

TEST_F(RadioChannelTest, AChannelThatStopsBeingHeardDeliversWhatItSaysAndStopsItsSounds) {
  radio_test::FakeSoundScene scene;
  SpokenWorld world;
  AIBrain& unit = Speaker();
  RadioChannel channel(RadioChannel::kVehicleKind, VehicleChannelClass());
  channel.SetAudible(true);
  channel.EnqueueMessage(new Said("greeting", &unit, "Design", 5.0f, "Greeting"));
  Step(channel, 0.1f);
  ASSERT_EQ(scene.waves.size(), 3u);
  // No step follows: the delivery and the release of the waves happen inside this call. The
  // message counts as sent, not canceled, although its word never finished.
  channel.SetAudible(false);
  EXPECT_EQ(gEvents, std::vector<std::string>{"greeting sent on 1"});
  for (const radio_test::StartedWave& wave : scene.waves) EXPECT_FALSE(*wave.alive) << wave.name;
  EXPECT_FALSE(channel.Playback().Playing());
}

// A conversation's words, said in place of a sentence.
class Talked final : public RadioMessage {
 public:
  explicit Talked(AIBrain* unit) : unit_(unit) {}
  const char* TypeName() const override { return "TestTalked"; }
  void OnTransmitted(int32_t kind) override { gEvents.push_back("talk sent on " + std::to_string(kind)); }
  float GetDuration() const override { return 5.0f; }
  bool IsConversation() const override { return true; }
  AIBrain* GetSender() const override { return unit_; }
  RString GetText() const override { return "Hello there"; }
  // The pause comes from the channel that plays the words, 0.1 s for the vehicle channel, so the
  // message doesn't fix its own timing.
  void BuildWords(RadioWordList& words, const RadioPauses& pauses) const override {
    words.Add("hello", pauses.afterWord);
  }

 private:
  AIBrain* unit_;
};

TEST_F(RadioChannelTest, AConversationsWordsArePlayedInPlaceOfItsDuration) {
  radio_test::FakeSoundScene scene;
  AIBrain& unit = Speaker();
  // No SpokenWorld is installed in this test, yet the words are played: a conversation doesn't
  // depend on sentences being enabled.
  RadioChannel channel(RadioChannel::kVehicleKind, VehicleChannelClass());
  channel.SetAudible(true);
  channel.EnqueueMessage(new Talked(&unit));
  Step(channel, 0.1f);
  ASSERT_FALSE(scene.waves.empty());
  EXPECT_EQ(scene.waves[0].name, "hello.wss");
  scene.Finish(0);
  Step(channel, 0.05f);
  Step(channel, 0.1f);
  ASSERT_EQ(scene.waves.back().name, "out.wss");
  scene.Finish(scene.waves.size() - 1);
  // Only 0.35 s have passed in total by the end of this step, far from the 5 s of GetDuration, so
  // the delivery can only come from the words being over.
  Step(channel, 0.1f);
  EXPECT_EQ(gEvents, std::vector<std::string>{"talk sent on 1"}) << "delivered once said, not after 5 s";
}

// A person who shows the actions he is asked to play.
class GesturingPerson final : public Person {
 public:
  explicit GesturingPerson(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
  bool PlayAction(const RString& name) override {
    played.emplace_back(name.CStr());
    return true;
  }
  std::vector<std::string> played;
};

TEST_F(RadioChannelTest, TheSpeakerMakesTheGestureOfHisSentenceOrOfItsVariant) {
  const Ref<GesturingPerson> person(new GesturingPerson(PlainType("PersonBase")));
  AIBrain& unit = *UnitOfPerson(*person);
  unit.SetSpeaker("Talker", 1.0f);
  struct Case {
    const char* sentence;
    const char* gesture;  // empty: none
  };
  // Saluted has its gesture on the sentence itself. Pointed has one there too, but its variant
  // names another, and the variant's wins. Greeting has none, so no action may be asked for.
  for (const Case& c : {Case{"Saluted", "Salute"}, Case{"Pointed", "Point"}, Case{"Greeting", ""}}) {
    SCOPED_TRACE(c.sentence);
    person->played.clear();
    channel_.EnqueueMessage(new Said(c.sentence, &unit, "Design", 1.0f, c.sentence));
    // The first step starts the sentence and the second delivers it, which leaves the channel free
    // for the next case.
    Step(channel_, 0.1f);
    Step(channel_, 0.1f);
    EXPECT_EQ(person->played, c.gesture[0] != '\0' ? std::vector<std::string>{c.gesture} : std::vector<std::string>{});
  }
}

TEST_F(RadioChannelTest, AMessageWaitsWhileItsSenderSaysSomethingOfHisOwn) {
  radio_test::FakeSoundScene scene;
  AIBrain& unit = Speaker();
  scene.speaking.insert(person_.Get());
  channel_.EnqueueMessage(new Said("plain", &unit, "Design", 0.5f));
  // 2.5 s go by, five times the message's duration, and it isn't even started. It stays queued
  // rather than expiring because Design allows 100 s.
  for (int i = 0; i < 5; ++i) Step(channel_, 0.5f);
  EXPECT_EQ(channel_.ActualMessage(), nullptr);
  EXPECT_EQ(channel_.MessageQueue().size(), 1u);
  scene.speaking.clear();
  // Once the person is silent, this step starts the message and the next one completes its 0.5 s.
  Step(channel_, 0.1f);
  Step(channel_, 0.5f);
  EXPECT_EQ(gEvents, std::vector<std::string>{"plain sent on 5"});
}

// The server's scene makes no wave: a heard sentence is not waited for.
TEST_F(RadioChannelTest, WithoutWavesAHeardSentenceIsStillDeliveredAtTheNextStep) {
  SpokenWorld world;
  AIBrain& unit = Speaker();
  RadioChannel channel(RadioChannel::kVehicleKind, VehicleChannelClass());
  channel.SetAudible(true);
  channel.EnqueueMessage(new Said("greeting", &unit, "Design", 5.0f, "Greeting"));
  Step(channel, 0.1f);
  EXPECT_TRUE(gEvents.empty());
  // With no scene installed there is nothing to play, so the playback is already idle after the
  // step that started the sentence.
  EXPECT_FALSE(channel.Playback().Playing());
  Step(channel, 0.1f);
  EXPECT_EQ(gEvents, std::vector<std::string>{"greeting sent on 1"});
}

TEST_F(RadioChannelTest, AFullQueueCancelsItsOldestLowestMessage) {
  // Must exist before the queue overflows, since it captures the log line checked at the end.
  vorn::test::RecordingFrameFunctions recorded;
  AIBrain& unit = Speaker();
  channel_.EnqueueMessage(new Said("urgent", &unit, "Urgent"));
  // Counts from 1 because the urgent message already takes a place: with a limit of 64 this adds
  // 63, and the queue is exactly full with nothing dropped.
  for (size_t i = 1; i < RadioChannel::kMaxQueued; ++i) channel_.EnqueueMessage(new Said("low " + std::to_string(i), &unit));
  EXPECT_EQ(channel_.DroppedForSpace(), 0);
  channel_.EnqueueMessage(new Said("newest", &unit));
  EXPECT_EQ(channel_.MessageQueue().size(), RadioChannel::kMaxQueued);
  // The urgent message is older still but has priority 7, so the victim is the oldest of the
  // fives. The newcomer gets the freed place and the size stays at the limit.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"low 1 canceled"}));
  EXPECT_EQ(channel_.DroppedForSpace(), 1);
  EXPECT_TRUE(recorded.Contains(vorn::test::Slot::LstF, "Radio channel 5 full (64 messages): a message is dropped (1 so far)"));
}

// A task said over the radio reaches its receiver when said, and the
// receiver's report changes the task's state.
TEST_F(RadioChannelTest, TaskMessagesHandTheTaskOverAndReportItsResult) {
  AIBrain& sender = Speaker();
  const Ref<Person> other = MakePerson();
  AIAgent& receiver = *UnitOfPerson(*other)->GetAgent();
  AIAgent& from = *sender.GetAgent();
  const Ref<AITask> task(new AITask(&receiver, &from, nullptr, AITaskTypeBank::Find("Move"), nullptr, 1.0f));
  const Ref<RadioMessageTask> order(new RadioMessageTask(task));
  SentenceParams params;
  // The sentence is read from the task type: SendTask of the class Move is "Order".
  EXPECT_STREQ(order->PrepareSentence(params).CStr(), "Order");
  // The receiver, then the order's value (nil here) as one parameter.
  EXPECT_EQ(params.size(), 2u);
  EXPECT_EQ(order->GetSender(), &sender);
  EXPECT_STREQ(order->GetPriorityClass(), "NormalCommand");
  channel_.EnqueueMessage(order);
  // As with other messages, one step starts the order and a later one delivers it; only then does
  // the receiver have the task.
  Step(channel_, 0.1f);
  Step(channel_, 1.1f);
  ASSERT_EQ(receiver.Tasks().size(), 1u);
  // Compares pointers: the receiver gets the very task the message carried, so a later change of
  // state is seen by both sides.
  EXPECT_EQ(receiver.Tasks()[0].Get(), task.Get());

  // "Done" is the name of an entry in the task type, not the sentence itself; it resolves to
  // "Finished" below.
  const Ref<RadioMessageTaskResult> report(new RadioMessageTaskResult(task, TSSucceeded, GameValue(), "Done"));
  SentenceParams reportParams;
  EXPECT_STREQ(report->PrepareSentence(reportParams).CStr(), "Finished");
  EXPECT_EQ(report->GetSender(), UnitOfPerson(*other));
  // Called directly, without a channel, because the change of state happens in this method and not
  // in the queue.
  report->OnTransmitted(RadioChannel::kDirectKind);
  EXPECT_EQ(task->GetState(), TSSucceeded);

  // Saved and loaded, the report keeps its state and sentence.
  InstallRadioMessageKinds();
  ParamArchiveSave save(1);
  Ref<RadioMessage> held(report.Get());
  // Adapts the free function to the archive's object interface. It holds a reference to the
  // caller's Ref, so that loading can put a newly created message into it.
  struct Record final : SerializeClass {
    explicit Record(Ref<RadioMessage>& m) : message(m) {}
    LSError Serialize(ParamArchive& ar) override { return SerializeRadioMessage(ar, message); }
    Ref<RadioMessage>& message;
  } record(held);
  ASSERT_EQ(save.SerializeObject("msg", record, 1), LSOK);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));
  const std::string text(out.GetData(), out.GetTotal());
  EXPECT_NE(text.find("type=\"TASK RESULT\""), std::string::npos) << text;
  EXPECT_NE(text.find("state=\"Succeeded\""), std::string::npos) << text;
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  Ref<RadioMessage> loaded;
  Record loadedRecord(loaded);
  load.SetPass(1);
  ASSERT_EQ(load.SerializeObject("msg", loadedRecord, 1), LSOK);
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->TypeName(), "TASK RESULT");
  EXPECT_STREQ(loaded->GetPriorityClass(), "Completition");
  // Checks that each kind can be created, then clears its creator, so that the registrations made
  // above don't reach later tests. Within the loop the check has to come first.
  for (const char* kind : {"TEXT", "TASK", "TASK RECEIVED", "TASK RESULT"}) {
    EXPECT_NE(RadioMessage::Create(kind), nullptr) << kind;
    RegisterRadioMessageType(kind, nullptr);
  }
}

// Writes the channel as the object "Radio" and returns the archive's text. LoadChannel has to use
// the same name to find it again.
std::string SaveChannel(VehicleRadioChannel& channel) {
  ParamArchiveSave archive(1);
  struct Record final : SerializeClass {
    explicit Record(VehicleRadioChannel& c) : channel(c) {}
    LSError Serialize(ParamArchive& ar) override { return channel.Serialize(ar); }
    VehicleRadioChannel& channel;
  } record(channel);
  EXPECT_EQ(archive.SerializeObject("Radio", record, 1), LSOK);
  QOStrStream out;
  EXPECT_TRUE(archive.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

LSError LoadChannel(const std::string& text, VehicleRadioChannel& channel) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad archive;
  EXPECT_TRUE(archive.LoadStream(in));
  struct Record final : SerializeClass {
    explicit Record(VehicleRadioChannel& c) : channel(c) {}
    LSError Serialize(ParamArchive& ar) override { return channel.Serialize(ar); }
    VehicleRadioChannel& channel;
  } record(channel);
  // The same record is read in pass 1 and then in pass 2, and the first error ends the load and
  // goes back to the caller.
  for (int32_t pass = 1; pass <= 2; ++pass) {
    archive.SetPass(pass);
    if (const LSError error = archive.SerializeObject("Radio", record, 1); error != LSOK) return error;
  }
  return LSOK;
}

// The person's direct channel as its character's "directSpeaking" holds it.
class DirectSpeaking final : public SerializeClass {
 public:
  explicit DirectSpeaking(AIBrain& unit) : unit_(unit) {}
  LSError Serialize(ParamArchive& archive) override { return unit_.SerializeRadio(archive); }

 private:
  AIBrain& unit_;
};

TEST_F(RadioChannelTest, APersonsDirectChannelKeepsItsMessagesOverASave) {
  InstallRadioMessageKinds();
  AIBrain& unit = Speaker();
  const auto save = [](AIBrain& from) {
    ParamArchiveSave archive(1);
    DirectSpeaking record(from);
    EXPECT_EQ(archive.SerializeObject("directSpeaking", record, 1), LSOK);
    QOStrStream out;
    EXPECT_TRUE(archive.SaveStream(out));
    return std::string(out.GetData(), out.GetTotal());
  };
  // Returns nothing because ASSERT_EQ needs a void function. A failed assertion leaves only this
  // lambda, and the test goes on after the call.
  const auto load = [](const std::string& text, AIBrain& into) {
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad archive;
    EXPECT_TRUE(archive.LoadStream(in));
    DirectSpeaking record(into);
    for (int32_t pass = 1; pass <= 2; ++pass) {
      archive.SetPass(pass);
      ASSERT_EQ(archive.SerializeObject("directSpeaking", record, 1), LSOK) << text;
    }
  };
  // A unit that never spoke has no channel to keep, and gets none.
  const Ref<Person> quiet = MakePerson();
  AIBrain& loadedQuiet = *UnitOfPerson(*quiet);
  // The unnamed person lives until the end of the full expression, so his unit is still there
  // while it is saved. FindDirectChannel is used for the check because it can answer null, while
  // DirectChannel gives a channel to work with.
  load(save(*UnitOfPerson(*MakePerson())), loadedQuiet);
  EXPECT_EQ(loadedQuiet.FindDirectChannel(), nullptr);

  unit.DirectChannel().EnqueueMessage(new RadioMessageText("first", &unit, 4.0f));
  unit.DirectChannel().EnqueueMessage(new RadioMessageText("second", &unit, 2.0f));
  // Moves "first" out of the queue and into speech while "second" waits, so the save has to cover
  // both the message being said and the queue.
  unit.SimulateRadio(0.1f);
  ASSERT_NE(unit.DirectChannel().ActualMessage(), nullptr);
  const std::string saved = save(unit);
  const Ref<Person> other = MakePerson();
  AIBrain& loaded = *UnitOfPerson(*other);
  load(saved, loaded);
  ASSERT_NE(loaded.FindDirectChannel(), nullptr) << saved;
  const RadioChannel& channel = *loaded.FindDirectChannel();
  EXPECT_EQ(channel.Kind(), RadioChannel::kDirectKind);
  ASSERT_NE(channel.ActualMessage(), nullptr) << saved;
  EXPECT_STREQ(channel.ActualMessage()->GetWave().CStr(), "first");
  ASSERT_EQ(channel.MessageQueue().size(), 1u);
  EXPECT_STREQ(channel.MessageQueue()[0]->GetWave().CStr(), "second");
  // Takes back the registration of the text kind, the one this test's archive relied on.
  RegisterRadioMessageType(RadioMessageText::kTypeName, nullptr);
}

TEST_F(RadioChannelTest, AVehicleGetsItsChannelAndKeepsItsQueueOverASave) {
  UnitVehicleRadio radio;
  // Has to come before the first vehicle is made, as a vehicle gets its channel at creation. The
  // earlier radio is kept so it can be put back at the end.
  VehicleRadio* const previous = InstallVehicleRadio(&radio);
  InstallRadioMessageKinds();
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  ASSERT_NE(jeep->Radio(), nullptr);
  RadioChannel& channel = *jeep->Radio()->Channel();
  EXPECT_EQ(channel.Kind(), RadioChannel::kVehicleKind);
  // Level and pause come from the class VehicleChannel in the fixture's configuration.
  EXPECT_EQ(channel.Level(), 2);
  EXPECT_FLOAT_EQ(channel.Pauses().afterWord, 0.1f);
  channel.EnqueueMessage(new RadioMessageText("first", nullptr, 4.0f));
  channel.EnqueueMessage(new RadioMessageText("second", nullptr, 2.0f));
  // Starts "first" without moving the game clock, unlike Step, which is why the expiry checked
  // after loading is still the full 1000 s.
  jeep->Radio()->Simulate(0.1f);
  ASSERT_NE(channel.ActualMessage(), nullptr);
  const std::string saved = SaveChannel(*jeep->Radio());

  const Ref<Transport> other = MakeVehicle("Jeep");
  // The second jeep already has its own empty channel; loading fills that one instead of creating
  // another.
  ASSERT_EQ(LoadChannel(saved, *other->Radio()), LSOK) << saved;
  const RadioChannel& loaded = *other->Radio()->Channel();
  ASSERT_NE(loaded.ActualMessage(), nullptr) << saved;
  EXPECT_STREQ(loaded.ActualMessage()->GetWave().CStr(), "first");
  ASSERT_EQ(loaded.MessageQueue().size(), 1u);
  EXPECT_STREQ(loaded.MessageQueue()[0]->GetWave().CStr(), "second");
  EXPECT_FLOAT_EQ(loaded.MessageQueue()[0]->GetDuration(), 2.0f);
  // The messages have no sender and so no protocol, which gives the default timeout of 1000 s; the
  // archive keeps it.
  EXPECT_FLOAT_EQ(loaded.MessageQueue()[0]->Expiry().Diff(GlobalGameTime), 1000.0f);

  // The installed radio is a local of this test, so the global must stop pointing at it before the
  // function returns.
  InstallVehicleRadio(previous);
  RegisterRadioMessageType(RadioMessageText::kTypeName, nullptr);
}

}  // namespace
