// Uploads of custom files to the server: the chunk checks, where a file
// may land, the refusals (each announced and kicked), the caps, and the
// file written once complete.

#include "network/server/custom_file_upload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "network/server/custom_file_paths.h"
#include "network/server/kick_off.h"
#include "network/server/player_interfaces.h"
#include "tests/network/server/fake_connection_host.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vorn::test::FakeConnectionHost;
using vorn::test::TempDir;

class CountingValidator final : public ICustomFileValidator {
 public:
  bool TextureOpens(const std::string& path) override {
    textures.push_back(path);
    return opens;
  }
  bool SoundOpens(const std::string& path) override {
    sounds.push_back(path);
    return opens;
  }
  bool opens = true;
  std::vector<std::string> textures;
  std::vector<std::string> sounds;
};

std::vector<uint8_t> PatternBytes(size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7);
  return data;
}

// The chunks of a file as a client sends them.
std::vector<FileChunk> ChunksOf(const std::string& path, const std::vector<uint8_t>& data) {
  std::vector<FileChunk> chunks;
  const int32_t size = static_cast<int32_t>(data.size());
  const int32_t count = ChunkCountFor(size);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t offset = i * kCustomFileChunkSize;
    const int32_t length = std::min(kCustomFileChunkSize, size - offset);
    chunks.push_back({path,
                      std::span<const uint8_t>(data.data() + offset, static_cast<size_t>(length)),
                      size, offset, count, i});
  }
  return chunks;
}

struct Uploads {
  Uploads() : kicks(host), uploads(host, kicks, validator, root.Path().string(), 131072) {
    host.AddPlayer(5, "Bob");
    host.AddPlayer(6, "Eve");
    host.localized["STR_DS_PLAYER_KICKED_INVALID_CUSTOM_FILE"] = "%s sent the bad file %s";
    host.localized["STR_DS_PLAYER_KICKED_BIG_CUSTOM_FILE"] = "%s sent %s of %d bytes (limit %d)";
  }
  UploadResult SendAll(int32_t player, const std::vector<FileChunk>& chunks) {
    UploadResult last = UploadResult::Ignored;
    for (const FileChunk& chunk : chunks) last = uploads.OnChunk(player, chunk);
    return last;
  }
  std::string OwnFolder() const { return PlayerFolderOnDisk(root.Path().string(), "Bob"); }

  TempDir root;
  FakeConnectionHost host;
  CountingValidator validator;
  PlayerKicks kicks;
  CustomFileUploads uploads;
};

TEST(CustomFileUpload, FaceInThreeChunksIsWrittenAndChecked) {
  Uploads u;
  const std::vector<uint8_t> data = PatternBytes(1000);
  const std::vector<FileChunk> chunks = ChunksOf("#\\players\\Bob\\face.paa", data);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(u.uploads.OnChunk(5, chunks[2]), UploadResult::Stored);
  EXPECT_EQ(u.uploads.OnChunk(5, chunks[0]), UploadResult::Stored);
  EXPECT_EQ(u.uploads.OnChunk(5, chunks[1]), UploadResult::Written);
  const std::string written = TempDir::Read(u.OwnFolder() + "face.paa");
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), data);
  EXPECT_EQ(u.validator.textures.size(), 1u);
  EXPECT_TRUE(u.host.sessionKicks.empty());
  EXPECT_EQ(u.uploads.OpenUploads(5), 0u);
}

TEST(CustomFileUpload, SoundGoesToTheSoundFolder) {
  Uploads u;
  EXPECT_EQ(u.SendAll(5, ChunksOf("#\\players\\bob\\SOUND\\hello.OGG", PatternBytes(10))),
            UploadResult::Written);
  EXPECT_TRUE(fs::exists(u.OwnFolder() + "sound/hello.OGG"));
  EXPECT_EQ(u.validator.sounds.size(), 1u);
}

