// The radio commands over the World's own channels with the units' radio
// installed: a message a script queues on a custom channel goes out on the
// World's channel of that index while the World's player is a member, is
// said as the World steps its vehicles, and the next one follows; the
// global channel likewise; a channel the player leaves stops what it says.
// The test's speaker is no person with a unit, so each message said ends
// at the turn after it starts, dropped as one whose sender is gone.

#include <gtest/gtest.h>

#include "bindings/commands/handlers/chat_radio_commands.h"
#include "bindings/commands/handlers/world_script_radio.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"
#include "unitai/radio/radio_message_text.h"
#include "world/custom_radio_channels.h"
#include "world/unit_world_radio.h"

namespace vorn::test {
namespace {

// Channel parts a multiplayer game would send: none leave this test.
class SilentChatNetwork final : public ScriptChatNetwork {
 public:
  void SendRadioChannel(int32_t, int32_t) override {}
};

class WorldRadioCommandsTest : public WorldQueriesTest {
 protected:
  void SetUp() override {
    WorldQueriesTest::SetUp();
    ResetCustomChannels();
    scriptRadio_ = std::make_unique<WorldScriptRadio>(*world_);
    worldRadio_ = std::make_unique<UnitWorldRadio>(*world_);
    previousScriptRadio_ = InstallScriptRadio(scriptRadio_.get());
    previousWorldRadio_ = InstallWorldRadio(worldRadio_.get());
    previousNetwork_ = InstallScriptChatNetwork(&network_);
    player_ = PlaceEntity("player1", "Man", OnGround(100, 100));
    speaker_ = PlaceEntity("speaker", "Man", OnGround(110, 100));
    // The server's networked game: the radio is on without a real player.
    world_->SetMode(World::kModeNetware);
    world_->SetPlayerPerson(player_.Get());
    world_->SetPlayerOn(player_.Get());
  }
  void TearDown() override {
    world_->SetPlayerOn(nullptr);
    world_->SetPlayerPerson(nullptr);
    ResetCustomChannels();
    InstallScriptChatNetwork(previousNetwork_);
    InstallWorldRadio(previousWorldRadio_);
    InstallScriptRadio(previousScriptRadio_);
    player_ = nullptr;
    speaker_ = nullptr;
    WorldQueriesTest::TearDown();
  }
  // One turn of the World's vehicles, where the channels are switched and
  // stepped.
  void Step(float seconds) { world_->SimulateAllVehicles(seconds); }
  static const char* WaveOf(const RadioMessage* message) {
    const auto* const text = dynamic_cast<const RadioMessageText*>(message);
    return text != nullptr ? text->GetWave().CStr() : "";
  }

  SilentChatNetwork network_;
  std::unique_ptr<WorldScriptRadio> scriptRadio_;
  std::unique_ptr<UnitWorldRadio> worldRadio_;
  ScriptRadio* previousScriptRadio_ = nullptr;
  IWorldRadio* previousWorldRadio_ = nullptr;
  ScriptChatNetwork* previousNetwork_ = nullptr;
  Ref<QueryEntity> player_;
  Ref<QueryEntity> speaker_;
};

TEST_F(WorldRadioCommandsTest, AScriptedMessageOnACustomChannelIsSaidThere) {
  EXPECT_EQ(Text("radioChannelCreate [[1, 1, 1, 1], \"Ops\", \"\", [player1, speaker]]"), "1");
  EXPECT_EQ(Text("radioChannelCreate [[1, 1, 1, 1], \"Other\", \"\", [player1, speaker]]"), "2");
  Run("speaker customRadio [2, \"Wave2\"]");
  ASSERT_EQ(Error(), EvalOK) << ErrorText();
  RadioChannel& second = world_->GetCustomRadio(1);
  EXPECT_EQ(second.Kind(), 7);
  ASSERT_EQ(second.MessageQueue().size(), 1u);
  EXPECT_STREQ(WaveOf(second.MessageQueue()[0].Get()), "Wave2");
  EXPECT_TRUE(world_->GetCustomRadio(0).MessageQueue().empty())
      << "only the channel the script named";

  Step(0.1f);
  EXPECT_TRUE(second.IsAudible()) << "the World's player is a member of an active channel";
  EXPECT_TRUE(second.MessageQueue().empty());
  EXPECT_STREQ(WaveOf(second.ActualMessage()), "Wave2");
  Step(0.1f);
  EXPECT_EQ(second.ActualMessage(), nullptr);
}

TEST_F(WorldRadioCommandsTest, TheGlobalChannelSaysAScriptsMessageAndEveryOneOfItsQueue) {
  Run("speaker globalRadio \"First\"; speaker globalRadio \"Second\"");
  RadioChannel& global = world_->GlobalRadio();
  ASSERT_EQ(global.MessageQueue().size(), 2u);
  Step(0.1f);
  EXPECT_TRUE(global.IsAudible());
  EXPECT_STREQ(WaveOf(global.ActualMessage()), "First");
  Step(0.1f);
  EXPECT_STREQ(WaveOf(global.ActualMessage()), "Second");
  Step(0.1f);
  EXPECT_EQ(global.ActualMessage(), nullptr);
  EXPECT_TRUE(global.MessageQueue().empty());
  // The radio switched off silences the global channel at the next turn.
  Run("enableRadio false; speaker globalRadio \"Third\"");
  Step(0.1f);
  EXPECT_FALSE(global.IsAudible());
}

TEST_F(WorldRadioCommandsTest, AChannelThePlayerLeavesStopsWhatItSays) {
  EXPECT_EQ(Text("radioChannelCreate [[1, 1, 1, 1], \"Ops\", \"\", [player1, speaker]]"), "1");
  Run("speaker customRadio [1, \"Long\"]");
  Step(0.1f);
  RadioChannel& first = world_->GetCustomRadio(0);
  ASSERT_STREQ(WaveOf(first.ActualMessage()), "Long");
  Run("1 radioChannelRemove [player1]");
  EXPECT_FALSE(first.IsAudible());
  EXPECT_EQ(first.ActualMessage(), nullptr);
  Step(0.1f);
  EXPECT_FALSE(first.IsAudible()) << "the World's turn keeps it off";
  Run("speaker customRadio [1, \"Unheard\"]");
  EXPECT_TRUE(first.MessageQueue().empty()) << "the player is no member any more";
}

}  // namespace
}  // namespace vorn::test
