// A player's character goes through the server's character storage: the
// login asks the local characters' file for the uid and gets a new
// character, the departure saves it, and the end of the server stops the
// save thread with the file kept in the storage folder. A character kept in
// that file comes back as a body of the sample's survivor class, is saved
// again at the end and loads again after a restart. A first character the
// mission makes is stored when its player leaves and loads after a
// restart; once dead, a character its player gives up is stored dead at
// once. Online,
// saves the back end refuses are kept and retried, hold joining players
// back until taken, and at the end go to the local outbox, which the next
// start sends first.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/value_pack.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/transport/session_transport.h"
#include "persistence/character_outbox.h"
#include "persistence/sqlite_character_store.h"
#include "platform/thread.h"
#include "tests/persistence/fake_back_end.h"
#include "tests/server/online_back_end_support.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tools/headless_client/headless_client.h"

namespace character_storage_process_test {
namespace {

using namespace server_process_test;
using namespace online_back_end_support;

constexpr auto kCharacterStartLimit = std::chrono::seconds(120);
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
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kCharacterStartLimit);
  ASSERT_TRUE(port);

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

  const std::string report = TempDir::Read(ReportLog(dir));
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

// A characters' file the store cannot use ends the start before the server
// is announced, and is left as it was found; running on would take every
// player for a new one or turn them all away.
TEST(CharacterStorageProcess, AStoreThatDoesNotOpenOrIsDamagedEndsTheStartWithCodeOne) {
  struct Case {
    const char* what;
    bool folder;
    const char* reason;
  };
  for (const Case& c : {Case{"random bytes", false, "file is not a database"},
                        Case{"a folder", true, "unable to open database file"}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CopySample(dir);
    const std::filesystem::path file = dir.Path() / "storage_1" / "characters.sqlite";
    std::string bytes;
    if (c.folder) {
      std::filesystem::create_directories(file);
    } else {
      for (int i = 0; i < 8192; ++i) bytes += static_cast<char>((i * 7919 + 13) >> 3);
      dir.Write("storage_1/characters.sqlite", bytes);
    }
    std::vector<std::string> arguments = SampleArguments();
    arguments.push_back("-port=" + std::to_string(CharacterRunPort()));
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<int> status = server.WaitForExit(kCharacterStartLimit);
    ASSERT_TRUE(status.has_value()) << "the server did not stop\n" << server.Output();
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    ShutdownSessionTransport();
    SetSessionTransportOptions({});
    // One line, naming the file and SQLite's reason.
    const std::string errors = server.Errors();
    const size_t start = errors.find("Error: the character store cannot be used: \"");
    ASSERT_NE(start, std::string::npos) << errors;
    const std::string line = errors.substr(start, errors.find('\n', start) - start);
    EXPECT_NE(line.find("storage_1/characters.sqlite\": " + std::string(c.reason)),
              std::string::npos)
        << line;
    const std::string report = TempDir::Read(ReportLog(dir));
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    EXPECT_EQ(server.Output().find(kBannerText), std::string::npos) << server.Output();
    if (c.folder) {
      EXPECT_TRUE(std::filesystem::is_empty(file));
    } else {
      EXPECT_EQ(TempDir::Read(file), bytes);
    }
  }
}

// The alive record of the sample's survivor: the queue time, where it
// stands and how it faces, its class, and the rest of a scripted
// character's record (an identity of a body long gone, no store data, no
// items).
constexpr int32_t kSeededIdentity = 424242;
// On the island's ground: a body stored in the air falls once it is
// loaded, and a slow server would save it on its way down.
const Vector3 kStoredAt(402.5f, 17.5f, 377.0f);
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
  // A person's record starts with its statistics, the two words above and
  // the block of entries: the seeded record has none, a person's save
  // always writes the block's entry count.
  int32_t statisticsBlock = 0;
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
  if (!in.ReadRawInt32(creator) || !in.ReadRawInt32(stored.identity) || !in.ReadRawInt32(stored.statisticsBlock)) {
    return std::nullopt;
  }
  return stored;
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Stores a living survivor of the uid in the characters' file, as an
// earlier session left it; with the outbox, its table is made as well.
void StoreSurvivor(const std::filesystem::path& file, const std::string& uid, bool withOutbox) {
  std::filesystem::create_directories(file.parent_path());
  SqliteCharacterStore store(file.string());
  ASSERT_TRUE(store.Valid()) << store.Error();
  if (withOutbox) {
    CharacterOutbox outbox(file.string());
    ASSERT_TRUE(outbox.Valid()) << outbox.Error();
  }
  CharacterBatch batch;
  batch.records.push_back(CharacterRecord{character_kind::kAlive, uid, SurvivorRecord()});
  std::string error;
  ASSERT_TRUE(store.Commit(batch, error)) << error;
}

TEST(CharacterStorageProcess, StoredSurvivorIsSavedAtTheEndAndLoadsAgainAfterARestart) {
  TempDir dir;
  CopySample(dir);
  const std::string uid = "76561190000000078";
  const std::filesystem::path file = dir.Path() / "storage_1" / "characters.sqlite";
  ASSERT_NO_FATAL_FAILURE(StoreSurvivor(file, uid, false));
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(CharacterRunPort() + 12));

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    // Each start makes its own temporary folder in the run's folder.
    std::filesystem::remove_all(dir.Path() / "tmp");
    const size_t reportBefore = ReportLogSize(dir);
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::filesystem::path reportFile = ReportLog(dir);
    const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kCharacterStartLimit, {}, reportBefore);
    ASSERT_TRUE(port);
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
    // class, written by the person the server made (the seed's words carried
    // through as the person's own).
    const std::optional<StoredCharacter> stored = ReadStored(file, uid);
    ASSERT_TRUE(stored) << report;
    // Where it was loaded, resting on the ground.
    EXPECT_EQ(stored->position.x, kStoredAt.x);
    EXPECT_EQ(stored->position.z, kStoredAt.z);
    EXPECT_NEAR(stored->position.y, kStoredAt.y, 0.05f);
    EXPECT_EQ(stored->direction, kStoredFacing);
    EXPECT_EQ(stored->type, "SurvivorM_Sample");
    EXPECT_EQ(stored->identity, kSeededIdentity);
    EXPECT_GT(stored->statisticsBlock, 0);
  }
}

