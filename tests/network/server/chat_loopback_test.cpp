// Chat between a headless client and a real server on the loopback
// interface: what another player sends reaches the client (or not) with the
// server's replacements, and what the client sends is logged under the
// name the server knows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "network/formats/system/chat_messages.h"
#include "network/formats/system/player_action_messages.h"
#include "network/messages/network_bodies.h"
#include "network/server/network_server.h"
#include "network/server/server_chat.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace chat_loopback_test {

constexpr int32_t kChatType = 15;

class ChatLoopbackTest : public ::testing::Test {
 protected:
  NetworkServer& Server() { return loop_.Server(); }
  bool PumpUntil(const std::function<bool()>& done) { return loop_.PumpUntil(done); }

  static const NetworkChatRecord* ChatSaying(const HeadlessClient& client, const char* text) {
    for (const RecordedMessage& message : client.Received()) {
      const auto* chat = dynamic_cast<const NetworkChatRecord*>(message.record.Get());
      if (message.type == kChatType && chat != nullptr && chat->text == text) return chat;
    }
    return nullptr;
  }

  static int32_t Send(HeadlessClient& client, int32_t channel, const char* name, const char* text) {
    ChatMessage chat;
    chat.channel = channel;
    chat.name = name;
    chat.text = text;
    return client.Send(chat, network_send_flag::kGuaranteed);
  }

  static vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options;
    options.computerName = "chat-loopback";
    return options;
  }

  vorn::test::LoopbackServer loop_{Options()};
};

// The other player is a record of the server's own, whose messages enter
// its dispatcher directly.
TEST_F(ChatLoopbackTest, ChatBetweenAClientAndAnotherPlayerCarriesTheServersNames) {
  ASSERT_TRUE(loop_.Create());
  std::vector<std::string> adminLog;
  Server().Chat()->SetAdminLog([&adminLog](std::string_view line) { adminLog.emplace_back(line); });
  // Taken in: the server names and logs only players whose login it accepted.
  HeadlessClient& ann = loop_.JoinAccepted("Ann");
  const int32_t annId = ann.Client()->OwnPlayerId();
  constexpr int32_t kBen = 900;
  NetworkPlayerInfo* const ben = Server().AddPlayer(kBen, "Ben");
  ben->person = NetworkId(kBen, 1);
  PlayerIdentity benIdentity;
  benIdentity.dpnid = kBen;
  benIdentity.name = "Ben";
  Server().Identities().push_back(benIdentity);

  Ref<NetworkMessageChat> ordinary(new NetworkMessageChat);
  ordinary->text = "from a player";
  Server().OnMessage(kBen, *ordinary, kChatType);
  Server().SetAdministrator(kBen);
  Ref<NetworkMessageChat> admin(new NetworkMessageChat);
  admin->name = "Server";
  admin->text = "from the administrator";
  Server().OnMessage(kBen, *admin, kChatType);

  ASSERT_TRUE(PumpUntil([&] { return ChatSaying(ann, "from the administrator") != nullptr; }));
  // Guaranteed messages keep their order: the first line would be here by now.
  EXPECT_EQ(ChatSaying(ann, "from a player"), nullptr);
  EXPECT_STREQ(ChatSaying(ann, "from the administrator")->name.CStr(), "Ben");

  Server().FindPlayerInfo(annId)->person = NetworkId(annId, 1);
  // The lines the client sent as it joined may have used up its chat
  // budget of the moment.
  loop_.AdvanceFrameClock(10000);
  ASSERT_GE(Send(ann, 0, "Server", "two\r\nlines"), 0);
  ASSERT_TRUE(PumpUntil([&] { return adminLog.size() == 3; }));
  const PlayerIdentity* const identity = Server().FindIdentity(annId);
  ASSERT_NE(identity, nullptr);
  EXPECT_EQ(adminLog[2], "Chat(\"" + std::string(identity->name.CStr()) + "\"(id=" +
                             identity->id.CStr() + ")): twolines");
}

}  // namespace chat_loopback_test
