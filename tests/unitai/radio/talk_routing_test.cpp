// The channel a unit's conversation message travels on: the direct channel
// within 20 m on foot, the World's global channel beyond or from a vehicle,
// the vehicle's channel between crew of different positions, a chosen
// channel only when it carries both units; and no message for a receiver
// that cannot hear.

#include <gtest/gtest.h>

#include "config/global_config.h"
#include "config/param_file.h"
#include "game/characters/man/kb_topic.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/kb/kb_center.h"
#include "unitai/radio/radio_channel.h"
#include "unitai/radio/radio_message_talk.h"
#include "unitai/radio/vehicle_channel.h"

namespace talk_routing_test {
namespace {

using vehicles_test::VehicleTest;

// The World's global channel and custom channel 3, whose members are kept
// here.
class WorldChannels final : public RadioChannelWorld {
 public:
  // Installing happens in the initializer of previous_, the last member, so the channels and the
  // member list are ready before the World can be asked about them.
  WorldChannels() : previous_(InstallRadioChannelWorld(this)) {}
  ~WorldChannels() override { InstallRadioChannelWorld(previous_); }
  WorldChannels(const WorldChannels&) = delete;
  WorldChannels& operator=(const WorldChannels&) = delete;
  RadioChannel* WorldGlobalChannel() override { return global.Get(); }
  RadioChannel* WorldCustomChannelInUse(int32_t index) override {
    return index == 3 ? custom.Get() : nullptr;
  }
  // Membership is compared by the person's address. An index other than 3 has no members, which
  // agrees with the channel lookup above.
  bool IsCustomChannelMember(int32_t index, const Person& person) const override {
    return index == 3 && std::find(members.begin(), members.end(), &person) != members.end();
  }
  Ref<RadioChannel> global{new RadioChannel(RadioChannel::kGlobalKind, ParamEntryPtr())};
  Ref<RadioChannel> custom{new RadioChannel(RadioChannel::kFirstCustomKind + 3, ParamEntryPtr())};
  std::vector<const Person*> members;

 private:
  RadioChannelWorld* previous_;
};

// The sender stands at x = 0 and the receiver 19 m away, just inside direct range, so a test that
// does not move them starts from the direct channel. world_ installs itself as the World's
// channels and is the first member, so it outlives the persons.
class TalkRoutingTest : public VehicleTest {
 protected:
  // The brain factory is installed before the persons are made, because Sender() and Receiver()
  // dereference their units unchecked.
  TalkRoutingTest()
      : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)),
        previousRadio_(InstallVehicleRadio(&radio_)) {
    UseVehicles(" class Jeep : VehicleBase { scope = 2; transportSoldier = 2; };");
    sender_ = MakePersonAt(0.0f);
    receiver_ = MakePersonAt(19.0f);
  }
  ~TalkRoutingTest() override {
    // Both persons go before the hooks are put back, so they are destroyed in the same setting
    // they were created in.
    sender_ = nullptr;
    receiver_ = nullptr;
    InstallVehicleRadio(previousRadio_);
    InstallPersonBrainFactory(previousFactory_);
  }
  // Persons are placed along the x axis only. With the sender at 0, the receiver's x is the
  // distance between the two.
  Ref<Person> MakePersonAt(float x) {
    Ref<Person> person = MakePerson();
    Matrix4 frame = kIdentityMatrix4;
    frame.position = Vector3(x, 0.0f, 0.0f);
    person->SetTransform(frame);
    return person;
  }
  AIBrain& Sender() { return *UnitOfPerson(*sender_); }
  AIBrain& Receiver() { return *UnitOfPerson(*receiver_); }

  WorldChannels world_;
  UnitVehicleRadio radio_;
  Ref<Person> sender_;
  Ref<Person> receiver_;

 private:
  PersonBrainFactory previousFactory_;
  VehicleRadio* previousRadio_;
};