// Holds the file unwritable, as a file the server may only read is, until
// released: the immutable flag, since the tests run with every permission.
class UnwritableFile {
 public:
  explicit UnwritableFile(const std::filesystem::path& file) : file_(file) { held_ = Set(true); }
  ~UnwritableFile() { Release(); }
  UnwritableFile(const UnwritableFile&) = delete;
  UnwritableFile& operator=(const UnwritableFile&) = delete;
  bool Held() const { return held_; }
  void Release() {
    if (held_) held_ = !Set(false);
  }

 private:
  bool Set(bool immutable) const {
    const int descriptor = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    int flags = 0;
    bool set = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    set = set && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(descriptor);
    return set;
  }

  const std::filesystem::path file_;
  bool held_ = false;
};

// The characters' file cannot be written when a stored player leaves: the
// save is kept, one line says so, and once the file can be written again
// the save lands, with one line more; nothing is lost.
TEST(CharacterStorageProcess, ASaveTheFileRefusesIsKeptAndWrittenOnceTheFileCanBeWrittenAgain) {
  TempDir dir;
  CopySample(dir);
  const std::string uid = "76561190000000079";
  const std::filesystem::path file = dir.Path() / "storage_1" / "characters.sqlite";
  ASSERT_NO_FATAL_FAILURE(StoreSurvivor(file, uid, true));
  UnwritableFile unwritable(file);
  if (!unwritable.Held()) GTEST_SKIP() << "the file system cannot make a file immutable";
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(CharacterRunPort() + 12));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, kCharacterStartLimit);
  ASSERT_TRUE(port) << server.Output() << server.Errors();
  const std::filesystem::path reportFile = ReportLog(dir);
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, kCharacterStartLimit)) << TempDir::Read(reportFile);
  UseOwnClientPort(static_cast<uint16_t>(CharacterRunPort() + 18));
  const std::string refused = "Character saves cannot be written to \"";
  {
    HeadlessClientOptions clientOptions;
    clientOptions.name = "Unwritable tester";
    clientOptions.idText = uid;
    HeadlessClient client(clientOptions);
    ASSERT_TRUE(ConnectUntilPlaying(client, *port, kCharacterLoginLimit, reportFile));
    ASSERT_TRUE(WaitFor(
        [&] {
          client.PumpFrame();
          return TempDir::Read(reportFile).find("<LOAD EXISTING CHAR>:") != std::string::npos;
        },
        kCharacterLoginLimit))
        << TempDir::Read(reportFile);
    client.Disconnect();
  }
  ASSERT_TRUE(WaitFor([&] { return server.Errors().find(refused) != std::string::npos; },
                      kCharacterLoginLimit))
      << server.Errors() << TempDir::Read(reportFile);
  unwritable.Release();
  ASSERT_FALSE(unwritable.Held());
  EXPECT_TRUE(WaitFor(
      [&] { return server.Errors().find("Character saves are written to \"") != std::string::npos; },
      kCharacterLoginLimit))
      << server.Errors();
  StopClientsAndServer(server);

  const std::string errors = server.Errors();
  EXPECT_EQ(Occurrences(errors, refused), 1) << errors;
  EXPECT_NE(errors.find("storage_1/characters.sqlite\" (\""), std::string::npos) << errors;
  EXPECT_NE(errors.find("readonly database"), std::string::npos) << errors;
  EXPECT_EQ(Occurrences(errors, "Character saves are written to \""), 1) << errors;
  const std::string report = TempDir::Read(reportFile);
  EXPECT_EQ(Occurrences(report, refused), 1) << report;
  EXPECT_EQ(report.find("was not written to"), std::string::npos) << report;
  // The row is the departed body's own record now.
  const std::optional<StoredCharacter> stored = ReadStored(file, uid);
  ASSERT_TRUE(stored) << report;
  EXPECT_GT(stored->statisticsBlock, 0);
}

