// A connected client's chat and status lines go into the process's chat
// list (where one is installed), labelled as the client received them; the
// server's own inbox keeps the report log, since its lines are copies of
// what the server's list already holds.
#include "network/server/chat_list_client_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "network/formats/system/chat_messages.h"
#include "network/manager/network_client.h"
#include "network/server/chat_list_sink.h"
#include "network/server/network_server.h"
#include "network/server/server_requests.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace chat_list_client_display_test {

constexpr int32_t kChatType = 15;

class RecordingSink final : public ChatListSink {
 public:
  RecordingSink() : previous_(InstallChatListSink(this)) {}
  ~RecordingSink() override { InstallChatListSink(previous_); }
  void AddLine(int32_t channel, std::string_view label, std::string_view text, bool,
               bool) override {
    lines.push_back(std::to_string(channel) + " " + std::string(label) + ": " + std::string(text));
  }
  void AddPlayerLine(int32_t channel, std::string_view name, std::string_view text) override {
    lines.push_back("player " + std::to_string(channel) + " " + std::string(name) + ": " +
                    std::string(text));
  }
  void AddStatusLine(std::string_view text, std::string_view style) override {
    lines.push_back("status " + std::string(text) + " [" + std::string(style) + "]");
  }
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::string> lines;

 private:
  ChatListSink* previous_;
};

class InstalledDisplay {
 public:
  InstalledDisplay() { InstallClientDisplay(&display); }
  ~InstalledDisplay() { InstallClientDisplay(nullptr); }
  ChatListClientDisplay display;
};

class ChatListClientDisplayTest : public ::testing::Test {
 protected:
  static vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options;
    options.computerName = "chat-list-display";
    return options;
  }
  RecordingSink sink_;
  InstalledDisplay installed_;
  vorn::test::LoopbackServer loop_{Options()};
};

TEST_F(ChatListClientDisplayTest, AConnectedClientsChatAndStatusLinesReachTheChatList) {
  ASSERT_TRUE(loop_.Create());
  HeadlessClient& ann = loop_.JoinAccepted("Ann");
  EXPECT_EQ(&ann.Client()->Display(), &installed_.display);
  const int32_t annId = ann.Client()->OwnPlayerId();

  // A line of the administrator's reaches Ann under the name the server
  // knows, then a status line with its colour style.
  constexpr int32_t kBen = 900;
  NetworkPlayerInfo* const ben = loop_.Server().AddPlayer(kBen, "Ben");
  ben->person = NetworkId(kBen, 1);
  PlayerIdentity benIdentity;
  benIdentity.dpnid = kBen;
  benIdentity.name = "Ben";
  loop_.Server().Identities().push_back(benIdentity);
  loop_.Server().SetAdministrator(kBen);
  Ref<NetworkMessageChat> chat(new NetworkMessageChat);
  chat->name = "Server";
  chat->text = "from the administrator";
  loop_.Server().OnMessage(kBen, *chat, kChatType);
  ASSERT_TRUE(loop_.Server().Requests()->SendStatusChat(annId, "the storm nears", "Red"));

  ASSERT_TRUE(loop_.PumpUntil([&] { return sink_.Has("status the storm nears [Red]"); }));
  EXPECT_TRUE(sink_.Has("0 Ben: from the administrator"));
  // Once each: the status line is the client's alone.
  EXPECT_EQ(std::count(sink_.lines.begin(), sink_.lines.end(), "status the storm nears [Red]"), 1);
}

TEST_F(ChatListClientDisplayTest, TheServersOwnInboxKeepsTheReportLog) {
  class NoOwner final : public NetworkClientOwner {
   public:
    NetworkServerHalf* LocalServer() const override { return nullptr; }
    int32_t VoiceCodecQuality() const override { return 0; }
  } owner;
  NetworkClient inbox(owner, MakeUnconnectedClientSession());
  EXPECT_NE(&inbox.Display(), &installed_.display);
}

}  // namespace chat_list_client_display_test
