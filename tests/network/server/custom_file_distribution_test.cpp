// Distribution of a joining player's custom files: the announcement, the
// chunks paced by bandwidth with the progress command to the owner, the
// receivers' wanted lists, the head of the pending list, and the direct
// sending to a newly accepted player.

#include "network/server/custom_file_distribution.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "network/manager/network_component.h"
#include "tests/network/server/fake_connection_host.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vorn::test::FakeConnectionHost;
using vorn::test::SentBody;
using vorn::test::TempDir;

constexpr int32_t kTransferFile = 22;
constexpr int32_t kCustomFileList = 127;

PlayerIdentity Joining(int32_t player, const char* name, const char* face = "custom") {
  PlayerIdentity identity;
  identity.dpnid = player;
  identity.name = RString(name);
  identity.face = RString(face);
  return identity;
}

struct Distribution {
  Distribution() : files(host, root.Path().string(), userFolder.Path().string()) {
    host.AddPlayer(kLocalPlayerId, "__SERVER__", true);
    host.AddPlayer(5, "Ann", true);
  }
  TempDir root;
  TempDir userFolder;
  FakeConnectionHost host;
  CustomFileDistribution files;
};

TEST(CustomFileDistribution, FaceGoesOutInPacedChunksWithProgress) {
  Distribution d;
  d.root.Write("players/Bob/face.paa", std::string(1000, 'f'));
  d.files.AddPending(Joining(9, "Bob"));
  ASSERT_EQ(d.host.SentOfType(kCustomFileList).size(), 1u);
  EXPECT_EQ(d.host.SentOfType(kCustomFileList)[0]->player, 5);
  // The server's own client gets its copy at once.
  EXPECT_EQ(TempDir::Read(d.userFolder.File("players/Bob/face.paa")), std::string(1000, 'f'));

  // Nothing goes out before the receiver says what it wants.
  EXPECT_TRUE(d.files.Step().empty());
  EXPECT_TRUE(d.host.SentOfType(kTransferFile).empty());
  const int32_t wanted[] = {0};
  d.files.OnCustomFilesWanted(5, 9, wanted);

  // 28,000 B/s × 0.75 over a 20 ms frame: one chunk, then a 24 ms pause.
  d.host.bandwidth = 28000;
  EXPECT_TRUE(d.files.Step().empty());
  d.host.now += 10;
  EXPECT_TRUE(d.files.Step().empty());
  d.host.now += 14;
  EXPECT_TRUE(d.files.Step().empty());
  d.host.now += 24;
  EXPECT_EQ(d.files.Step(), std::vector<int32_t>{9});

  const auto chunks = d.host.SentOfType(kTransferFile);
  ASSERT_EQ(chunks.size(), 3u);
  const int32_t offsets[] = {0, 462, 924};
  const int32_t lengths[] = {462, 462, 76};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(chunks[i]->player, 5);
    EXPECT_EQ(chunks[i]->path, "$\\players\\Bob\\face.paa");
    EXPECT_EQ(chunks[i]->offset, offsets[i]);
    EXPECT_EQ(chunks[i]->length, lengths[i]);
    EXPECT_EQ(chunks[i]->flags & network_send_flag::kGuaranteed, network_send_flag::kGuaranteed);
  }
  const auto progress = d.host.SentOfType(kNetworkCommandType);
  ASSERT_EQ(progress.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(progress[i]->player, 9);
    EXPECT_EQ(progress[i]->command, kCustomFilesProgressCommand);
    EXPECT_EQ(progress[i]->commandInts, (std::vector<int32_t>{3, static_cast<int32_t>(i + 1)}));
  }
  EXPECT_FALSE(d.files.IsPending(9));
}

TEST(CustomFileDistribution, EmptyWantedListFinishesWithoutChunks) {
  Distribution d;
  d.root.Write("players/Bob/sound/a.wav", "abc");
  d.files.AddPending(Joining(9, "Bob"));
  d.files.OnCustomFilesWanted(5, 9, {});
  EXPECT_EQ(d.files.Step(), std::vector<int32_t>{9});
  EXPECT_TRUE(d.host.SentOfType(kTransferFile).empty());
  EXPECT_TRUE(d.host.SentOfType(kNetworkCommandType).empty());
}