// The server's login queue lets the named player into the game (the
// client plays before that: its own state runs ahead of the queue).
bool PumpUntilInGame(HeadlessClient& client, const std::filesystem::path& reportFile,
                     const std::string& name) {
  return WaitFor(
      [&] {
        client.PumpFrame();
        platform::SleepMs(5);
        const std::string report = TempDir::Read(reportFile);
        const size_t at = report.find("LOGINQUEUE: Player " + name + " (");
        return at != std::string::npos && report.find(") is in the game", at) != std::string::npos;
      },
      kCharacterLoginLimit);
}

// Whether the characters' file makes a new character of the uid.
bool LoadsNew(const std::filesystem::path& file, const std::string& uid) {
  SqliteCharacterStore store(file.string());
  if (!store.Valid()) return false;
  const CharacterLoadAnswer answer = store.Load(uid);
  ValuePackReader in(answer.bytes.data(), answer.bytes.size());
  return answer.status == 200 && !in.ReadBool() && !in.Failed();
}

// A first login gets a new character from the mission's script, the
// player leaves and the departure stores it; after a restart the same uid
// loads that character where it stood. The mission kills it, and the
// player gives it up: the dead record is kept at once and the next
// character is new.
TEST(CharacterStorageProcess, FirstCharacterIsStoredOnLeavingLoadsAfterARestartAndDiesForANewOne) {
  TempDir dir;
  CopySample(dir);
  constexpr const char* kKilledLine = "Storage test: the returning character is dead";
  {
    const std::filesystem::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
    std::string text = TempDir::Read(init);
    const std::string ready = "_id selectPlayer _agent;";
    const size_t at = text.find(ready);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at + ready.size(),
                std::string("\n\t[_agent] spawn { sleep 2; (_this select 0) setDamage 1; "
                            "diag_log format [\"") +
                    kKilledLine + " %1\", !alive (_this select 0)]; };");
    std::ofstream(init, std::ios::trunc) << text;
  }
  const std::string uid = "76561190000000079";
  const std::filesystem::path file = dir.Path() / "storage_1" / "characters.sqlite";
  const std::filesystem::path reportFile = ReportLog(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(CharacterRunPort() + 12));
  HeadlessClientOptions clientOptions;
  clientOptions.name = "First tester";
  clientOptions.idText = uid;
  std::optional<StoredCharacter> left;

  {
    SCOPED_TRACE("first start");
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kCharacterStartLimit);
    ASSERT_TRUE(port);
    UseOwnClientPort(static_cast<uint16_t>(CharacterRunPort() + 18));
    {
      HeadlessClient client(clientOptions);
      ASSERT_TRUE(ConnectUntilPlaying(client, *port, kCharacterLoginLimit, reportFile));
      ASSERT_TRUE(PumpUntilInGame(client, reportFile, "First tester")) << TempDir::Read(reportFile);
      client.Disconnect();
    }
    EXPECT_TRUE(WaitFor(
        [&] {
          return TempDir::Read(reportFile).find("DISCONNECT: Player First tester (uid: " + uid + ")") !=
                 std::string::npos;
        },
        kCharacterLoginLimit))
        << TempDir::Read(reportFile);
    server.Signal(SIGTERM);
    ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(60)).has_value()) << "the server did not stop";
    ShutdownSessionTransport();
    SetSessionTransportOptions({});

    const std::string report = TempDir::Read(reportFile);
    EXPECT_NE(report.find("<LOAD NEW CHAR>:"), std::string::npos) << report;
    // Nobody played at the end: what the file holds is the departure's save.
    EXPECT_EQ(report.find("Saved 1 players..."), std::string::npos) << report;
    left = ReadStored(file, uid);
    ASSERT_TRUE(left) << report;
    EXPECT_EQ(left->type, "SurvivorM_Sample");
  }

  {
    SCOPED_TRACE("second start");
    std::filesystem::remove_all(dir.Path() / "tmp");
    const size_t reportBefore = ReportLogSize(dir);
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kCharacterStartLimit, {}, reportBefore);
    ASSERT_TRUE(port);
    UseOwnClientPort(static_cast<uint16_t>(CharacterRunPort() + 18));
    {
      HeadlessClient client(clientOptions);
      ASSERT_TRUE(ConnectUntilPlaying(client, *port, kCharacterLoginLimit, reportFile));
      ASSERT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            return TempDir::Read(reportFile).find("<LOAD EXISTING CHAR>:") != std::string::npos;
          },
          kCharacterLoginLimit))
          << TempDir::Read(reportFile);
      char preloading[64];
      std::snprintf(preloading, sizeof preloading, "preloading at: %f ", left->position.x);
      EXPECT_NE(TempDir::Read(reportFile).find(preloading), std::string::npos) << preloading;

      ASSERT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            return TempDir::Read(reportFile).find(std::string(kKilledLine) + " true") !=
                   std::string::npos;
          },
          kCharacterLoginLimit))
          << TempDir::Read(reportFile);
      RequestRespawnMessage respawn;
      respawn.dpid = client.Client()->OwnPlayerId();
      client.Send(respawn, network_send_flag::kGuaranteed);
      EXPECT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            return LoadsNew(file, uid);
          },
          kCharacterLoginLimit))
          << "the dead record was not kept\n" << TempDir::Read(reportFile);
      EXPECT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            return Occurrences(TempDir::Read(reportFile), "<LOAD NEW CHAR>:") >= 2;
          },
          kCharacterLoginLimit))
          << TempDir::Read(reportFile);
      server.Signal(SIGTERM);
      ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(60)).has_value()) << "the server did not stop";
    }
    ShutdownSessionTransport();
    SetSessionTransportOptions({});
    const std::string report = TempDir::Read(reportFile);
    EXPECT_NE(report.find("CLIENT killed character"), std::string::npos) << report;
    EXPECT_EQ(report.find("cannot create character"), std::string::npos) << report;
  }
}

