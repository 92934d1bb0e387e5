// A client's script call in the running server: the sample game's "OnRPC"
// reads the client's text and number back, knows the caller by its
// channel's identity and answers every client with a call of its own.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/system/script_and_action_messages.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/transport/session_transport.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

// The largest result is 27500 + 1499 * 24 = 63476, so even with the offsets added below it fits
// sixteen bits. Each step of 24 is shared by the two tests: the first uses offsets 0 and 6, the
// second 12 and 18. Runs whose process numbers are equal modulo 1500 get the same ports.
uint16_t RpcRunPort() {
  return static_cast<uint16_t>(27500 + (::getpid() % 1500) * 24);
}

void AppendLe32(std::vector<uint8_t>& bytes, uint32_t value) {
  // The lowest byte goes first whatever the host's own order: 41 becomes 29 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A Param2<string, int> as the stream contexts write it: the member count,
// the text with its length, the number.
std::vector<uint8_t> PairBytes(const std::string& text, int32_t value) {
  // For "hello" and 41 this gives 17 bytes: the count 2, the length 5, the five letters and the
  // number. No zero ends the text, so the length alone tells where the number starts.
  std::vector<uint8_t> bytes;
  AppendLe32(bytes, 2);
  AppendLe32(bytes, static_cast<uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  AppendLe32(bytes, static_cast<uint32_t>(value));
  return bytes;
}

// Sends a call of type 7 and waits for one of type 8, whose text and number are made from those
// sent. The payload carries no name, so the name in the report can only come from the connection.
TEST(ScriptRpcProcess, TheSampleGameAnswersAClientsCallAndKnowsWhoSentIt) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(RpcRunPort()));
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, std::chrono::seconds(60));
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();

  UseOwnClientPort(static_cast<uint16_t>(RpcRunPort() + 6));
  const fs::path report = ReportLog(dir);
  {
    // The client lives in this block only, so it is gone before the server and the transport are
    // stopped.
    HeadlessClientOptions clientOptions;
    clientOptions.name = "Caller";
    clientOptions.idText = "76561190000000165";
    HeadlessClient client(clientOptions);
    ASSERT_TRUE(ConnectUntilPlaying(client, *port, std::chrono::seconds(60), report));

    ScriptRPCMessage call;
    call.rpcType = 7;
    for (const uint8_t byte : PairBytes("hello", 41)) call.rpcParams.Add(byte);
    ASSERT_GE(client.Send(call, network_send_flag::kGuaranteed), 0);
    // The server's calls share one message type, so the condition also looks at the call's own
    // type and passes over records of another class.
    const RecordedMessage* const answer = client.WaitFor(
        NetworkMessageScriptRPC::kType,
        [](const RecordedMessage& message) {
          const auto* const rpc = dynamic_cast<const NetworkScriptRPCRecord*>(message.record.Get());
          return rpc != nullptr && rpc->rpcType == 8;
        },
        30000);
    ASSERT_NE(answer, nullptr) << TempDir::Read(report);
    // The reference cast would throw on another class, but the condition above has already let
    // only this one through.
    const auto& rpc = dynamic_cast<const NetworkScriptRPCRecord&>(*answer->record);
    // The answer puts "answer to " before the text and adds one to the number, 41 + 1 = 42.
    // Comparing all the bytes checks the count and the length too.
    const std::vector<uint8_t> expected = PairBytes("answer to hello", 42);
    EXPECT_EQ(std::vector<uint8_t>(rpc.rpcParams.Data(), rpc.rpcParams.Data() + rpc.rpcParams.Size()),
              expected);
    client.Disconnect();
  }
  StopClientsAndServer(server);
  // Read once the server has been stopped.
  EXPECT_NE(TempDir::Read(report).find("Sample game: call 7 from Caller: hello 41"),
            std::string::npos)
      << TempDir::Read(report);
}

