// The sample server with its economy started online against a storage back
// end on loopback: the configured hosts and their retries, a client admitted
// with its character from the back end and told of the back end's status,
// and the two ways the back end ends the server (a build it no longer
// supports, a shutdown request in the sync), after which the process exits
// with 0.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "core/value_pack.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "platform/thread.h"
#include "tests/persistence/fake_back_end.h"
#include "tests/server/online_back_end_support.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tools/headless_client/headless_client.h"

namespace economy_back_end_process {

using namespace server_process_test;
using namespace online_back_end_support;

constexpr auto kTerminationLimit = std::chrono::seconds(120);
constexpr auto kStartLimit = std::chrono::seconds(120);
constexpr auto kClientLimit = std::chrono::seconds(60);

// A port range of this run's own, clear of the other process tests'.
uint16_t BackEndRunPort() {
  return static_cast<uint16_t>(40000 + (::getpid() % 1000) * 24 + 12);
}

std::vector<std::string> RunArguments() {
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(BackEndRunPort()));
  return arguments;
}

bool Requested(const FakeBackEnd& backEnd, const std::string& path) {
  for (const FakeBackEnd::Request& request : backEnd.Requests()) {
    if (request.path == path) return true;
  }
  return false;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The countdown's five lines in order after the cause's line, and exit 0.
void ExpectCountdownAndExitZero(ServerProcess& server, const std::string& cause) {
  const std::optional<int> status = server.WaitForExit(kTerminationLimit);
  ASSERT_TRUE(status) << server.Describe() << server.Output() << server.Errors();
  EXPECT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0) << server.Output() << server.Errors();
  const std::string output = server.Output();
  size_t from = output.find(cause);
  ASSERT_NE(from, std::string::npos) << cause << "\n" << output;
  for (int left = 5; left >= 1; --left) {
    const std::string line = "Server termination in:" + std::to_string(left);
    const size_t at = output.find(line, from);
    ASSERT_NE(at, std::string::npos) << line << "\n" << output;
    from = at + line.size();
  }
}

TEST(EconomyBackEndProcess, AStrictVersionMismatchCountsDownAndTheServerExitsWithZero) {
  FakeBackEnd backEnd;
  ASSERT_TRUE(backEnd.Running());
  ServeOnlineStart(backEnd, SyncAnswer({.requiredMajor = 9, .allowedMajor = 9, .strict = true,
                                        .customFlags = 0, .syncPeriod = 3600}));
  TempDir dir;
  ASSERT_TRUE(CopyOnlineSample(dir, HostLine("storageHostPrimary", backEnd.BaseUrl() + "/")));
  ServerProcess server(dir.Path(), RunArguments());
  ASSERT_TRUE(server.Started());
  ExpectCountdownAndExitZero(server, "is not supported anymore on current hive.");
  EXPECT_TRUE(Requested(backEnd, "/0062/rest/init/process/"));
}

TEST(EconomyBackEndProcess, AShutdownRequestInTheSyncCountsDownAndTheServerExitsWithZero) {
  FakeBackEnd backEnd;
  ASSERT_TRUE(backEnd.Running());
  ServeOnlineStart(backEnd, SyncAnswer({}));
  // Bit 1 of the custom setup flags: the environment asks for a shutdown.
  backEnd.AnswerPath("/rest/init/sync/", 200, SyncAnswer({.customFlags = 2}));
  TempDir dir;
  ASSERT_TRUE(CopyOnlineSample(dir, HostLine("storageHostPrimary", backEnd.BaseUrl() + "/")));
  ServerProcess server(dir.Path(), RunArguments());
  ASSERT_TRUE(server.Started());
  ExpectCountdownAndExitZero(server, "!!! Enviroment requested shutdown, GoodBye");
  const std::string output = server.Output();
  // The sync of the running economy asked it, not the start-up.
  EXPECT_LT(output.find("Mission read: the game is on."),
            output.find("!!! Enviroment requested shutdown, GoodBye"))
      << output;
  EXPECT_TRUE(Requested(backEnd, "/0062/rest/init/sync/"));
}