// One item record of a stored character, as the server wrote it: the
// class hash, its cargo cell, its slot, its damage, its stored scalars and
// what it holds.
struct StoredItem {
  int32_t classHash = 0;
  int32_t row = -1;
  int32_t column = -1;
  std::string slot;
  float damage = 0.0f;
  std::map<std::string, float> scalars;
  std::vector<StoredItem> children;
};

// The class hash the stored records use: h * 37 + the lower-case letter.
int32_t ClassHash(const std::string& name) {
  uint32_t hash = 0;
  for (const char c : name) hash = hash * 37u + static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(c)));
  return static_cast<int32_t>(hash);
}

bool ReadStoredItems(ValuePackReader& in, std::vector<StoredItem>& items, int depth);

bool ReadStoredItem(ValuePackReader& in, StoredItem& item, int depth) {
  int32_t length = 0;
  ValuePackReader record(nullptr, 0);
  if (!in.ReadRawInt32(length) || length < 0 || !in.SubReader(static_cast<size_t>(length), record)) return false;
  item.classHash = record.ReadInt();
  item.row = record.ReadInt();
  item.column = record.ReadInt();
  record.ReadInt();  // the quick-bar index
  item.slot = record.ReadString();
  int32_t bodyLength = 0;
  ValuePackReader body(nullptr, 0);
  if (!record.ReadRawInt32(bodyLength) || bodyLength < 0 ||
      !record.SubReader(static_cast<size_t>(bodyLength), body)) {
    return false;
  }
  if (body.ReadBool()) item.damage = body.ReadFloat();
  int32_t scriptValues = 0;
  // An item of another kind (a magazine) keeps its own state here: only
  // the cell, the slot and the damage are read of it.
  if (!body.ReadBool())
    return ReadStoredItems(record, item.children, depth + 1) && record.Remaining() == 0;
  if (!body.ReadRawInt32(scriptValues) || scriptValues != 0) return false;
  const ValuePackValue variables = body.ReadValue();
  if (variables.kind != ValuePackValue::kContainerHeader) return false;
  for (uint64_t i = 0; i < variables.unsignedValue; ++i) {
    const std::string name = body.ReadString();
    const ValuePackValue value = body.ReadValue();
    if (value.kind == ValuePackValue::kInt) item.scalars[name] = static_cast<float>(value.signedValue);
    if (value.kind == ValuePackValue::kFloat) item.scalars[name] = value.floatValue;
  }
  return !body.Failed() && ReadStoredItems(record, item.children, depth + 1) && record.Remaining() == 0;
}