// A call of type 9 asks the sample game for a restart with a code (a
// Param1<int>: the member count, the code). Another player's is refused by
// the server, which still answers that player's next call; the
// administrator's ends the process with the code after the normal
// shutdown.
TEST(ScriptRpcProcess, OnlyTheAdministratorsCallRestartsTheServer) {
  constexpr const char* kPassword = "restart-admin-5d1e";
  TempDir dir;
  CopySample(dir);
  // The stream is a temporary, closed at the end of this statement, so the line is in the file
  // before the server starts. Appending keeps the sample's own settings.
  std::ofstream(dir.File("server.cfg"), std::ios::app) << "passwordAdmin = \"" << kPassword << "\";\n";
  const uint16_t runPort = static_cast<uint16_t>(RpcRunPort() + 12);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(runPort));
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, std::chrono::seconds(60));
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();

  UseOwnClientPort(static_cast<uint16_t>(runPort + 6));
  const fs::path report = ReportLog(dir);
  // Appends eight bytes to the call, for code 3 the values 01 00 00 00 03 00 00 00. It adds to
  // what the call already holds, so each request needs a message of its own.
  const auto askForRestart = [](ScriptRPCMessage& call, int32_t code) {
    call.rpcType = 9;
    std::vector<uint8_t> bytes;
    AppendLe32(bytes, 1);
    AppendLe32(bytes, static_cast<uint32_t>(code));
    for (const uint8_t byte : bytes) call.rpcParams.Add(byte);
  };
  {
    HeadlessClient player(ClientNamed("Player", "76561190000000218"));
    HeadlessClient admin(ClientNamed("Admin", "76561190000000219"));
    ASSERT_EQ(player.Connect("127.0.0.1", *port), 0);
    ASSERT_EQ(admin.Connect("127.0.0.1", *port), 0);
    // Both clients are pumped on every look, so neither connection stands still while the test
    // waits for the other.
    const auto pumpBoth = [&] {
      player.PumpFrame();
      admin.PumpFrame();
    };
    ASSERT_TRUE(PumpBothUntilPlaying(player, admin, std::chrono::seconds(60))) << TempDir::Read(report);
    // A true result is not yet the login: the client becomes administrator only while it is
    // pumped, hence the wait that follows.
    ASSERT_TRUE(admin.AdminLogin(kPassword));
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          return admin.IsAdmin();
        },
        std::chrono::seconds(30)));

    ScriptRPCMessage refused;
    // The player asks with 4 and the administrator with 3, so the exit status tells whose call
    // ended the server.
    askForRestart(refused, 4);
    ASSERT_GE(player.Send(refused, network_send_flag::kGuaranteed), 0);
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          return TempDir::Read(report).find("who is not the administrator: refused") != std::string::npos;
        },
        std::chrono::seconds(30)))
        << TempDir::Read(report);
    // The server plays on: the player's next call is answered.
    ScriptRPCMessage call;
    call.rpcType = 7;
    for (const uint8_t byte : PairBytes("still there", 1)) call.rpcParams.Add(byte);
    ASSERT_GE(player.Send(call, network_send_flag::kGuaranteed), 0);
    ASSERT_NE(player.WaitFor(
                  NetworkMessageScriptRPC::kType,
                  [](const RecordedMessage& message) {
                    const auto* const rpc = dynamic_cast<const NetworkScriptRPCRecord*>(message.record.Get());
                    return rpc != nullptr && rpc->rpcType == 8;
                  },
                  30000),
              nullptr)
        << TempDir::Read(report);

    ScriptRPCMessage restart;
    askForRestart(restart, 3);
    ASSERT_GE(admin.Send(restart, network_send_flag::kGuaranteed), 0);
    // Kept outside the condition, because WaitForExit collects the ended child and can give its
    // status only once.
    std::optional<int> status;
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          // A short wait each round, so that the clients go on being pumped while the server shuts
          // down.
          status = server.WaitForExit(std::chrono::milliseconds(50));
          return status.has_value();
        },
        std::chrono::seconds(120)))
        << TempDir::Read(report);
    // Asserted first, because the exit code below has a meaning only for a process that exited
    // normally.
    ASSERT_TRUE(WIFEXITED(*status)) << "the server ends by its own shutdown, not a signal";
    EXPECT_EQ(WEXITSTATUS(*status), 3);
  }
  // The server has ended by itself and needs no signal, so only the transport is closed, after
  // both clients are gone, and its options are set back to their defaults.
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
  const std::string text = TempDir::Read(report);
  // The script logs the refused request as well, which shows that the call reached it and that the
  // refusal came afterwards.
  EXPECT_NE(text.find("Sample game: Player asks for a restart with code 4"), std::string::npos) << text;
  EXPECT_NE(text.find("Sample game: Admin asks for a restart with code 3"), std::string::npos) << text;
}

}  // namespace