TEST(CustomFileUpload, RefusalsAreAnnouncedAndKicked) {
  const struct {
    const char* what;
    std::string path;
    int32_t size;
    UploadResult result;
    std::string announcement;
  } cases[] = {
      {"too big", "#\\players\\Bob\\face.paa", 131073, UploadResult::RefusedTooBig,
       "Bob sent \\players\\Bob\\face.paa of 131073 bytes (limit 131072)"},
      {"climbs out", "#\\players\\Bob\\..\\Eve\\face.paa", 10, UploadResult::RefusedInvalid,
       "Bob sent the bad file \\players\\Bob\\..\\Eve\\face.paa"},
      {"another player's folder", "#\\players\\Eve\\face.paa", 10, UploadResult::RefusedInvalid,
       "Bob sent the bad file \\players\\Eve\\face.paa"},
      {"link inside the own folder", "#\\players\\Bob\\linked\\face.paa", 10,
       UploadResult::RefusedInvalid, "Bob sent the bad file \\players\\Bob\\linked\\face.paa"},
      {"extension", "#\\players\\Bob\\face.exe", 10, UploadResult::RefusedInvalid,
       "Bob sent the bad file \\players\\Bob\\face.exe"},
      {"sound extension for a face", "#\\players\\Bob\\face.ogg", 10, UploadResult::RefusedInvalid,
       "Bob sent the bad file \\players\\Bob\\face.ogg"},
      {"deeper folder", "#\\players\\Bob\\sound\\x\\a.ogg", 10, UploadResult::RefusedInvalid,
       "Bob sent the bad file \\players\\Bob\\sound\\x\\a.ogg"},
      {"user data form", "$\\players\\Bob\\face.paa", 10, UploadResult::RefusedInvalid,
       "Bob sent the bad file $\\players\\Bob\\face.paa"},
  };
  for (const auto& c : cases) {
    Uploads u;
    fs::create_directories(u.OwnFolder());
    fs::create_directories(u.root.Path() / "elsewhere");
    fs::create_directory_symlink(u.root.Path() / "elsewhere", u.OwnFolder() + "linked");
    FileChunk chunk;
    const std::vector<uint8_t> data = PatternBytes(static_cast<size_t>(std::min(c.size, 462)));
    chunk.path = c.path;
    chunk.data = data;
    chunk.totSize = c.size;
    chunk.totSegments = ChunkCountFor(c.size);
    EXPECT_EQ(u.uploads.OnChunk(5, chunk), c.result) << c.what;
    EXPECT_EQ(u.host.consoleLines, std::vector<std::string>{c.announcement}) << c.what;
    ASSERT_EQ(u.host.sessionKicks.size(), 1u) << c.what;
    EXPECT_EQ(u.host.sessionKicks[0].code, session_code::kKicked) << c.what;
    EXPECT_EQ(u.host.sessionKicks[0].text, c.announcement) << c.what;
    EXPECT_FALSE(fs::exists(u.root.Path() / "elsewhere" / "face.paa")) << c.what;
    EXPECT_FALSE(fs::exists(u.root.Path() / "players" / "Eve" / "face.paa")) << c.what;

    // Whatever the kicked player sends afterwards is ignored.
    const std::vector<FileChunk> later = ChunksOf("#\\players\\Bob\\face.paa", PatternBytes(10));
    EXPECT_EQ(u.uploads.OnChunk(5, later[0]), UploadResult::Ignored) << c.what;
    EXPECT_EQ(u.host.sessionKicks.size(), 1u) << c.what;
    EXPECT_FALSE(fs::exists(u.OwnFolder() + "face.paa")) << c.what;
  }
}

TEST(CustomFileUpload, ChunkThatDoesNotFitEndsTheTransfer) {
  const struct {
    const char* what;
    int32_t offsetDelta;
    int32_t lengthDelta;
    int32_t segmentsDelta;
    int32_t sizeDelta;
  } cases[] = {
      {"offset", 1, 0, 0, 0},        {"short data", 0, -1, 0, 0}, {"long data", 0, 1, 0, 0},
      {"segment count", 0, 0, 1, 0}, {"other size", 0, 0, 0, -1},
  };
  for (const auto& c : cases) {
    Uploads u;
    const std::vector<uint8_t> data = PatternBytes(1000);
    std::vector<FileChunk> chunks = ChunksOf("#\\players\\Bob\\face.paa", data);
    ASSERT_EQ(u.uploads.OnChunk(5, chunks[0]), UploadResult::Stored);
    FileChunk bad = chunks[1];
    bad.offset += c.offsetDelta;
    bad.data =
        std::span<const uint8_t>(data.data() + 462, static_cast<size_t>(462 + c.lengthDelta));
    bad.totSegments += c.segmentsDelta;
    bad.totSize += c.sizeDelta;
    EXPECT_EQ(u.uploads.OnChunk(5, bad), UploadResult::RefusedInvalid) << c.what;
    EXPECT_EQ(u.host.sessionKicks.size(), 1u) << c.what;
    EXPECT_EQ(u.uploads.OpenUploads(5), 0u) << c.what;
  }
}