bool ReadStoredItems(ValuePackReader& in, std::vector<StoredItem>& items, int depth) {
  int32_t count = 0;
  if (depth > 8 || !in.ReadRawInt32(count) || count < 0 || count > 64) return false;
  items.resize(static_cast<size_t>(count));
  for (StoredItem& item : items) {
    if (!ReadStoredItem(in, item, depth)) return false;
  }
  return true;
}

// The uid's stored character's record behind its identity: the bytes of
// its stored block and items, and its items read; none when it does not
// read.
struct StoredTree {
  std::vector<uint8_t> bytes;
  std::vector<StoredItem> items;
};

std::optional<StoredTree> ReadStoredTree(const std::filesystem::path& file, const std::string& uid) {
  SqliteCharacterStore store(file.string());
  if (!store.Valid()) return std::nullopt;
  const CharacterLoadAnswer answer = store.Load(uid);
  ValuePackReader in(answer.bytes.data(), answer.bytes.size());
  int32_t field = 0;
  if (!in.ReadBool() || !in.ReadRawInt32(field)) return std::nullopt;
  for (int i = 0; i < 3; ++i) in.ReadPackedVector();
  in.ReadRawString();
  // The identity, its name and value pairs and its closing field.
  for (int i = 0; i < 4; ++i) {
    if (!in.ReadRawInt32(field)) return std::nullopt;
  }
  const size_t treeAt = in.Position();
  int32_t blockLength = 0;
  if (!in.ReadRawInt32(blockLength) || blockLength < 0 || !in.Skip(static_cast<size_t>(blockLength))) {
    return std::nullopt;
  }
  StoredTree tree;
  if (!ReadStoredItems(in, tree.items, 0)) return std::nullopt;
  tree.bytes.assign(answer.bytes.begin() + static_cast<std::ptrdiff_t>(treeAt),
                    answer.bytes.begin() + static_cast<std::ptrdiff_t>(in.Position()));
  return tree;
}

