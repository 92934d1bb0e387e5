// The files a server sends its client: where their names land, the
// chunks that make them, and the names, sizes and chunks that are refused.
// The mission header's file folder comes from the same names.
#include "network/manager/client_file_transfers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/user_folders.h"
#include "core/diagnostics.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "tests/network/manager/scripted_server.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace client_file_transfers_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScriptedServer;
using vorn::test::Slot;
using vorn::test::TempDir;

// Each case resolves a name against a folder. Only a name that starts with `$` and ends up
// strictly below the folder gets a path, with backslashes turned into slashes. `..` is worked out
// before the decision: `$\a\..\b` becomes `/u/b`, while `$\a\..` is refused because it lands on
// the folder itself. An empty folder resolves relative to `.`.
TEST(UserDataNames, ADollarNameStaysBelowTheUserDataFolder) {
  struct Case {
    const char* folder;
    const char* name;
    std::optional<std::string> path;
  } const cases[] = {
      {"/u", "$\\MPMissionsCache\\__cur_mp.Isle", "/u/MPMissionsCache/__cur_mp.Isle"},
      {"/u/", "$/players/abc/face.paa", "/u/players/abc/face.paa"},
      {"", "$\\a\\.\\b", "./a/b"},
      {"/u", "$\\a\\..\\b", "/u/b"},
      {"/u", "$\\a\\\\b", "/u/a/b"},
      // Out of the folder, or not below it at all.
      {"/u", "$\\..\\x", std::nullopt},
      {"/u", "$\\a\\..\\..\\x", std::nullopt},
      {"/u", "$\\a\\..", std::nullopt},
      {"/u", "$", std::nullopt},
      {"/u", "$\\", std::nullopt},
      {"/u", "C:\\Windows\\x.dll", std::nullopt},
      {"/u", "/etc/passwd", std::nullopt},
      {"/u", "#\\players\\abc\\face.paa", std::nullopt},
      {"/u", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveUserDataName(c.folder, c.name), c.path) << c.name;
  }
}

constexpr int32_t kClientId = 7;

class ClientOwner final : public NetworkClientOwner {
 public:
  // Null means there is no server in this process, so the client has to get everything through its
  // session.
  NetworkServerHalf* LocalServer() const override { return nullptr; }
  int32_t VoiceCodecQuality() const override { return 0; }
};

// A remote client, logged in to a scripted server, with its user data
// folder in a fresh temporary folder.
class ClientFileTransfersTest : public testing::Test {
 protected:
  // The formats are registered and the folder is set before the client exists. The login message
  // then goes through the same path as every later message.
  ClientFileTransfersTest() {
    RegisterFormats();
    SetUserDataFolder(dir_.Path().string());
    client_ = std::make_unique<NetworkClient>(owner_, server_.MakeSession(), 0, ClientClocks{});
    ClientStateMessage state;
    state.clientState = client_state::kLoggedIn;
    FromServer(state);
  }
  // The folder is set through a free function and would outlast the fixture, so it is reset here,
  // before `dir_` is destroyed.
  ~ClientFileTransfersTest() override { SetUserDataFolder(""); }

  // Sends one message and lets the client handle it at once, so a test can check the result on the
  // next line. A failed ASSERT leaves only this helper, not the calling test.
  void FromServer(NetworkSimpleObject& body) {
    ASSERT_EQ(server_.Send(body), 0);
    client_->OnSimulate();
  }
  // Sends chunk `index` of `bytes` under `name`, 462 bytes a chunk.
  void SendChunk(const std::string& name, const std::string& bytes, int32_t index) {
    TransferFileMessage chunk;
    chunk.path = name.c_str();
    chunk.totSize = static_cast<int32_t>(bytes.size());
    chunk.totSegments = ChunkCountFor(chunk.totSize);
    chunk.curSegment = index;
    chunk.offset = index * kCustomFileChunkSize;
    // The last chunk is short: for 1000 bytes, index 2 starts at 924 and stops at 1000, which
    // leaves 76 bytes.
    const size_t end = std::min(bytes.size(), static_cast<size_t>(chunk.offset) + 462);
    for (size_t i = static_cast<size_t>(chunk.offset); i < end; ++i) {
      chunk.data.Add(static_cast<uint8_t>(bytes[i]));
    }
    FromServer(chunk);
  }
  // The pattern repeats every 256 bytes, which does not divide 462. Chunk 0 therefore starts with
  // 3 and chunk 1 with 165, and chunks put together in the wrong order would not compare equal.
  static std::string Bytes(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
  }
  // Refusals are read from the recorded log, which these tests never clear, so each refused case
  // needs a name of its own.
  bool Refused(const std::string& name) const {
    return recorded_.Contains(Slot::LstF, "Client: file " + name + " from the server refused");
  }
  // Only regular files count; folders created on the way to a file do not.
  size_t FilesWritten() const {
    size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path())) {
      count += entry.is_regular_file();
    }
    return count;
  }

  // Members are destroyed in reverse order. The client comes last so that it goes before the
  // owner, the server and the recorder it works with.
  RecordingFrameFunctions recorded_;
  ReportLinesWhileSilenced reportLines_;
  TempDir dir_;
  ClientOwner owner_;
  ScriptedServer server_{kClientId};
  std::unique_ptr<NetworkClient> client_;
};

