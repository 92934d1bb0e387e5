// The radio channels a client routes chat through: which channel each chat
// channel takes, the bad ones logged, and the custom records by channel.
#include "network/manager/client_radio_channels.h"

#include <gtest/gtest.h>

#include <string>

#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

// Checks how ClientRadioChannels maps chat channel numbers to radio channels, with RadioWorld
// supplying recognisable handles that are compared by address. The type sits outside the
// namespaces because the IClientRadioWorld methods that RadioWorld overrides return pointers to
// it.
class RadioChannel {
 public:
  RadioChannel(int channelId) : id(channelId) {}  // NOLINT: a test handle
  int id;
};

namespace client_radio_channels_test {

class RadioWorld final : public IClientRadioWorld {
 public:
  RadioChannel* GlobalChannel() override { return &global; }
  RadioChannel* VehicleChannel(const NetworkId& unit) override {
    return unit.id == kInCar ? &vehicle : nullptr;
  }
  RadioChannel* PersonChannel(const NetworkId&, int32_t) override { return &direct; }
  RadioChannel* CustomChannel(int32_t index) override { return &custom[index]; }

  static constexpr int64_t kInCar = 9;
  RadioChannel global{100}, vehicle{101}, direct{105};
  // Each element's id equals its index, and the tests compare element addresses.
  RadioChannel custom[10] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}};
};

TEST(ClientRadioChannelsTest, EachChatChannelTakesItsRadioChannelAndTheRestAreLogged) {
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reportLines;
  RadioWorld world;
  ClientRadioChannels radio(world);
  const NetworkId onFoot{3, 1};
  const NetworkId inCar{3, RadioWorld::kInCar};
  struct Case {
    int32_t channel;
    NetworkId unit;
    RadioChannel* expected;
  };
  // Chat channels 6 to 15 map to custom radios 0 to 9, the channel less 6. Channel 1 without a
  // vehicle gives null too, but as a normal answer without a log line.
  for (const Case& c :
       {Case{0, onFoot, &world.global}, Case{1, inCar, &world.vehicle}, Case{1, onFoot, nullptr},
        Case{5, onFoot, &world.direct}, Case{6, onFoot, &world.custom[0]},
        Case{15, onFoot, &world.custom[9]}, Case{2, onFoot, nullptr}, Case{4, onFoot, nullptr},
        Case{16, onFoot, nullptr}}) {
    EXPECT_EQ(radio.GetRadioChannel(c.unit, c.channel), c.expected) << c.channel;
  }
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "Client: Bad radio channel 2"));
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "Client: Bad radio channel 16"));
  // Counted before the custom radio calls below, because index 10 logs a line of its own.
  EXPECT_EQ(log.Texts(vorn::test::Slot::LstF).size(), 3u);  // 2, 4 and 16

  EXPECT_EQ(radio.GetCustomRadioChannel(3), &world.custom[3]);
  // Index 10 lies past the last radio, 9, and falls back to the first one.
  EXPECT_EQ(radio.GetCustomRadioChannel(10), &world.custom[0]);
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "Incorrect custom radio!"));
}

TEST(ClientRadioChannelsTest, ChannelsOutsideTheCustomRangeTakeTheNearestRecord) {
  ClientRadioChannels radio;
  radio.GetCustomRadioChannelRecord(15).label = "fifteen";
  radio.GetCustomRadioChannelRecord(6).label = "six";
  // 20 is taken as 15 and 3 as 6, so both reads find the labels set above.
  EXPECT_EQ(radio.GetCustomRadioChannelRecord(20).label, "fifteen");
  EXPECT_EQ(radio.GetCustomRadioChannelRecord(3).label, "six");
  EXPECT_EQ(CustomRadioChannelRecordIndex(10), 4);
}

}  // namespace client_radio_channels_test