// The mission gives a new survivor a backpack holding a hammer worn to a
// quarter and a can of beans with "quantity" 1. The player leaves, the
// server stops and starts again, and the same uid comes back with the
// backpack on its back and both items in their cells, the beans' quantity
// and the hammer's wear unchanged: the second save writes the very tree
// the first one did, from the entities the load made.
TEST(CharacterStorageProcess, ANewSurvivorsBackpackWithAHammerAndBeansComesBackAfterARestart) {
  TempDir dir;
  CopySample(dir);
  const std::string uid = "76561190000000084";
  const std::filesystem::path file = dir.Path() / "storage_1" / "characters.sqlite";
  const std::filesystem::path reportFile = ReportLog(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(CharacterRunPort() + 12));
  HeadlessClientOptions clientOptions;
  clientOptions.name = "Packed tester";
  clientOptions.idText = uid;
  std::optional<StoredTree> first;

  {
    SCOPED_TRACE("first start");
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kCharacterStartLimit);
    ASSERT_TRUE(port);
    UseOwnClientPort(static_cast<uint16_t>(CharacterRunPort() + 18));
    {
      HeadlessClient client(clientOptions);
      ASSERT_TRUE(ConnectUntilPlaying(client, *port, kCharacterLoginLimit, reportFile));
      ASSERT_TRUE(PumpUntilInGame(client, reportFile, "Packed tester")) << TempDir::Read(reportFile);
      client.Disconnect();
    }
    EXPECT_TRUE(WaitFor(
        [&] {
          return TempDir::Read(reportFile).find("DISCONNECT: Player Packed tester (uid: " + uid + ")") !=
                 std::string::npos;
        },
        kCharacterLoginLimit))
        << TempDir::Read(reportFile);
    server.Signal(SIGTERM);
    ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(60)).has_value()) << "the server did not stop";
    ShutdownSessionTransport();
    SetSessionTransportOptions({});
    const std::string report = TempDir::Read(reportFile);
    EXPECT_NE(report.find("Demo mission: Packed tester starts with Backpack_Sample holding Hammer and CannedBeans"),
              std::string::npos)
        << report;
    first = ReadStoredTree(file, uid);
    ASSERT_TRUE(first) << report;
  }

  // The backpack in "Back", the hammer (two cells high), the beans and
  // the rifle's magazine in its cargo, nothing else.
  ASSERT_EQ(first->items.size(), 1u);
  const StoredItem& backpack = first->items[0];
  EXPECT_EQ(backpack.classHash, ClassHash("Backpack_Sample"));
  // Slot names are compared without case.
  EXPECT_EQ(::strcasecmp(backpack.slot.c_str(), "Back"), 0) << backpack.slot;
  ASSERT_EQ(backpack.children.size(), 3u);
  const StoredItem& hammer = backpack.children[0];
  const StoredItem& beans = backpack.children[1];
  const StoredItem& magazine = backpack.children[2];
  EXPECT_EQ(hammer.classHash, ClassHash("Hammer"));
  EXPECT_EQ(beans.classHash, ClassHash("CannedBeans"));
  EXPECT_EQ(magazine.classHash, ClassHash("Mag_Sample30"));
  for (const StoredItem* item : {&hammer, &beans, &magazine}) {
    EXPECT_EQ(item->slot, "cargo");
    EXPECT_GE(item->row, 0);
    EXPECT_GE(item->column, 0);
  }
  EXPECT_FALSE(hammer.row == beans.row && hammer.column == beans.column);
  EXPECT_NEAR(hammer.damage, 0.25f, 1.0f / 65535.0f);
  EXPECT_EQ(beans.damage, 0.0f);
  EXPECT_EQ(beans.scalars, (std::map<std::string, float>{{"quantity", 1.0f}}));

  {
    SCOPED_TRACE("second start");
    std::filesystem::remove_all(dir.Path() / "tmp");
    const size_t reportBefore = ReportLogSize(dir);
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kCharacterStartLimit, {}, reportBefore);
    ASSERT_TRUE(port);
    UseOwnClientPort(static_cast<uint16_t>(CharacterRunPort() + 18));
    {
      HeadlessClient client(clientOptions);
      ASSERT_TRUE(ConnectUntilPlaying(client, *port, kCharacterLoginLimit, reportFile));
      ASSERT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            return TempDir::Read(reportFile).find("<LOAD EXISTING CHAR>:") != std::string::npos;
          },
          kCharacterLoginLimit))
          << TempDir::Read(reportFile);
      // The end comes while the player plays: the end's save writes the
      // loaded character.
      server.Signal(SIGTERM);
      ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(60)).has_value()) << "the server did not stop";
    }
    ShutdownSessionTransport();
    SetSessionTransportOptions({});
    const std::string report = TempDir::Read(reportFile);
    EXPECT_NE(report.find("Saved 1 players..."), std::string::npos) << report;
    EXPECT_EQ(report.find("CHARACTER LOAD ERROR"), std::string::npos) << report;
    EXPECT_EQ(Occurrences(report, "Demo mission: Packed tester starts with"), 1) << "a new character was made";
    const std::optional<StoredTree> second = ReadStoredTree(file, uid);
    ASSERT_TRUE(second) << report;
    EXPECT_EQ(second->bytes, first->bytes);
  }
}

// The players' save URLs of the back end.
constexpr const char* kPlainSaves = "/0062/rest/players/process/";
constexpr const char* kPackedSaves = "/0062/rest/players/cprocess/";

// The save requests the back end has seen so far, oldest first.
std::vector<FakeBackEnd::Request> SaveRequests(const FakeBackEnd& backEnd) {
  std::vector<FakeBackEnd::Request> saves;
  for (const FakeBackEnd::Request& request : backEnd.Requests()) {
    if (request.path == kPlainSaves || request.path == kPackedSaves) saves.push_back(request);
  }
  return saves;
}