TEST_F(ClientFileTransfersTest, TheMissionFileIsWrittenOnceEveryChunkArrivedInAnyOrder) {
  const std::string name = "$\\MPMissionsCache\\__cur_mp.Isle";
  const std::string bytes = Bytes(1000);  // 462, 462 and 76 bytes
  const std::filesystem::path file = dir_.Path() / "MPMissionsCache" / "__cur_mp.Isle";
  // Three messages arrive, as many as the file has segments, but segment 1 is still missing.
  // Counting messages instead of distinct segments would finish the file too early.
  SendChunk(name, bytes, 2);
  SendChunk(name, bytes, 0);
  SendChunk(name, bytes, 0);  // twice does not complete it
  EXPECT_FALSE(std::filesystem::exists(file));
  // 76 bytes from chunk 2 plus 462 from chunk 0; the repeated chunk adds nothing.
  EXPECT_EQ(client_->LastIncomingFile().received, 538);
  EXPECT_EQ(client_->LastIncomingFile().total, 1000);
  SendChunk(name, bytes, 1);
  EXPECT_EQ(TempDir::Read(file), bytes);
  EXPECT_EQ(client_->LastIncomingFile().received, 1000);
  EXPECT_EQ(client_->FileTransfers().OpenCount(), 0u);
  EXPECT_FALSE(Refused(name));
}

