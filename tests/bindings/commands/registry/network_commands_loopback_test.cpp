// The commands whose effect travels to players, run against a real server
// on loopback with headless clients: a marker the mission creates reaches
// a player once however often it is asked for, and a status line goes to
// the player with the client id named and to no one else.

#include <gtest/gtest.h>

#include <string>

#include "bindings/commands/handlers/chat_radio_commands.h"
#include "bindings/commands/handlers/marker_commands.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "network/server/network_server.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "world/mission_markers.h"

namespace vorn::test {
namespace network_commands_loopback_test {
namespace {

constexpr int32_t kMarkerCreate = 36;
constexpr int32_t kMarkerDelete = 37;
constexpr int32_t kStatusChat = 191;

class NetworkCommandsLoopbackTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    TheMissionMarkers().Clear();
    ASSERT_TRUE(loop_.Create());
    ASSERT_TRUE(loop_.PumpUntil([this] {
      return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    }));
    markers_ = std::make_unique<ScriptMarkerNetwork>(&loop_.Manager());
    chat_ = std::make_unique<ScriptChatNetwork>(&loop_.Manager());
    previousMarkers_ = InstallScriptMarkerNetwork(markers_.get());
    previousChat_ = InstallScriptChatNetwork(chat_.get());
  }
  void TearDown() override {
    InstallScriptMarkerNetwork(previousMarkers_);
    InstallScriptChatNetwork(previousChat_);
    TheMissionMarkers().Clear();
    GameCommandsTest::TearDown();
  }

  // Joins and waits until the server has the client in the game.
  HeadlessClient* Plays(const std::string& name, const std::string& uid) {
    HeadlessClient& client = loop_.Connect(name, uid);
    const int32_t id = client.Client()->OwnPlayerId();
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* const record = loop_.Server().FindPlayerInfo(id);
      return record != nullptr && record->inGame;
    });
    return playing ? &client : nullptr;
  }
  // The client id scripts name the client's player by.
  int32_t ClientId(const HeadlessClient& client) {
    const PlayerIdentity* const identity = loop_.Server().FindIdentity(client.Client()->OwnPlayerId());
    return identity != nullptr ? identity->playerid : 0;
  }
  static size_t Count(const HeadlessClient& client, int32_t type) {
    size_t count = 0;
    for (const RecordedMessage& message : client.Received()) count += message.type == type;
    return count;
  }

  LoopbackStorage storage_;
  LoopbackServer loop_{PersistentMissionOptions(storage_)};
  std::unique_ptr<ScriptMarkerNetwork> markers_;
  std::unique_ptr<ScriptChatNetwork> chat_;
  ScriptMarkerNetwork* previousMarkers_ = nullptr;
  ScriptChatNetwork* previousChat_ = nullptr;
};

TEST_F(NetworkCommandsLoopbackTest, AMarkerCreatedTwiceReachesAPlayerOnce) {
  HeadlessClient* const client = Plays("Map reader", "76561190000000031");
  ASSERT_NE(client, nullptr) << "never in the game";
  EXPECT_EQ(Text("createMarker [\"m1\", [100, 200]]"), "\"m1\"");
  EXPECT_EQ(Text("createMarker [\"M1\", [100, 200]]"), "\"\"");
  const RecordedMessage* const created = loop_.PumpUntilReceived(*client, kMarkerCreate);
  ASSERT_NE(created, nullptr);
  const auto* const body = dynamic_cast<const NetworkMarkerCreateRecord*>(created->record.Get());
  ASSERT_NE(body, nullptr);
  const auto* const marker = dynamic_cast<const NetworkMarkerRecord*>(body->marker.Get());
  ASSERT_NE(marker, nullptr);
  EXPECT_STREQ(marker->name.CStr(), "m1");

  // The deletion travels behind anything sent before it.
  Run("deleteMarker \"M1\"");
  const RecordedMessage* const deleted = loop_.PumpUntilReceived(*client, kMarkerDelete);
  ASSERT_NE(deleted, nullptr);
  const auto* const gone = dynamic_cast<const NetworkMarkerDeleteRecord*>(deleted->record.Get());
  ASSERT_NE(gone, nullptr);
  EXPECT_STREQ(gone->name.CStr(), "m1");
  EXPECT_EQ(Count(*client, kMarkerCreate), 1u);
  // A missing marker sends nothing.
  Run("deleteMarker \"m1\"");
  loop_.RunFrames(20);
  EXPECT_EQ(Count(*client, kMarkerDelete), 1u);
}

TEST_F(NetworkCommandsLoopbackTest, AStatusLineGoesToThePlayerWithTheClientIdAlone) {
  HeadlessClient* const reader = Plays("Reader", "76561190000000032");
  ASSERT_NE(reader, nullptr) << "never in the game";
  HeadlessClient* const bystander = Plays("Bystander", "76561190000000033");
  ASSERT_NE(bystander, nullptr) << "never in the game";
  const std::string script = std::to_string(ClientId(*reader)) + " statusChat [\"Stay low\", \"ColorRed\"]";
  Run(script.c_str());
  ASSERT_EQ(Error(), EvalOK) << ErrorText();
  const RecordedMessage* const line = loop_.PumpUntilReceived(*reader, kStatusChat);
  ASSERT_NE(line, nullptr);
  const auto* const body = dynamic_cast<const NetworkStatusChatRecord*>(line->record.Get());
  ASSERT_NE(body, nullptr);
  EXPECT_STREQ(body->text.CStr(), "Stay low");
  EXPECT_STREQ(body->color.CStr(), "ColorRed");

  // A line for the bystander arrives after anything sent to it before.
  Run((std::to_string(ClientId(*bystander)) + " statusChat \"Yours\"").c_str());
  const RecordedMessage* const own = loop_.PumpUntilReceived(*bystander, kStatusChat);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(Count(*bystander, kStatusChat), 1u);
  EXPECT_STREQ(dynamic_cast<const NetworkStatusChatRecord&>(*own->record).text.CStr(), "Yours");
}

}  // namespace
}  // namespace network_commands_loopback_test
}  // namespace vorn::test