void AnswerSaves(FakeBackEnd& backEnd, unsigned status) {
  backEnd.ReplacePath("/rest/players/process/", status, status < 400 ? "" : "down");
  backEnd.ReplacePath("/rest/players/cprocess/", status, status < 400 ? "" : "down");
}

// The sample online against a back end that refuses every save until the
// test answers them.
class OnlineCharacterStorage {
 public:
  OnlineCharacterStorage() {
    ServeOnlineStart(backEnd_, SyncAnswer({.syncPeriod = 3600}));
    AnswerSaves(backEnd_, 503);
  }
  FakeBackEnd& BackEnd() { return backEnd_; }
  const TempDir& Dir() const { return dir_; }
  std::filesystem::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  std::vector<std::string> Arguments() const {
    std::vector<std::string> arguments = SampleArguments();
    arguments.push_back("-port=" + std::to_string(CharacterRunPort() + 12));
    return arguments;
  }
  bool Prepare() const {
    return backEnd_.Running() &&
           CopyOnlineSample(dir_, HostLine("storageHostPrimary", backEnd_.BaseUrl() + "/"));
  }

 private:
  FakeBackEnd backEnd_;
  TempDir dir_;
};

// A player who enters and leaves: the departure stores the character the
// mission made for it.
void EnterAndLeave(uint16_t port, const std::string& name, const std::string& uid,
                   const std::filesystem::path& reportFile) {
  HeadlessClientOptions options;
  options.name = name;
  options.idText = uid;
  HeadlessClient client(options);
  ASSERT_EQ(client.Connect("127.0.0.1", port), 0) << "no answer from 127.0.0.1:" << port;
  ASSERT_TRUE(PumpUntilPlaying(client, kCharacterLoginLimit))
      << "client state " << client.Client()->ClientState() << "\n" << TempDir::Read(reportFile);
  ASSERT_TRUE(PumpUntilInGame(client, reportFile, name)) << TempDir::Read(reportFile);
  client.Disconnect();
}

// The back end refuses saves for a while: the leaving player's batch is
// kept and retried, a player joining meanwhile waits (one line) without
// loading, and once the back end takes the batch the joiner enters.
TEST(CharacterStorageProcess, WhileTheBackEndRefusesSavesJoiningPlayersWaitAndTheBatchGoesOutWhenItReturns) {
  OnlineCharacterStorage online;
  ASSERT_TRUE(online.Prepare());
  ServerProcess server(online.Dir().Path(), online.Arguments());
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, kCharacterStartLimit);
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForPlayerConnectEnabled(online.Dir(), kCharacterStartLimit)) << TempDir::Read(online.Report());
  UseOwnClientPort(static_cast<uint16_t>(CharacterRunPort() + 18));

  EnterAndLeave(*port, "Leaver", "76561190000000081", online.Report());
  size_t answeredFrom = 0;
  ASSERT_TRUE(WaitFor([&] { return !SaveRequests(online.BackEnd()).empty(); }, kCharacterLoginLimit))
      << "the departure's save never went out\n" << TempDir::Read(online.Report());
  {
    HeadlessClientOptions options;
    options.name = "Joiner";
    options.idText = "76561190000000082";
    HeadlessClient joiner(options);
    ASSERT_EQ(joiner.Connect("127.0.0.1", *port), 0);
    // A retry refused too, while the joiner's login goes on.
    const size_t refused = SaveRequests(online.BackEnd()).size();
    ASSERT_TRUE(WaitFor(
        [&] {
          joiner.PumpFrame();
          platform::SleepMs(5);
          return SaveRequests(online.BackEnd()).size() > refused &&
                 Occurrences(TempDir::Read(online.Report()), "waiting on IsPendingRequest") > 0;
        },
        kCharacterLoginLimit))
        << TempDir::Read(online.Report());
    EXPECT_EQ(TempDir::Read(online.Report()).find("    Joiner (76561190000000082)"), std::string::npos)
        << "the joiner loaded while a save was unacknowledged";

    answeredFrom = SaveRequests(online.BackEnd()).size();
    AnswerSaves(online.BackEnd(), 200);
    EXPECT_TRUE(PumpUntilInGame(joiner, online.Report(), "Joiner")) << TempDir::Read(online.Report());
    joiner.Disconnect();
  }
  StopClientsAndServer(server);

  const std::string report = TempDir::Read(online.Report());
  EXPECT_EQ(Occurrences(report, "waiting on IsPendingRequest"), 1) << report;
  // One line when the refusals start, one when they end.
  EXPECT_EQ(Occurrences(report, "Character saves cannot be written to the back end"), 1) << report;
  EXPECT_EQ(Occurrences(report, "Character saves are written to the back end again"), 1) << report;
  // The leaver's record was retried as it was and went out once the back
  // end answered again.
  const std::vector<FakeBackEnd::Request> saves = SaveRequests(online.BackEnd());
  ASSERT_GT(saves.size(), answeredFrom);
  ASSERT_GE(answeredFrom, 2u);
  EXPECT_EQ(saves[0].body, saves[1].body);
  EXPECT_NE(saves[0].body.find("SurvivorM_Sample"), std::string::npos);
  EXPECT_EQ(saves[answeredFrom].body, saves[0].body);
}