TEST_F(ClientFileTransfersTest, ANameOutsideTheUserDataFolderWritesNothing) {
  // A sibling of the temporary folder. Both climbing names lead to this same path, so one
  // existence check covers them and the absolute name.
  const std::string outside = (dir_.Path().parent_path() / "escaped.txt").string();
  for (const std::string& name :
       {std::string("$\\..\\escaped.txt"), std::string("$\\a\\..\\..\\escaped.txt"), outside,
        std::string("escaped.txt")}) {
    // One byte makes a complete file, so an accepted name would be written immediately instead of
    // waiting as an open transfer.
    SendChunk(name, "x", 0);
    EXPECT_TRUE(Refused(name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_EQ(FilesWritten(), 0u);
  EXPECT_EQ(client_->FileTransfers().OpenCount(), 0u);
}

TEST_F(ClientFileTransfersTest, SizesAndChunksThatDoNotFitAreRefused) {
  // Each row breaks one rule and keeps the others where it can. The oversized file has the right
  // segment count for its size, and segment 3 of 3 has the matching offset 1386, but valid indices
  // end at 2. Segment 1 belongs at 462, not 400, and 1000 bytes need 3 segments, not 1000.
  struct Case {
    const char* what;
    int32_t totSize;
    int32_t totSegments;
    int32_t curSegment;
    int32_t offset;
    size_t length;
  } const cases[] = {
      {"too large", kMaxReceivedFileSize + 1, ChunkCountFor(kMaxReceivedFileSize + 1), 0, 0, 462},
      {"negative size", -5, 1, 0, 0, 0},
      {"segment past the count", 1000, 3, 3, 1386, 0},
      {"offset not its segment's", 1000, 3, 1, 400, 462},
      {"data past the size", 100, 1, 0, 0, 462},
      {"count not the size's", 1000, 1000, 0, 0, 462},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("$\\bad\\") + c.what;
    TransferFileMessage chunk;
    chunk.path = name.c_str();
    chunk.totSize = c.totSize;
    chunk.totSegments = c.totSegments;
    chunk.curSegment = c.curSegment;
    chunk.offset = c.offset;
    for (size_t i = 0; i < c.length; ++i) chunk.data.Add(1);
    FromServer(chunk);
    EXPECT_TRUE(Refused(name)) << c.what;
  }
  EXPECT_EQ(client_->FileTransfers().OpenCount(), 0u);
  EXPECT_EQ(FilesWritten(), 0u);

  // A later chunk that announces another size ends the file it belonged to.
  const std::string name = "$\\changing";
  SendChunk(name, Bytes(1000), 0);
  // This chunk is valid for a 2000-byte file; it only disagrees with the 1000 bytes announced
  // first. The refusal also drops the open transfer, so the count returns to zero.
  SendChunk(name, Bytes(2000), 1);
  EXPECT_TRUE(Refused(name));
  EXPECT_EQ(client_->FileTransfers().OpenCount(), 0u);
}

TEST_F(ClientFileTransfersTest, OpenFilesAreBoundedInNumberAndBytes) {
  // Each first chunk opens a file that never completes.
  for (size_t i = 0; i < kMaxOpenReceivedFiles; ++i) {
    // 1000 bytes need three chunks, so sending only the first keeps the transfer open.
    SendChunk("$\\open\\" + std::to_string(i), Bytes(1000), 0);
  }
  EXPECT_EQ(client_->FileTransfers().OpenCount(), kMaxOpenReceivedFiles);
  SendChunk("$\\open\\one more", Bytes(1000), 0);
  EXPECT_TRUE(Refused("$\\open\\one more"));
  // The extra file is turned away without pushing out one that was already open.
  EXPECT_EQ(client_->FileTransfers().OpenCount(), kMaxOpenReceivedFiles);

  // The bytes of files that are announced but not sent are bounded too.
  ClientFileTransfers transfers;
  const std::vector<uint8_t> first(462, 1);
  FileChunk chunk;
  chunk.data = first;
  chunk.totSize = kMaxReceivedFileSize;
  chunk.totSegments = ChunkCountFor(chunk.totSize);
  size_t opened = 0;
  // Four attempts must be more than the byte limit allows, or the last one would not be refused.
  // If the limits change so that four full-size files fit, this loop has to grow.
  for (int i = 0; i < 4; ++i) {
    chunk.path = "$\\big" + std::to_string(i);
    opened += transfers.Receive(dir_.Path().string(), chunk) == ReceivedChunk::Incomplete;
  }
  // The limit counts announced sizes: every chunk here carries just 462 bytes, yet each accepted
  // file takes up its full `totSize`.
  EXPECT_EQ(opened, kMaxReceivedFileBytes / static_cast<size_t>(kMaxReceivedFileSize));
  EXPECT_EQ(transfers.LastRefusal(), "too many bytes in open transfers");
}

TEST_F(ClientFileTransfersTest, AFileThatFailsItsCheckIsDeletedAndAnInMemoryOneIsKept) {
  // The check is given the path and returns whether the file may stay. This one accepts only
  // `.txt`, so the texture is refused and removed.
  client_->FileTransfers().SetCheck([](const std::string& path) { return path.ends_with(".txt"); });
  SendChunk("$\\players\\abc\\face.paa", "not a texture", 0);
  EXPECT_TRUE(Refused("$\\players\\abc\\face.paa"));
  SendChunk("$\\players\\abc\\notes.txt", "kept", 0);
  EXPECT_EQ(TempDir::Read(dir_.Path() / "players" / "abc" / "notes.txt"), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "players" / "abc" / "face.paa"));

  // The name `.` puts the bytes in a buffer instead of a file. It does not end in `.txt` either,
  // yet the bytes are kept.
  SendChunk(".", "in memory", 0);
  const std::vector<uint8_t>& buffer = client_->FileTransfers().ReceivedBuffer();
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "in memory");
  // The one file is `notes.txt`; neither the refused texture nor the in-memory transfer leaves
  // anything on disk.
  EXPECT_EQ(FilesWritten(), 1u);
}

TEST_F(ClientFileTransfersTest, TheMissionHeaderIsKeptWithItsFileFolder) {
  const std::string root = dir_.Path().string();
  // Folder rules differ from file names: a bare `$` is accepted and means the user data folder
  // itself. A relative folder without `$` is kept exactly as sent, backslashes included.
  struct Case {
    const char* fileDir;
    std::string folder;
  } const cases[] = {
      {"$\\MPMissionsCache", root + "/MPMissionsCache"},
      {"$", root},
      {"mpmissions\\dayz.Isle", "mpmissions\\dayz.Isle"},
      {"", ""},
      // Climbing out, or away altogether: no folder.
      {"$\\..\\elsewhere", ""},
      {"..\\elsewhere", ""},
      {"/etc", ""},
      {"C:\\missions", ""},
  };
  // All headers go to the same client, so each one must replace the folder of the one before. The
  // empty `fileDir` has to clear the `mpmissions` folder set just before it.
  for (const Case& c : cases) {
    MissionHeaderMessage header;
    header.fileDir = c.fileDir;
    header.island = "Isle";
    header.updateOnly = true;
    FromServer(header);
    // ASSERT rather than EXPECT, because the next line dereferences the header.
    ASSERT_NE(client_->MissionHeader(), nullptr);
    EXPECT_STREQ(client_->MissionHeader()->island.CStr(), "Isle");
    EXPECT_EQ(client_->MissionFileFolder(), c.folder) << c.fileDir;
  }
  // Only an update: the client stays where it was.
  EXPECT_EQ(client_->ClientState(), client_state::kLoggedIn);
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Client: mission folder /etc refused"));
}

}  // namespace client_file_transfers_test