TEST(CustomFileUpload, FileThatDoesNotOpenIsDeleted) {
  Uploads u;
  u.validator.opens = false;
  EXPECT_EQ(u.SendAll(5, ChunksOf("#\\players\\Bob\\face.jpg", PatternBytes(100))),
            UploadResult::RefusedInvalid);
  EXPECT_FALSE(fs::exists(u.OwnFolder() + "face.jpg"));
}

TEST(CustomFileUpload, TwoOpenTransfersAtMost) {
  Uploads u;
  const std::vector<uint8_t> data = PatternBytes(1000);
  EXPECT_EQ(u.uploads.OnChunk(5, ChunksOf("#\\players\\Bob\\face.paa", data)[0]),
            UploadResult::Stored);
  EXPECT_EQ(u.uploads.OnChunk(5, ChunksOf("#\\players\\Bob\\sound\\a.wav", data)[0]),
            UploadResult::Stored);
  EXPECT_EQ(u.uploads.OnChunk(5, ChunksOf("#\\players\\Bob\\sound\\b.wav", data)[0]),
            UploadResult::RefusedInvalid);
}

TEST(CustomFileUpload, SixteenSoundFilesAtMost) {
  Uploads u;
  fs::create_directories(u.OwnFolder() + "sound");
  for (int i = 0; i < 16; ++i) u.root.Write("players/Bob/sound/" + std::to_string(i) + ".wav", "x");
  // Replacing one of them is fine; a seventeenth is not.
  EXPECT_EQ(u.SendAll(5, ChunksOf("#\\players\\Bob\\sound\\3.wav", PatternBytes(5))),
            UploadResult::Written);
  EXPECT_EQ(u.SendAll(5, ChunksOf("#\\players\\Bob\\sound\\new.wav", PatternBytes(5))),
            UploadResult::RefusedInvalid);
}

TEST(CustomFileUpload, LeavingPlayerLosesItsTransfers) {
  Uploads u;
  EXPECT_EQ(u.uploads.OnChunk(5, ChunksOf("#\\players\\Bob\\face.paa", PatternBytes(1000))[0]),
            UploadResult::Stored);
  u.uploads.DropPlayer(5);
  EXPECT_EQ(u.uploads.OpenUploads(5), 0u);
  EXPECT_EQ(u.uploads.OnChunk(77, ChunksOf("#\\players\\X\\face.paa", PatternBytes(10))[0]),
            UploadResult::Ignored);
}

TEST(FileChunks, ConsistencyTable) {
  const std::vector<uint8_t> data(462);
  auto chunk = [&](int32_t size, int32_t offset, int32_t segments, int32_t segment, size_t length) {
    return FileChunk{"x",    std::span<const uint8_t>(data.data(), length), size, offset, segments,
                     segment};
  };
  EXPECT_TRUE(ChunkIsConsistent(chunk(1000, 924, 3, 2, 76), 131072));
  EXPECT_TRUE(ChunkIsConsistent(chunk(131072, 462 * 283, 284, 283, 131072 - 462 * 283), 131072));
  EXPECT_FALSE(ChunkIsConsistent(chunk(0, 0, 0, 0, 0), 131072));
  EXPECT_FALSE(ChunkIsConsistent(chunk(-1, 0, 1, 0, 0), 131072));
  EXPECT_FALSE(ChunkIsConsistent(chunk(131073, 0, 284, 0, 462), 131072));
  EXPECT_FALSE(ChunkIsConsistent(chunk(1000, 924, 3, 3, 76), 131072));
  EXPECT_FALSE(ChunkIsConsistent(chunk(1000, 924, 3, -1, 76), 131072));
  EXPECT_FALSE(ChunkIsConsistent(chunk(1000, 0, 300, 0, 462), 131072));
}

}  // namespace