TEST(CustomFileDistribution, PlayerWithoutFilesIsDoneAtOnce) {
  Distribution d;
  d.root.Write("players/Bob/face.paa", "x");
  // A face that is not "custom" is not announced.
  d.files.AddPending(Joining(9, "Bob", "Face07"));
  EXPECT_TRUE(d.host.SentOfType(kCustomFileList).empty());
  EXPECT_EQ(d.files.Step(), std::vector<int32_t>{9});
}

TEST(CustomFileDistribution, ReceiverThatLeftCountsAsServed) {
  Distribution d;
  d.root.Write("players/Bob/face.paa", "x");
  d.files.AddPending(Joining(9, "Bob"));
  d.host.identities.pop_back();
  EXPECT_EQ(d.files.Step(), std::vector<int32_t>{9});
}

TEST(CustomFileDistribution, HeadMovesToTheEndAfterThirtySeconds) {
  Distribution d;
  d.root.Write("players/Bob/face.paa", "x");
  d.root.Write("players/Cid/face.paa", "y");
  d.files.AddPending(Joining(9, "Bob"));
  d.files.AddPending(Joining(10, "Cid"));
  d.files.Step();
  EXPECT_EQ(d.files.PendingOrder(), (std::vector<int32_t>{9, 10}));
  d.host.now += 29999;
  d.files.Step();
  EXPECT_EQ(d.files.PendingOrder(), (std::vector<int32_t>{9, 10}));
  d.host.now += 1;
  d.files.Step();
  EXPECT_EQ(d.files.PendingOrder(), (std::vector<int32_t>{10, 9}));
}

TEST(CustomFileDistribution, OneSendingTransferPerFrame) {
  Distribution d;
  d.root.Write("players/Bob/face.paa", std::string(2000, 'b'));
  d.root.Write("players/Cid/face.paa", std::string(2000, 'c'));
  d.files.AddPending(Joining(9, "Bob"));
  d.files.AddPending(Joining(10, "Cid"));
  const int32_t wanted[] = {0};
  d.files.OnCustomFilesWanted(5, 9, wanted);
  d.files.OnCustomFilesWanted(5, 10, wanted);
  d.files.Step();
  const auto chunks = d.host.SentOfType(kTransferFile);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0]->path, "$\\players\\Bob\\face.paa");
}

TEST(CustomFileDistribution, WantedIndicesOutsideTheListAreIgnored) {
  Distribution d;
  d.root.Write("players/Bob/face.paa", "x");
  d.files.AddPending(Joining(9, "Bob"));
  const int32_t wanted[] = {-1, 7};
  d.files.OnCustomFilesWanted(5, 9, wanted);
  EXPECT_EQ(d.files.Step(), std::vector<int32_t>{9});
  EXPECT_TRUE(d.host.SentOfType(kTransferFile).empty());
}

TEST(SendPace, ChunksAndPauseFromRate) {
  const struct {
    double rate;
    double frameMs;
    int32_t chunks;
    int32_t pause;
  } cases[] = {
      {21000, 20, 1, 24},    // less than a unit per frame: one chunk
      {256000, 20, 10, 20},  // ten units per frame
      {100, 20, 1, 1000},    // a slow receiver waits at most a second
      {0, 20, 1, 1000},      // no estimate at all
  };
  for (const auto& c : cases) {
    const SendPace pace = PaceForRate(c.rate, c.frameMs);
    EXPECT_EQ(pace.chunks, c.chunks) << c.rate;
    EXPECT_EQ(pace.pauseMs, c.pause) << c.rate;
  }
}

TEST(CustomFileDistribution, DirectSendingToANewPlayer) {
  Distribution d;
  d.root.Write("players/Bob/face.jpg", std::string(500, 'j'));
  d.root.Write("players/Bob/sound/a.wav", "aa");
  d.root.Write("players/Bob/sound/b.ogg", "bb");
  d.files.SendPlayerFaceFile(5, "Bob");
  d.files.SendPlayerSoundFiles(5, "Bob");
  std::vector<std::string> paths;
  for (const SentBody* sent : d.host.SentOfType(kTransferFile)) paths.push_back(sent->path);
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "$\\players\\Bob\\face.jpg", "$\\players\\Bob\\face.jpg",
                       "$\\players\\Bob\\sound\\a.wav", "$\\players\\Bob\\sound\\b.ogg"}));
  // The server's own client gets copies instead.
  d.files.SendPlayerSoundFiles(kLocalPlayerId, "Bob");
  EXPECT_EQ(TempDir::Read(d.userFolder.File("players/Bob/sound/b.ogg")), "bb");
}

}  // namespace