TEST_F(TalkRoutingTest, OnFootTheDistanceDecidesBetweenTheDirectAndTheGlobalChannel) {
  RadioChannel* const direct = &Sender().DirectChannel();
  // The limit itself is already out of direct range: 19.9 gives the direct channel and 20.0 the
  // global one. An explicit choice with channel -1 names no channel, yet it still turns the result
  // at 19 m from direct to global.
  const struct {
    float receiverX;
    bool explicitChoice;
    int32_t choice;
    RadioChannel* expected;
  } cases[] = {
      {19.0f, false, -1, direct},
      {19.9f, false, -1, direct},
      {20.0f, false, -1, world_.global.Get()},
      {19.0f, true, -1, world_.global.Get()},
      {19.0f, true, RadioChannel::kDirectKind, direct},
      // Custom channel 3 has only the sender as member: the rules decide,
      // and an explicit choice on foot is the global channel.
      {19.0f, true, RadioChannel::kFirstCustomKind + 3, world_.global.Get()},
      // The vehicle channel needs a shared vehicle.
      {5.0f, true, RadioChannel::kVehicleKind, world_.global.Get()},
  };
  // Only one of the two is a member at first, so custom channel 3 is in use but does not carry
  // both units. That separates this refusal from the one for a channel not in use.
  world_.members = {sender_.Get()};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.receiverX) + " " + std::to_string(c.choice));
    Matrix4 frame = kIdentityMatrix4;
    frame.position = Vector3(c.receiverX, 0.0f, 0.0f);
    // The receiver is moved for each row; the last row leaves it at 5 m, well within direct range
    // for the checks after the loop.
    receiver_->SetTransform(frame);
    EXPECT_EQ(Sender().SelectTalkChannel(Receiver(), c.explicitChoice, c.choice), c.expected);
  }
  // Nothing but the membership changes here, so the custom channel is now chosen because both
  // units are on it.
  world_.members.push_back(receiver_.Get());
  EXPECT_EQ(Sender().SelectTalkChannel(Receiver(), true, RadioChannel::kFirstCustomKind + 3),
            world_.custom.Get());
  // GetTalkChannel answers null where SelectTalkChannel falls back to its rules, which makes the
  // refusal of a channel visible.
  EXPECT_EQ(Sender().GetTalkChannel(Receiver(), RadioChannel::kFirstCustomKind + 4), nullptr)
      << "not in use";
  for (const int32_t none : {-1, 2, 3, 4, 16})
    EXPECT_EQ(Sender().GetTalkChannel(Receiver(), none), nullptr) << none;
}

TEST_F(TalkRoutingTest, InOneVehicleCrewOfDifferentPositionsTalkOnItsChannel) {
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  ASSERT_NE(jeep->Radio(), nullptr);
  RadioChannel* const vehicle = jeep->Radio()->Channel();
  // Only the brains are told about the vehicle; no seat is taken, which is why neither unit counts
  // as driver.
  Sender().SetVehicleIn(jeep.Get());
  Receiver().SetVehicleIn(jeep.Get());
  // Neither drives: both count as cargo, which shares a class.
  EXPECT_EQ(Sender().SelectTalkChannel(Receiver(), false, -1), &Sender().DirectChannel());
  // The shared class that led to the direct channel no longer decides once the choice is explicit:
  // the vehicle's own channel is used instead of the global one, which two units on foot would
  // get.
  EXPECT_EQ(Sender().SelectTalkChannel(Receiver(), true, -1), vehicle);
  EXPECT_EQ(Sender().GetTalkChannel(Receiver(), RadioChannel::kVehicleKind), vehicle);
  Receiver().SetVehicleIn(nullptr);
  // The receiver still stands at 19 m, where two units on foot would talk directly. The global
  // channel therefore comes from the sender alone being in a vehicle.
  EXPECT_EQ(Sender().SelectTalkChannel(Receiver(), false, -1), world_.global.Get())
      << "one of them in a vehicle";
}

TEST_F(TalkRoutingTest, AReceiverThatCannotHearGetsNoMessage) {
  Ref<KBTopic> topic = new KBTopicExt;
  topic->Load("Talk", "#Talk", "", GameValue());
  Sender().AddKBTopic(topic);
  ASSERT_NE(Sender().GetKBCenter(), nullptr);
  // The message info has a topic name but a null message inside, which is enough here because only
  // the length of the queue is looked at.
  const Ref<KBMessageInfo> message(new KBMessageInfo(RString("talk"), Ref<KBMessage>()));
  RadioChannel& direct = Sender().DirectChannel();
  // queued is the number of messages a send should add: life states 0 and 3 let the receiver hear,
  // 1 and 4 do not.
  const struct {
    int32_t lifeState;
    size_t queued;
  } cases[] = {{0, 1}, {1, 0}, {3, 1}, {4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lifeState);
    // Messages from earlier rows stay in the queue, so each row compares with the length just
    // before its own send.
    const size_t before = direct.MessageQueue().size();
    Receiver().SetLifeState(c.lifeState);
    // At 19 m on foot without an explicit choice the message goes to the sender's direct channel,
    // the queue being measured.
    Sender().SendTalk(&Receiver(), message, false, -1);
    EXPECT_EQ(direct.MessageQueue().size(), before + c.queued);
  }
  // A null receiver must simply be survived. The length is read again after this call, so the
  // check below does not depend on it.
  Sender().SendTalk(nullptr, message, false, -1);
  // The last row left the receiver in state 4. It is set back to 0 so that the sender's state is
  // the only reason for silence.
  Receiver().SetLifeState(0);
  Sender().SetLifeState(1);
  const size_t before = direct.MessageQueue().size();
  Sender().SendTalk(&Receiver(), message, false, -1);
  EXPECT_EQ(direct.MessageQueue().size(), before) << "a dead sender says nothing";
}

}  // namespace
}  // namespace talk_routing_test