// The back end refuses saves up to the server's end: the stop runs the
// players' save job once, waits for the save thread, and keeps what is
// unacknowledged in the local outbox with one line; the next start sends
// it first, saying so.
TEST(CharacterStorageProcess, SavesUnacknowledgedAtTheEndAreKeptInTheOutboxAndSentFirstAtTheNextStart) {
  OnlineCharacterStorage online;
  ASSERT_TRUE(online.Prepare());
  std::string kept;
  {
    SCOPED_TRACE("first start");
    ServerProcess server(online.Dir().Path(), online.Arguments());
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForBannerPort(server, kCharacterStartLimit);
    ASSERT_TRUE(port) << server.Output();
    ASSERT_TRUE(WaitForPlayerConnectEnabled(online.Dir(), kCharacterStartLimit))
        << TempDir::Read(online.Report());
    UseOwnClientPort(static_cast<uint16_t>(CharacterRunPort() + 18));
    EnterAndLeave(*port, "Leaver", "76561190000000083", online.Report());
    ASSERT_TRUE(WaitFor([&] { return !SaveRequests(online.BackEnd()).empty(); }, kCharacterLoginLimit))
        << TempDir::Read(online.Report());
    StopClientsAndServer(server);
    const std::string report = TempDir::Read(online.Report());
    // The players' save job ran once.
    EXPECT_EQ(Occurrences(report, " saves for players..."), 1) << report;
    const size_t at = report.find("Character outbox: 1 of 1 batches (");
    ASSERT_NE(at, std::string::npos) << report;
    const size_t end = report.find(" bytes) not acknowledged are kept for the next start", at);
    ASSERT_NE(end, std::string::npos) << report;
    kept = report.substr(at + std::strlen("Character outbox: 1 of 1 batches ("),
                         end - at - std::strlen("Character outbox: 1 of 1 batches ("));
    // Told on the standard error as well, as the report log may lie on a
    // failing disk.
    const std::string unwritten =
        "Character saves: the last save of 1 character was not written to the back end; all are "
        "kept for the next start";
    EXPECT_NE(report.find(unwritten), std::string::npos) << report;
    EXPECT_NE(server.Errors().find(unwritten), std::string::npos) << server.Errors();
  }
  const std::string refused = SaveRequests(online.BackEnd()).front().body;
  const size_t before = SaveRequests(online.BackEnd()).size();
  AnswerSaves(online.BackEnd(), 200);
  {
    SCOPED_TRACE("second start");
    std::filesystem::remove_all(online.Dir().Path() / "tmp");
    ServerProcess server(online.Dir().Path(), online.Arguments());
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(WaitForBannerPort(server, kCharacterStartLimit)) << server.Output();
    EXPECT_TRUE(WaitFor([&] { return SaveRequests(online.BackEnd()).size() > before; }, kCharacterStartLimit))
        << TempDir::Read(online.Report());
    StopClientsAndServer(server);
  }
  const std::string report = TempDir::Read(online.Report());
  EXPECT_NE(report.find("Character outbox: 1 batches (" + kept + " bytes) kept from the last run are sent first"),
            std::string::npos)
      << report;
  const std::vector<FakeBackEnd::Request> saves = SaveRequests(online.BackEnd());
  ASSERT_GT(saves.size(), before);
  EXPECT_EQ(saves[before].body, refused);
  EXPECT_EQ(Occurrences(report, "Character outbox: 1 of 1 batches"), 1) << report;
}

}  // namespace
}  // namespace character_storage_process_test
