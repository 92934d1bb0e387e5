// A player's character goes through the server's character storage: the
// login asks the local characters' file for the uid and gets a new
// character, the departure saves it, and the end of the server stops the
// save thread with the file kept in the storage folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/transport/session_transport.h"
#include "platform/thread.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr auto kCharacterStartLimit = std::chrono::seconds(60);
constexpr auto kCharacterLoginLimit = std::chrono::seconds(60);

// A port range of this run's own, clear of the other process tests'.
uint16_t CharacterRunPort() {
  return static_cast<uint16_t>(40000 + (::getpid() % 1000) * 24);
}

std::optional<std::filesystem::path> FindFile(const std::filesystem::path& root,
                                              const std::string& name) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().filename() == name) return entry.path();
  }
  return std::nullopt;
}

TEST(CharacterStorageProcess, LoginLoadsFromTheCharactersFileAndTheEndStopsTheSaveThread) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(CharacterRunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, kCharacterStartLimit);
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, kCharacterStartLimit))
      << TempDir::Read(dir.File("profile") / "vorn_server.RPT");

  UseOwnClientPort(static_cast<uint16_t>(CharacterRunPort() + 6));
  {
    HeadlessClientOptions clientOptions;
    clientOptions.name = "Stored tester";
    clientOptions.idText = "76561190000000077";
    HeadlessClient client(clientOptions);
    ASSERT_EQ(client.Connect("127.0.0.1", *port), 0) << "no answer from 127.0.0.1:" << *port;
    const bool playing = PumpUntilPlaying(client, kCharacterLoginLimit);
    EXPECT_TRUE(playing) << "client state " << client.Client()->ClientState();
    client.Disconnect();
  }
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "the server did not stop";
  ShutdownSessionTransport();
  SetSessionTransportOptions({});

  const std::string report = TempDir::Read(dir.File("profile") / "vorn_server.RPT");
  for (const std::string line :
       {"<LOAD NEW CHAR>:", "    HTTP Code 200", "    Stored tester (76561190000000077)"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
  // The lock, the save thread and the storage's end are the real ones.
  for (const std::string missing :
       {"Start the storage save thread", "Finish the storage layer", "Load characters from storage"}) {
    EXPECT_EQ(report.find(missing), std::string::npos) << missing << "\n" << report;
  }
  const std::optional<std::filesystem::path> file = FindFile(dir.Path(), "characters.sqlite");
  ASSERT_TRUE(file) << report;
  // The folder of the sample configuration's economy instance.
  EXPECT_EQ(file->parent_path().filename(), "storage_1");
}

}  // namespace
