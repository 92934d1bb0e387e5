/*
 * Checks a radio item from its config to its playback: the channel list, tuning, volume, the
 * network update and the choice of stream in each simulation step. The first fixture builds radios
 * from config classes and passes their state through a message record, once out of a radio and
 * once into another. The second adds a fake listener and fake streams, installed in place of the
 * current ones, so a test decides where the camera is and which stations are dead. A radio has no
 * address until it is tuned, so playback tests tune it and switch it on before they step it.
 */
#include "game/inventory/item_radio.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "entities/device_listener.h"
#include "entities/entity_user_actions.h"
#include "game/inventory/radio_streams.h"
#include "network/messages/network_transfer.h"
#include "tests/entities/type_model_fixtures.h"

namespace item_radio_test {

// The value notAChannel stands between Two and Three to show that it takes up no channel index.
// The address of Five has a capital letter, so a test that expects it also shows that case is
// kept. UnpoweredRadio inherits the five channels.
constexpr const char* kRadioConfig = R"(
class CfgVehicles {
  class RadioBase { scope = 0; simulation = "itemradio"; model = ""; autoQuickbar = 0; };
  class PlainRadio : RadioBase { scope = 2; };
  class FiveRadio : RadioBase {
    scope = 2;
    class Channels {
      class One { name = "One"; url = "stream://one"; };
      class Two { name = "Two"; url = "stream://two"; };
      notAChannel = 1;
      class Three { name = "Three"; url = "stream://three"; };
      class Four { name = "Four"; url = "stream://four"; };
      class Five { name = "Five"; url = "stream://Five"; };
    };
  };
  class UnpoweredRadio : FiveRadio { oldpower = 0; };
};)";

