// Chat between a headless client and a real server on the loopback
// interface: what another player sends reaches the client (or not) with the
// server's replacements, and what the client sends is logged under the
// name the server knows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/player_action_messages.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/server/economy_settings.h"
#include "network/server/network_server.h"
#include "network/server/server_chat.h"
#include "network/transport/session_transport.h"
#include "platform/thread.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace chat_loopback_test {

constexpr int32_t kChatType = 15;

class ChatLoopbackTest : public ::testing::Test {
 protected:
  ChatLoopbackTest() {
    RegisterFormats();
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    options.configuredPort = 0;
    options.servesNetworkServer = true;
    SetSessionTransportOptions(options);
    environment_.temporaryParent = dir_.Path().string();
    environment_.computerName = [] { return std::string("chat-loopback"); };
    environment_.economy = &economy_;
    manager_ = std::make_unique<NetworkManager>();
    InstallNetworkServerFactory(*manager_, environment_);
  }
  ~ChatLoopbackTest() override {
    clients_.clear();
    manager_.reset();
    SetSessionTransportOptions({});
  }

  NetworkServer& Server() { return *static_cast<NetworkServer*>(manager_->Server()); }

  HeadlessClient& Join(const std::string& name) {
    HeadlessClientOptions options;
    options.name = name;
    clients_.push_back(std::make_unique<HeadlessClient>(options));
    HeadlessClient& client = *clients_.back();
    const auto port = static_cast<uint16_t>(Server().SessionPort());
    EXPECT_EQ(client.Connect("127.0.0.1", port), 0) << "no answer from 127.0.0.1:" << port;
    const int32_t id = client.Client()->OwnPlayerId();
    EXPECT_TRUE(PumpUntil([&] { return Server().FindPlayerInfo(id) != nullptr; }))
        << name << " never got a record";
    return client;
  }

  // Runs the server's and every client's frames until the condition holds;
  // false when it did not within a few seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 5000; ++round) {
      Server().OnSimulate();
      Server().OnSimulateDone(0.05f);
      for (const std::unique_ptr<HeadlessClient>& client : clients_) client->PumpFrame();
      if (done()) return true;
      platform::SleepMs(1);
    }
    return false;
  }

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

  const ReportLinesWhileSilenced reportLines_;
  vorn::test::TempDir dir_;
  EconomySettings economy_;
  ServerEnvironment environment_;
  std::unique_ptr<NetworkManager> manager_;
  std::vector<std::unique_ptr<HeadlessClient>> clients_;
};

// One process holds one client session to a server, so the other player is
// a record of the server's own, whose messages enter its dispatcher.
TEST_F(ChatLoopbackTest, ChatBetweenAClientAndAnotherPlayerCarriesTheServersNames) {
  ASSERT_TRUE(manager_->CreateServer("", "", 8, 0, true, std::make_shared<const ParamFile>()));
  std::vector<std::string> adminLog;
  Server().Chat()->SetAdminLog([&adminLog](std::string_view line) { adminLog.emplace_back(line); });
  HeadlessClient& ann = Join("Ann");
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
  ASSERT_GE(Send(ann, 0, "Server", "two\r\nlines"), 0);
  ASSERT_TRUE(PumpUntil([&] { return adminLog.size() == 3; }));
  const PlayerIdentity* const identity = Server().FindIdentity(annId);
  const std::string annName = identity != nullptr ? identity->name.CStr() : "";
  EXPECT_EQ(adminLog[2].rfind("Chat(\"" + annName + "\"(id=", 0), 0u) << adminLog[2];
  EXPECT_NE(adminLog[2].find(")): twolines"), std::string::npos) << adminLog[2];
}

}  // namespace chat_loopback_test
