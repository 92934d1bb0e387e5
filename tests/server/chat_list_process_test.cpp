// The server's chat list over loopback with two players: the administrator
// kicks the other, and the kick notice goes into the server's list, where
// the sample game's handler hears it, and to the administrator once, never
// to the kicked player; the administrator's chat on the direct channel
// reaches the list under the name the server knows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/system/chat_messages.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_scale.h"
#include "tools/headless_client/headless_client.h"

namespace chat_list_process_test {

using namespace server_process_test;

std::chrono::milliseconds ChatLimit() {
  return vorn::test::Scaled(std::chrono::seconds(60));
}
constexpr const char* kPassword = "chat-admin-7f3a";

uint16_t ChatRunPort() {
  return static_cast<uint16_t>(47000 + (::getpid() % 1000) * 6);
}

// The system-channel texts the client received.
std::vector<std::string> SystemLines(const HeadlessClient& client) {
  std::vector<std::string> texts;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != ChatMessage::kType) continue;
    ChatMessage chat;
    if (ReceiveNetworkBody(*message.record, client.Client(), chat) < 2 &&
        chat.channel == kSystemChatChannel) {
      texts.push_back(chat.text.CStr());
    }
  }
  return texts;
}

size_t CountWith(const std::vector<std::string>& lines, const std::string& fragment) {
  size_t count = 0;
  for (const std::string& line : lines) count += line.find(fragment) != std::string::npos ? 1 : 0;
  return count;
}

TEST(ChatListProcess, AKickNoticeAndAPlayersChatReachTheServersListAndItsGame) {
  TempDir dir;
  CopySample(dir);
  std::ofstream(dir.File("server.cfg"), std::ios::app)
      << "passwordAdmin = \"" << kPassword << "\";\n";
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(ChatRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, ChatLimit());
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(ChatRunPort() + 2));
  const auto reportHas = [&](const std::string& fragment) {
    return TempDir::Read(report).find(fragment) != std::string::npos;
  };
  {
    HeadlessClient admin(ClientNamed("Alpha", "76561190000000471"));
    HeadlessClient kicked(ClientNamed("Bravo", "76561190000000472"));
    ASSERT_TRUE(ConnectUntilPlaying(admin, *port, ChatLimit(), report));
    ASSERT_TRUE(ConnectUntilPlaying(kicked, *port, ChatLimit(), report));
    const auto pumpBoth = [&] {
      admin.PumpFrame();
      kicked.PumpFrame();
    };
    ASSERT_TRUE(admin.AdminLogin(kPassword));
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          return admin.IsAdmin();
        },
        ChatLimit()));

    ASSERT_TRUE(admin.ServerCommand("#kick Bravo"));
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          return reportHas("Sample game: chat on channel 17 from '': Bravo was kicked") &&
                 CountWith(SystemLines(admin), "Bravo was kicked") > 0 &&
                 kicked.Ended().has_value();
        },
        ChatLimit()))
        << TempDir::Read(report) << server.Errors();

    // Said near nobody: the server's list still has it, under the name it
    // knows, whatever name the client wrote.
    ASSERT_GE(admin.SendChat(5, "hello near", "Someone else"), 0);
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          return reportHas("Sample game: chat on channel 5 from '(Alpha)': hello near");
        },
        ChatLimit()))
        << TempDir::Read(report) << server.Errors();
    EXPECT_EQ(CountWith(SystemLines(admin), "Bravo was kicked"), 1u);
    EXPECT_EQ(CountWith(SystemLines(kicked), "Bravo was kicked"), 0u)
        << "the kicked player hears nothing of it";
    admin.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string log = TempDir::Read(report);
  EXPECT_EQ(log.find("Load the chat list layout"), std::string::npos);
  EXPECT_EQ(log.find("Select a usable chat channel"), std::string::npos);
  EXPECT_EQ(log.find("No entry 'RscChatList"), std::string::npos) << "the sample has both layouts";
}

}  // namespace chat_list_process_test
