// A client's script call in the running server: the sample game's "OnRPC"
// reads the client's text and number back, knows the caller by its
// channel's identity and answers every client with a call of its own.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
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

uint16_t RpcRunPort() {
  return static_cast<uint16_t>(27500 + (::getpid() % 1500) * 24);
}

void AppendLe32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A Param2<string, int> as the stream contexts write it: the member count,
// the text with its length, the number.
std::vector<uint8_t> PairBytes(const std::string& text, int32_t value) {
  std::vector<uint8_t> bytes;
  AppendLe32(bytes, 2);
  AppendLe32(bytes, static_cast<uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  AppendLe32(bytes, static_cast<uint32_t>(value));
  return bytes;
}

TEST(ScriptRpcProcess, TheSampleGameAnswersAClientsCallAndKnowsWhoSentIt) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(RpcRunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, std::chrono::seconds(60));
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();

  UseOwnClientPort(static_cast<uint16_t>(RpcRunPort() + 6));
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  {
    HeadlessClientOptions clientOptions;
    clientOptions.name = "Caller";
    clientOptions.idText = "76561190000000165";
    HeadlessClient client(clientOptions);
    ASSERT_EQ(client.Connect("127.0.0.1", *port), 0) << "no answer from 127.0.0.1:" << *port;
    ASSERT_TRUE(PumpUntilPlaying(client, std::chrono::seconds(60)))
        << "client state " << client.Client()->ClientState() << "\n" << TempDir::Read(report);

    ScriptRPCMessage call;
    call.rpcType = 7;
    for (const uint8_t byte : PairBytes("hello", 41)) call.rpcParams.Add(byte);
    ASSERT_GE(client.Send(call, network_send_flag::kGuaranteed), 0);
    const RecordedMessage* const answer = client.WaitFor(
        NetworkMessageScriptRPC::kType,
        [](const RecordedMessage& message) {
          const auto* const rpc = dynamic_cast<const NetworkScriptRPCRecord*>(message.record.Get());
          return rpc != nullptr && rpc->rpcType == 8;
        },
        30000);
    ASSERT_NE(answer, nullptr) << TempDir::Read(report);
    const auto& rpc = dynamic_cast<const NetworkScriptRPCRecord&>(*answer->record);
    const std::vector<uint8_t> expected = PairBytes("answer to hello", 42);
    EXPECT_EQ(std::vector<uint8_t>(rpc.rpcParams.Data(), rpc.rpcParams.Data() + rpc.rpcParams.Size()),
              expected);
    client.Disconnect();
  }
  StopClientsAndServer(server);
  EXPECT_NE(TempDir::Read(report).find("Sample game: call 7 from Caller: hello 41"),
            std::string::npos)
      << TempDir::Read(report);
}

}  // namespace
