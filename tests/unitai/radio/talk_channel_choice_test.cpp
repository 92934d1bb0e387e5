// Which channel a told sentence goes out on: the speaker's direct channel
// face to face, its vehicle's channel when a radio or the vehicle channel
// is asked for, the World's global channel and its custom channels in use
// when one of them is named, and the direct channel, with a line, for a
// named channel the World does not carry.

#include "unitai/radio/talk_channel_choice.h"

#include <gtest/gtest.h>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/radio/radio_channel.h"
#include "unitai/radio/vehicle_channel.h"

namespace talk_channel_choice_test {
namespace {

using vehicles_test::VehicleTest;

// Persons made here carry an AI brain and vehicles carry a radio, because the matching factory and
// radio are installed for the length of each test. Both are global hooks, so the earlier ones are
// kept and put back.
class TalkChannelChoiceTest : public VehicleTest {
 protected:
  // The brain factory has to be in place before MakePerson runs in the body, since the tests
  // dereference UnitOfPerson without checking it. radio_ is declared before previousRadio_, so it
  // is already constructed when its address is installed.
  TalkChannelChoiceTest()
      : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)), previousRadio_(InstallVehicleRadio(&radio_)) {
    UseVehicles(" class Jeep : VehicleBase { scope = 2; transportSoldier = 2; };");
    person_ = MakePerson();
    other_ = MakePerson();
  }
  ~TalkChannelChoiceTest() override {
    // The persons are released while the factory and the radio they were made with are still
    // installed; only then are the hooks put back.
    person_ = nullptr;
    other_ = nullptr;
    InstallVehicleRadio(previousRadio_);
    InstallPersonBrainFactory(previousFactory_);
  }

  UnitVehicleRadio radio_;
  Ref<Person> person_;
  Ref<Person> other_;

 private:
  PersonBrainFactory previousFactory_;
  VehicleRadio* previousRadio_;
};

TEST_F(TalkChannelChoiceTest, FaceToFaceIsTheDirectChannelAndARadioIsTheVehiclesChannel) {
  vorn::test::RecordingFrameFunctions recorded;
  AIBrain& speaker = *UnitOfPerson(*person_);
  const AIBrain* const receiver = UnitOfPerson(*other_);
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  ASSERT_NE(jeep->Radio(), nullptr);
  RadioChannel* const direct = &speaker.DirectChannel();
  RadioChannel* const vehicle = jeep->Radio()->Channel();
  // Each row sets the speaker's place and the request, and line tells whether the "not carried"
  // message is expected. Asking for a radio on foot falls back to the direct channel silently;
  // only the named channels 0 and 6 log, because no World channels are installed in this test.
  struct Case {
    const char* what;
    bool inVehicle;
    bool forceRadio;
    int32_t channel;
    RadioChannel* expected;
    bool line;
  } const cases[] = {
      {"spoken", false, false, kTalkNoChannel, direct, false},
      {"spoken in a vehicle", true, false, kTalkNoChannel, direct, false},
      {"a radio in a vehicle", true, true, kTalkNoChannel, vehicle, false},
      {"the vehicle channel named", true, true, RadioChannel::kVehicleKind, vehicle, false},
      {"a radio on foot", false, true, kTalkNoChannel, direct, false},
      {"the vehicle channel on foot", false, true, RadioChannel::kVehicleKind, direct, false},
      {"the direct channel named in a vehicle", true, true, RadioChannel::kDirectKind, direct, false},
      {"the global channel", true, true, 0, direct, true},
      {"a custom channel", false, true, 6, direct, true},
  };
  for (const Case& c : cases) {
    // The vehicle is set anew for each row, with null for on foot, so no row inherits its place
    // from the one before.
    speaker.SetVehicleIn(c.inVehicle ? jeep.Get() : nullptr);
    recorded.Clear();
    // The last two rows expect the same line. Without clearing the record, an old line would
    // satisfy a later row, and without resetting the throttle a repeated line could be held back.
    ResetLstFThrottle();
    // The function returns a reference, so addresses are compared: the very channel object
    // matters, not one of the same kind.
    EXPECT_EQ(&ChooseTalkChannel(speaker, receiver, c.forceRadio, c.channel), c.expected) << c.what;
    EXPECT_EQ(recorded.Contains(vorn::test::Slot::LstF, "is not carried on this server"), c.line) << c.what;
  }
}

// The World's channels as the radio reaches them: the global one and the
// custom channel 3 (kind 9), the only one in use.
class WorldChannels final : public RadioChannelWorld {
 public:
  // previous_ is declared last, so both channels exist before this object is installed and can be
  // asked for them. Copying is ruled out because the installed pointer refers to this one object.
  WorldChannels() : previous_(InstallRadioChannelWorld(this)) {}
  ~WorldChannels() override { InstallRadioChannelWorld(previous_); }
  WorldChannels(const WorldChannels&) = delete;
  WorldChannels& operator=(const WorldChannels&) = delete;
  RadioChannel* WorldGlobalChannel() override { return global.Get(); }
  // The index counts from the first custom kind, which is 6: kind 9 arrives as index 3 and is
  // answered, kind 6 arrives as index 0 and gets null.
  RadioChannel* WorldCustomChannelInUse(int32_t index) override {
    return index == 3 ? custom.Get() : nullptr;
  }
  Ref<RadioChannel> global{new RadioChannel(RadioChannel::kGlobalKind, ParamEntryPtr())};
  Ref<RadioChannel> custom{new RadioChannel(RadioChannel::kFirstCustomKind + 3, ParamEntryPtr())};

 private:
  RadioChannelWorld* previous_;
};

TEST_F(TalkChannelChoiceTest, TheGlobalChannelAndACustomChannelInUseAreTheWorlds) {
  vorn::test::RecordingFrameFunctions recorded;
  WorldChannels world;
  AIBrain& speaker = *UnitOfPerson(*person_);
  const AIBrain* const receiver = UnitOfPerson(*other_);
  EXPECT_EQ(&ChooseTalkChannel(speaker, receiver, true, RadioChannel::kGlobalKind),
            world.global.Get());
  EXPECT_EQ(&ChooseTalkChannel(speaker, receiver, true, 9), world.custom.Get());
  EXPECT_FALSE(recorded.Contains(vorn::test::Slot::LstF, "is not carried on this server"));
  ResetLstFThrottle();
  // A custom channel that is not in use is treated like an absent World: the sentence still goes
  // out, on the direct channel, and the line is logged. The earlier check for no line has to come
  // before this call.
  EXPECT_EQ(&ChooseTalkChannel(speaker, receiver, true, 6), &speaker.DirectChannel())
      << "a custom channel not in use";
  EXPECT_TRUE(recorded.Contains(vorn::test::Slot::LstF, "is not carried on this server"));
}

}  // namespace
}  // namespace talk_channel_choice_test