class ItemRadioTest : public entities_test::TypeModelTest {
 protected:
  ItemRadioTest() {
    RegisterItemRadioTypes();
    UseConfig(kRadioConfig);
  }
  ~ItemRadioTest() override { VehicleTypeClasses().Register("itemradio", nullptr); }
  Ref<ItemRadio> Make(const char* className) {
    // Built directly from the bound type and held by the returned reference, so the radio lives as
    // long as the test keeps that reference.
    return Ref<ItemRadio>(new ItemRadio(dynamic_cast<ItemRadioType*>(BoundType(className))));
  }
  // The radio's update as it would leave, with the address replaced.
  static Ref<NetworkMessage> Sent(ItemRadio& radio, const char* url = nullptr) {
    const Ref<NetworkMessage> record(NetworkMessageUpdateItemRadio::Create());
    NetworkMessageContext sending(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(radio.TransferMsg(sending), 1);
    // Replaced after the transfer, so a test can send an address that the sending radio does not
    // hold, even one that is too long.
    if (url != nullptr) static_cast<NetworkMessageUpdateItemRadio&>(*record).url = RString(url);
    return record;
  }
  static void Receive(ItemRadio& radio, NetworkMessage& record) {
    // The same TransferMsg serves both ways; the direction in the context decides whether the
    // radio fills the record or is filled from it.
    NetworkMessageContext receiving(&record, nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    EXPECT_LE(radio.TransferMsg(receiving), 1);
  }
  static std::string ActionText(ItemRadio& radio, int32_t type) {
    AutoArray<RString> texts;
    const ActionBasic action(type, &radio);
    EXPECT_TRUE(radio.GetActionTexts(texts, action, nullptr));
    // Only the first text is looked at. It is copied into a std::string because the array goes
    // away when the function returns.
    return texts.Size() > 0 ? texts[0].CStr() : "";
  }
};

TEST_F(ItemRadioTest, ATypeWithoutChannelsHasTheTwoBuiltInOnesWithoutAddresses) {
  const auto* const plain = dynamic_cast<const ItemRadioType*>(BoundType("PlainRadio"));
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(plain->Channels().size(), 2u);
  EXPECT_STREQ(plain->Channels()[0].name.CStr(), "Cro1");
  EXPECT_STREQ(plain->Channels()[1].name.CStr(), "Absolute 60s");
  for (const RadioStation& station : plain->Channels()) EXPECT_TRUE(station.url.IsEmpty());
  const auto* const five = dynamic_cast<const ItemRadioType*>(BoundType("FiveRadio"));
  ASSERT_NE(five, nullptr);
  ASSERT_EQ(five->Channels().size(), 5u) << "a member that is no class is skipped";
  // Three has index 2, so the skipped member left no gap in the list.
  EXPECT_STREQ(five->Channels()[2].name.CStr(), "Three");
}

TEST_F(ItemRadioTest, TuningGoesRoundTheListAndTakesTheChannelsAddress) {
  const Ref<ItemRadio> radio = Make("FiveRadio");
  EXPECT_TRUE(radio->Url().IsEmpty()) << "no address until tuned";
  // The text names the channel the action would lead to, not the current one. From channel 0 one
  // step back wraps to 4, "Five".
  EXPECT_EQ(ActionText(*radio, action_type::kRadioPrevChannel), "Five");
  radio->TunePrev();
  EXPECT_EQ(radio->ChannelIndex(), 4);
  EXPECT_STREQ(radio->Url().CStr(), "stream://Five");
  // The direction of the last tuning is remembered because playback skips a dead station in that
  // same direction.
  EXPECT_TRUE(radio->TunedBackwards());
  EXPECT_EQ(ActionText(*radio, action_type::kRadioNextChannel), "One");
  radio->TuneNext();
  EXPECT_EQ(radio->ChannelIndex(), 0);
  EXPECT_STREQ(radio->Url().CStr(), "stream://one");
  EXPECT_FALSE(radio->TunedBackwards());
  // Switching on does not tune, so its text is the name of the current channel.
  EXPECT_EQ(ActionText(*radio, action_type::kRadioOn), "One");
}

TEST_F(ItemRadioTest, VolumeStepsMultiplyBy23AndUpIsOfferedOnlyBelow81) {
  const Ref<ItemRadio> radio = Make("PlainRadio");
  // 1 x 2.3^5 = 64.36, still below 81: one more step gives about 148.
  for (int step = 0; step < 5; ++step) radio->PerformAction(ActionBasic(action_type::kRadioVolumeUp, radio.Get()), nullptr);
  EXPECT_NEAR(radio->Volume(), 64.363f, 0.01f);
  EXPECT_LT(radio->Volume(), ItemRadio::kMaxVolumeOffered);
  radio->PerformAction(ActionBasic(action_type::kRadioVolumeUp, radio.Get()), nullptr);
  EXPECT_NEAR(radio->Volume(), 148.04f, 0.05f);
  EXPECT_GE(radio->Volume(), ItemRadio::kMaxVolumeOffered);
  radio->PerformAction(ActionBasic(action_type::kRadioVolumeUp, radio.Get()), nullptr);
  EXPECT_NEAR(radio->Volume(), 148.04f, 0.05f) << "no step up beyond what is offered";
  radio->PerformAction(ActionBasic(action_type::kRadioVolumeDown, radio.Get()), nullptr);
  EXPECT_NEAR(radio->Volume(), 64.363f, 0.01f);
  for (int step = 0; step < 20; ++step)
    radio->PerformAction(ActionBasic(action_type::kRadioVolumeDown, radio.Get()), nullptr);
  // Eight steps down from 2.3^5 give 2.3^-3, about 0.0822. The other twelve calls change nothing,
  // so the volume does not sink towards zero.
  EXPECT_NEAR(radio->Volume(), 0.0822f, 0.001f) << "the quietest step offered";
}

TEST_F(ItemRadioTest, AReceivedAddressIsTakenAsTextAndPicksItsChannel) {
  struct Case {
    const char* what;
    const char* received;
    int32_t channel;
    const char* url;
  };
  const Case cases[] = {
      // The radio is on channel 1 with "stream://two".
      {"the same address in other letters changes nothing", "STREAM://TWO", 1, "stream://two"},
      {"a channel's exact address selects it", "stream://four", 3, "stream://four"},
      {"a channel's address in other letters keeps the channel", "stream://FOUR", 1, "stream://FOUR"},
      {"an address no channel has keeps the channel", "stream://elsewhere", 1, "stream://elsewhere"},
      {"an address past 2048 characters is refused", nullptr, 1, "stream://two"},
  };
  // One character more than the limit, the shortest address that must be refused.
  const std::string tooLong(ItemRadio::kMaxUrlLength + 1, 'u');
  for (const Case& c : cases) {
    // A fresh radio for each case keeps an address taken in one case from deciding the next.
    const Ref<ItemRadio> radio = Make("FiveRadio");
    radio->TuneNext();
    const Ref<ItemRadio> sender = Make("FiveRadio");
    const Ref<NetworkMessage> record = Sent(*sender, c.received != nullptr ? c.received : tooLong.c_str());
    Receive(*radio, *record);
    EXPECT_EQ(radio->ChannelIndex(), c.channel) << c.what;
    EXPECT_STREQ(radio->Url().CStr(), c.url) << c.what;
  }
}

TEST_F(ItemRadioTest, TheUpdatesErrorCountsTheVolumeRatioAndAnotherAddress) {
  const Ref<ItemRadio> radio = Make("FiveRadio");
  radio->TuneNext();
  const Ref<NetworkMessage> same = Sent(*radio);
  EXPECT_EQ(radio->CalculateKindError(*same, NMCUpdateGeneric), 0.0f);
  const Ref<NetworkMessage> otherCase = Sent(*radio, "STREAM://TWO");
  EXPECT_EQ(radio->CalculateKindError(*otherCase, NMCUpdateGeneric), 0.0f) << "letter case is not a change";
  const Ref<NetworkMessage> otherUrl = Sent(*radio, "stream://one");
  EXPECT_GE(radio->CalculateKindError(*otherUrl, NMCUpdateGeneric), 10000.0f);
  radio->PerformAction(ActionBasic(action_type::kRadioVolumeUp, radio.Get()), nullptr);
  // The record was filled at volume 1 and the radio now stands at 2.3. The address is unchanged,
  // so the error comes from the volume ratio alone.
  EXPECT_NEAR(radio->CalculateKindError(*same, NMCUpdateGeneric), 130.0f, 0.1f) << "(2.3 - 1) x 100";
  const auto& a = static_cast<const NetworkMessageUpdateItemRadio&>(*same);
  // Two records compared with each other give an address change the same weight as a radio
  // compared with a record.
  EXPECT_GE(static_cast<const NetworkMessageUpdateItemRadio&>(*otherUrl).CalculateError(a), 10000.0f);
}

// A listener whose camera the test moves along the x axis.
class MovableCamera final : public DeviceListener {
 public:
  // An empty value stands for having no camera, and that is the state until a test sets a
  // position.
  std::optional<Vector3> CameraPosition() const override { return camera; }
  std::optional<Vector3> camera;
};

// Streams whose stations the test marks dead.
class ScriptedStreams final : public RadioStreams {
 public:
  RadioStreamStep Step(ItemRadio&, const RString& url, const Vector3&, float) override {
    // The request is noted before the station is looked up, so the list also holds requests for
    // dead stations.
    requested.emplace_back(url.CStr());
    for (const std::string& dead : deadStations)
      if (dead == url.CStr()) return RadioStreamStep::DeadStation;
    return RadioStreamStep::Playing;
  }
  void Stop(ItemRadio&) override { ++stops; }
  std::vector<std::string> deadStations;
  std::vector<std::string> requested;
  int stops = 0;
};

// "UnpoweredRadio" draws no power, so it stays on while it steps.
class RadioPlaybackTest : public ItemRadioTest {
 protected:
  RadioPlaybackTest()
      : previousListener_(InstallDeviceListener(&listener)), previousStreams_(InstallRadioStreams(&streams)) {}
  // Puts the former listener and streams back before the two fakes are destroyed, so no installed
  // pointer outlives its object.
  ~RadioPlaybackTest() override {
    InstallRadioStreams(previousStreams_);
    InstallDeviceListener(previousListener_);
  }
  static void Step(ItemRadio& radio) { radio.Simulate(0.1f, 0); }
  // The radio is not moved by these tests, so the x coordinate of the camera serves as its
  // distance from the radio.
  void CameraAt(float metres) { listener.camera = Vector3(metres, 0.0f, 0.0f); }

  MovableCamera listener;
  ScriptedStreams streams;

 private:
  // Members are initialised in the order of their declaration. These two come after the fakes, so
  // the fakes are already built when their addresses are installed.
  DeviceListener* previousListener_;
  RadioStreams* previousStreams_;
};

// Two limits keep a listener near the edge from switching the sound on and off. At 125 m the
// answer depends on the step before: silent when coming from outside, still audible when coming
// from 119 m, and silent again after 130 m was reached.
TEST_F(RadioPlaybackTest, HearingStartsWithin120MetresAndEndsBeyond130) {
  const Ref<ItemRadio> radio = Make("UnpoweredRadio");
  radio->TuneNext();
  radio->SwitchOn(true);
  struct Case {
    float camera;
    bool audible;
  };
  // In order: a listener walking in from 125 m and back out.
  const Case walk[] = {{125.0f, false}, {119.0f, true}, {125.0f, true}, {129.9f, true}, {130.0f, false},
                       {125.0f, false}};
  for (const Case& c : walk) {
    CameraAt(c.camera);
    Step(*radio);
    EXPECT_EQ(radio->Audible(), c.audible) << c.camera << " m";
    EXPECT_EQ(radio->Playing(), c.audible) << c.camera << " m";
  }
  // Neither the first step at 125 m nor the last one may add a stop, as nothing is playing in
  // either.
  EXPECT_EQ(streams.stops, 1) << "the voice is dropped once, on leaving hearing";
}

TEST_F(RadioPlaybackTest, WithoutACameraOrSwitchedOffNothingPlays) {
  const Ref<ItemRadio> radio = Make("UnpoweredRadio");
  radio->TuneNext();
  radio->SwitchOn(true);
  Step(*radio);
  EXPECT_FALSE(radio->Audible()) << "the dedicated server has no camera";
  CameraAt(1.0f);
  Step(*radio);
  ASSERT_TRUE(radio->Playing());
  radio->SwitchOn(false);
  Step(*radio);
  EXPECT_FALSE(radio->Playing());
  EXPECT_EQ(streams.stops, 1);
  const size_t requestsWhilePlaying = streams.requested.size();
  Step(*radio);
  // Comparing with the count taken just before shows that the further step adds no request.
  EXPECT_EQ(streams.requested.size(), requestsWhilePlaying) << "a radio that is off asks for no stream";
}

TEST_F(RadioPlaybackTest, ADeadStationIsSkippedInTheDirectionLastTuned) {
  const Ref<ItemRadio> radio = Make("UnpoweredRadio");
  radio->TuneNext();
  radio->TuneNext();  // channel 2, "stream://three"
  radio->SwitchOn(true);
  CameraAt(1.0f);
  streams.deadStations = {"stream://three", "stream://four"};
  Step(*radio);
  Step(*radio);
  Step(*radio);
  // The first step finds three dead and tunes to 3, the second finds four dead and tunes to 4, and
  // the third plays Five.
  EXPECT_EQ(radio->ChannelIndex(), 4) << "one channel per step, forwards";
  EXPECT_TRUE(radio->Playing());

  radio->TunePrev();  // channel 3, dead: backwards to channel 2, dead too, then 1
  Step(*radio);
  Step(*radio);
  Step(*radio);
  // Tuning back also turned the skipping round, so four and three are passed in descending order
  // and the third step plays two.
  EXPECT_EQ(radio->ChannelIndex(), 1);
  EXPECT_STREQ(radio->Url().CStr(), "stream://two");
}

TEST_F(RadioPlaybackTest, WithEveryStationDeadTheRadioKeepsTuningRoundTheList) {
  const Ref<ItemRadio> radio = Make("UnpoweredRadio");
  radio->TuneNext();
  radio->SwitchOn(true);
  CameraAt(1.0f);
  streams.deadStations = {"stream://one", "stream://two", "stream://three", "stream://four", "stream://Five"};
  for (int step = 0; step < 7; ++step) Step(*radio);
  // Seven steps from channel 1 come to 8, which wraps to 3. The radio neither gives up nor
  // remembers which stations were dead.
  EXPECT_EQ(radio->ChannelIndex(), (1 + 7) % 5);
  EXPECT_FALSE(radio->Playing());
}

}  // namespace item_radio_test
