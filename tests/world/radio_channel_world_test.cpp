#include <gtest/gtest.h>

#include "tests/world/world_fixture.h"
#include "world/radio_channel_world.h"
#include "world/world.h"

namespace radio_channel_world_test {
namespace {

// A mission may turn sentences off: the radio then shows texts to the
// networked players but speaks none.
TEST(WorldRadioChannelWorld, SentencesFollowTheMissionsSwitchAndTheGameIsNetworked) {
  vorn::test::WorldSeams seams;
  World world(nullptr, false, &seams.clock);
  WorldRadioChannelWorld radio(world);
  world.SetSentencesEnabled(true);
  EXPECT_TRUE(radio.SentencesEnabled());
  world.SetSentencesEnabled(false);
  EXPECT_FALSE(radio.SentencesEnabled());
  EXPECT_TRUE(radio.NetworkGame());
}

}  // namespace
}  // namespace radio_channel_world_test
