// A player's character goes through the server's character storage: the
// login asks the local characters' file for the uid and gets a new
// character, the departure saves it, and the end of the server stops the
// save thread with the file kept in the storage folder. A character kept in
// that file comes back as a body of the sample's survivor class, is saved
// again at the end and loads again after a restart.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/value_pack.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/transport/session_transport.h"
#include "persistence/sqlite_character_store.h"
#include "platform/thread.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tools/headless_client/headless_client.h"

namespace character_storage_process_test {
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

// The alive record of the sample's survivor: the queue time, where it
// stands and how it faces, its class, and the rest of a scripted
// character's record (an identity of a body long gone, no store data, no
// items).
constexpr int32_t kSeededIdentity = 424242;
const Vector3 kStoredAt(402.5f, 31.25f, 377.0f);
const Vector3 kStoredFacing(0.0f, 0.0f, -1.0f);

std::vector<uint8_t> SurvivorRecord() {
  ValuePackWriter out;
  out.WriteRawInt32(0);
  out.WritePackedVector(kStoredAt);
  out.WritePackedVector(kStoredFacing);
  out.WritePackedVector(Vector3(0.0f, 1.0f, 0.0f));
  out.WriteRawString("SurvivorM_Sample");
  for (const int32_t field : {7, kSeededIdentity, 0, 0, 0, 0}) out.WriteRawInt32(field);
  return {out.Data(), out.Data() + out.Size()};
}

struct StoredCharacter {
  Vector3 position;
  Vector3 direction;
  std::string type;
  int32_t identity = 0;
};

// What the characters' file holds for the uid; none for a new character
// or an answer that does not read.
std::optional<StoredCharacter> ReadStored(const std::filesystem::path& file, const std::string& uid) {
  SqliteCharacterStore store(file.string());
  if (!store.Valid()) return std::nullopt;
  const CharacterLoadAnswer answer = store.Load(uid);
  ValuePackReader in(answer.bytes.data(), answer.bytes.size());
  int32_t queueTime = 0;
  if (!in.ReadBool() || !in.ReadRawInt32(queueTime)) return std::nullopt;
  StoredCharacter stored;
  stored.position = in.ReadPackedVector();
  stored.direction = in.ReadPackedVector();
  in.ReadPackedVector();
  stored.type = in.ReadRawString();
  int32_t creator = 0;
  if (!in.ReadRawInt32(creator) || !in.ReadRawInt32(stored.identity)) return std::nullopt;
  return stored;
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST(CharacterStorageProcess, StoredSurvivorIsSavedAtTheEndAndLoadsAgainAfterARestart) {
  TempDir dir;
  CopySample(dir);
  const std::string uid = "76561190000000078";
  const std::filesystem::path file = dir.Path() / "storage_1" / "characters.sqlite";
  std::filesystem::create_directories(file.parent_path());
  {
    SqliteCharacterStore store(file.string());
    ASSERT_TRUE(store.Valid()) << store.Error();
    CharacterBatch batch;
    batch.records.push_back(CharacterRecord{character_kind::kAlive, uid, SurvivorRecord()});
    std::string error;
    ASSERT_TRUE(store.Commit(batch, error)) << error;
  }
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(CharacterRunPort() + 12));

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    // Each start makes its own temporary folder in the run's folder.
    std::filesystem::remove_all(dir.Path() / "tmp");
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForBannerPort(server, kCharacterStartLimit);
    ASSERT_TRUE(port) << server.Output();
    const std::filesystem::path reportFile = dir.File("profile") / "vorn_server.RPT";
    ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, kCharacterStartLimit)) << TempDir::Read(reportFile);
    UseOwnClientPort(static_cast<uint16_t>(CharacterRunPort() + 18));
    {
      HeadlessClientOptions clientOptions;
      clientOptions.name = "Survivor tester";
      clientOptions.idText = uid;
      HeadlessClient client(clientOptions);
      ASSERT_EQ(client.Connect("127.0.0.1", *port), 0) << "no answer from 127.0.0.1:" << *port;
      EXPECT_TRUE(PumpUntilPlaying(client, kCharacterLoginLimit))
          << "client state " << client.Client()->ClientState() << "\n" << TempDir::Read(reportFile);
      // The character is loaded once the player's camera stands at its
      // place; the end comes while the player plays, so the economy's
      // "save_player" stores it.
      EXPECT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            const std::string text = TempDir::Read(reportFile);
            return Occurrences(text, "<LOAD EXISTING CHAR>:") >= start ||
                   text.find("dbServerLoadCharacter: cannot") != std::string::npos;
          },
          kCharacterLoginLimit))
          << TempDir::Read(reportFile);
      server.Signal(SIGTERM);
      const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
      ASSERT_TRUE(status.has_value()) << "the server did not stop";
    }
    ShutdownSessionTransport();
    SetSessionTransportOptions({});

    // The report log is appended to by each start: each line once more.
    const std::string report = TempDir::Read(reportFile);
    for (const std::string line : {"<LOAD EXISTING CHAR>:", "    Survivor tester (76561190000000078)",
                                   "preloading at: 402.500000 ",
                                   "Saved 1 players..."}) {
      EXPECT_EQ(Occurrences(report, line), start) << line << "\n" << report;
    }
    EXPECT_EQ(report.find("cannot create character"), std::string::npos) << report;
    EXPECT_EQ(report.find("cannot load state"), std::string::npos) << report;
    // The row is the body's own record now: where it was loaded, of its
    // class, under the identity of the body the server made.
    const std::optional<StoredCharacter> stored = ReadStored(file, uid);
    ASSERT_TRUE(stored) << report;
    EXPECT_EQ(stored->position, kStoredAt);
    EXPECT_EQ(stored->direction, kStoredFacing);
    EXPECT_EQ(stored->type, "SurvivorM_Sample");
    EXPECT_NE(stored->identity, kSeededIdentity);
  }
}

}  // namespace
}  // namespace character_storage_process_test