TEST(EconomyBackEndProcess, AnUnansweringPrimaryIsTriedAsConfiguredThenTheSecondaryServes) {
  RefusingAddress closed;
  ASSERT_TRUE(closed.Bound());
  FakeBackEnd backEnd;
  ASSERT_TRUE(backEnd.Running());
  ServeOnlineStart(backEnd, SyncAnswer({.syncPeriod = 3600}));
  TempDir dir;
  // The configured count holds from the first mission on: two tries of the
  // primary, each followed by the ten seconds' retry delay.
  ASSERT_TRUE(CopyOnlineSample(dir, HostLine("storageHostPrimary", closed.BaseUrl() + "/") +
                                         HostLine("storageHostSecondary", backEnd.BaseUrl() + "/") +
                                         "shardInitRetryCount = 2;\n"));
  const auto started = std::chrono::steady_clock::now();
  ServerProcess server(dir.Path(), RunArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForBannerPort(server, kStartLimit)) << server.Output();
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, kStartLimit))
      << server.Output() << TempDir::Read(ReportLog(dir));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  const std::string output = server.Output();
  const size_t primary = output.find("Trying to initialize environment from primary host ...");
  const size_t secondary = output.find("Trying to initialize environment from secondary host ...");
  ASSERT_NE(primary, std::string::npos) << output;
  ASSERT_NE(secondary, std::string::npos) << output;
  EXPECT_EQ(Count(output.substr(primary, secondary - primary), "Enviroment init failed..."), 2u)
      << output;
  EXPECT_NE(output.find(" Connected to: " + backEnd.BaseUrl() + "/", secondary),
            std::string::npos)
      << output;
  StopClientsAndServer(server);
}

TEST(EconomyBackEndProcess, WithNoHostAnsweringTheStartUpFailsAndTheServerStillStopsCleanly) {
  RefusingAddress closed;
  ASSERT_TRUE(closed.Bound());
  TempDir dir;
  ASSERT_TRUE(CopyOnlineSample(dir, HostLine("storageHostPrimary", closed.BaseUrl() + "/")));
  ServerProcess server(dir.Path(), RunArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, kStartLimit)) << server.Output();
  const std::string output = server.Output();
  EXPECT_NE(output.find("Error: hive data loader failed"), std::string::npos) << output;
  // No economy to play in: players are not let in.
  EXPECT_EQ(output.find("[initseq][player connect enabled...]"), std::string::npos) << output;
  StopClientsAndServer(server);
}

// Whether the client was sent the server-state line of the back end's
// status: kind 4, the whole seconds and the text.
bool ToldOfTheStatus(const HeadlessClient& client) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != NetworkMessageSendServerState::kType) continue;
    const auto* const state =
        dynamic_cast<const NetworkSendServerStateRecord*>(message.record.Get());
    if (state != nullptr && state->priority == 4 && state->timeout == 90.0f &&
        std::string(state->message.CStr()) == "Restart") {
      return true;
    }
  }
  return false;
}

TEST(EconomyBackEndProcess, AnOnlineStartAdmitsAClientThatIsToldTheBackEndsStatus) {
  FakeBackEnd backEnd;
  ASSERT_TRUE(backEnd.Running());
  ServeOnlineStart(backEnd, SyncAnswer({}));
  backEnd.AnswerPath("/rest/init/sync/", 200, SyncAnswer({}));
  TempDir dir;
  ASSERT_TRUE(CopyOnlineSample(dir, HostLine("storageHostPrimary", backEnd.BaseUrl() + "/")));
  ServerProcess server(dir.Path(), RunArguments());
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, kStartLimit);
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, kStartLimit))
      << server.Output() << TempDir::Read(ReportLog(dir));

  UseOwnClientPort(static_cast<uint16_t>(BackEndRunPort() + 6));
  {
    HeadlessClientOptions options;
    options.name = "Online tester";
    options.idText = "76561190000000077";
    HeadlessClient client(options);
    ASSERT_EQ(client.Connect("127.0.0.1", *port), 0) << "no answer from 127.0.0.1:" << *port;
    EXPECT_TRUE(PumpUntilPlaying(client, kClientLimit))
        << "client state " << client.Client()->ClientState() << "\n"
        << TempDir::Read(ReportLog(dir));
    // The status goes out after each sync, a second apart.
    EXPECT_TRUE(WaitFor(
        [&] {
          client.PumpFrame();
          platform::SleepMs(5);
          return ToldOfTheStatus(client);
        },
        kClientLimit))
        << TempDir::Read(ReportLog(dir));
    client.Disconnect();
  }
  StopClientsAndServer(server);
  // The server announced itself by its configured instance and name, and
  // the character came from the back end.
  bool announced = false;
  for (const FakeBackEnd::Request& request : backEnd.Requests()) {
    if (request.path != "/0062/rest/init/process/") continue;
    announced = true;
    EXPECT_EQ(request.arguments.at("instance"), "1");
    EXPECT_EQ(request.arguments.at("name"), "Vorn sample server");
  }
  EXPECT_TRUE(announced);
  EXPECT_TRUE(Requested(backEnd, "/0062/rest/players/get/"));
  EXPECT_NE(TempDir::Read(ReportLog(dir)).find("is in the game"), std::string::npos);
}

}  // namespace economy_back_end_process
