// A joining player's custom files over loopback: the announcement to the
// players already present, their answers, the chunks paced by each
// receiver's bandwidth estimate with the progress told to the owner, and
// the order in which the server serves its pending players.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "network/messages/network_bodies.h"
#include "network/server/connection_host.h"
#include "network/server/custom_file_distribution.h"
#include "network/server/custom_file_paths.h"
#include "network/server/network_server.h"
#include "network/server/server_connection_host.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace custom_files_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::LoopbackServerOptions;

// The receiver's estimate is pinned at 4,096 bytes per second: whatever
// share of it the server takes, one chunk goes out per send and the next
// send is at least 160 ms away.
constexpr int32_t kEstimateBytes = 4096;
constexpr uint64_t kShorterThanAnyPauseMs = 100;

std::string Bytes(size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return bytes;
}

class CustomFilesLoopbackTest : public ::testing::Test {
 protected:
  static LoopbackServerOptions Options() {
    LoopbackServerOptions options;
    options.frameClockFollowsTicks = false;
    return options;
  }

  void SetUp() override {
    ASSERT_TRUE(loop_.Create());
    loop_.Server().SetBandwidthBounds(0x7FFFFFFF, kEstimateBytes * 8);
  }

  // Puts a file into the player's folder on the server's disk.
  void PutFile(const std::string& player, const std::string& name, const std::string& bytes) {
    const std::string folder = PlayerFolderOnDisk(loop_.Server().TemporaryFolder(), player);
    std::filesystem::create_directories(std::filesystem::path(folder + name).parent_path());
    std::ofstream(folder + name, std::ios::binary) << bytes;
  }

  HeadlessClient& ConnectWithFace(const std::string& name, const std::string& id) {
    HeadlessClientOptions options;
    options.name = name;
    options.idText = id;
    options.face = "custom";
    return loop_.Connect(std::move(options));
  }

  struct Chunk {
    std::string path;
    int32_t totSize = 0;
    int32_t offset = 0;
    int32_t totSegments = 0;
    int32_t curSegment = 0;
    std::string data;
  };
  static std::vector<Chunk> Chunks(const HeadlessClient& client) {
    std::vector<Chunk> chunks;
    for (const RecordedMessage& message : client.Received()) {
      if (message.type != TransferFileMessage::kType) continue;
      TransferFileMessage body;
      if (ReceiveNetworkBody(*message.record, client.Client(), body) >= 2) continue;
      chunks.push_back({body.path.CStr(), body.totSize, body.offset, body.totSegments,
                        body.curSegment,
                        std::string(reinterpret_cast<const char*>(body.data.Data()),
                                    static_cast<size_t>(body.data.Size()))});
    }
    return chunks;
  }

  // The progress the owner was told: chunk total and chunks sent.
  static std::vector<std::pair<int32_t, int32_t>> Progress(const HeadlessClient& owner) {
    std::vector<std::pair<int32_t, int32_t>> progress;
    for (const RecordedMessage& message : owner.Received()) {
      if (message.type != NetworkCommandMessage::kType) continue;
      NetworkCommandMessage body;
      if (ReceiveNetworkBody(*message.record, owner.Client(), body) >= 2 ||
          body.type != kCustomFilesProgressCommand || body.content.Size() != 8) {
        continue;
      }
      int32_t total = 0;
      int32_t sent = 0;
      std::memcpy(&total, body.content.Data(), 4);
      std::memcpy(&sent, body.content.Data() + 4, 4);
      progress.emplace_back(total, sent);
    }
    return progress;
  }

  // The files announced to the receiver for the owner: destination name
  // and size of each.
  std::vector<std::pair<std::string, int32_t>> AnnouncementOf(const HeadlessClient& receiver,
                                                              int32_t owner) {
    std::vector<std::pair<std::string, int32_t>> files;
    const RecordedMessage* found = loop_.PumpUntilReceived(
        receiver, CustomFileListMessage::kType, [&](const RecordedMessage& message) {
          CustomFileListMessage list;
          if (ReceiveNetworkBody(*message.record, receiver.Client(), list) >= 2 ||
              list.player != owner) {
            return false;
          }
          for (int i = 0; i < list.fileList.Size(); ++i) {
            files.emplace_back(list.fileList[i].dst.CStr(), list.fileList[i].len);
          }
          return true;
        });
    EXPECT_NE(found, nullptr) << "no announcement of player " << owner;
    return files;
  }

  static void Want(HeadlessClient& receiver, int32_t owner, const std::vector<int32_t>& wanted) {
    CustomFilesWantedMessage answer;
    answer.player = owner;
    for (const int32_t index : wanted) answer.filesWanted.Add(index);
    receiver.Send(answer, network_send_flag::kGuaranteed);
  }

  // Frames until the receiver holds `count` chunks; then a few more with
  // the clock standing still, which must bring no further chunk.
  bool ChunksArrive(const HeadlessClient& receiver, size_t count) {
    if (!loop_.PumpUntil([&] { return Chunks(receiver).size() >= count; })) return false;
    loop_.RunFrames(10);
    return Chunks(receiver).size() == count;
  }

  std::vector<int32_t> PendingOrder() const {
    return loop_.Server().Connections()->Files().PendingOrder();
  }

  LoopbackServer loop_{Options()};
};

TEST_F(CustomFilesLoopbackTest, AFaceGoesOutInChunksPacedByTheReceiversEstimate) {
  HeadlessClient& receiver = loop_.JoinAccepted("Receiver", "76561190000000701");
  const std::string face = Bytes(1000);
  PutFile("Owner", "face.paa", face);
  HeadlessClient& owner = ConnectWithFace("Owner", "76561190000000702");
  const int32_t ownerId = LoopbackServer::Id(owner);

  EXPECT_EQ(AnnouncementOf(receiver, ownerId),
            (std::vector<std::pair<std::string, int32_t>>{{"$\\players\\Owner\\face.paa", 1000}}));
  Want(receiver, ownerId, {0});

  // One chunk per send, and none while the clock stands still or moves
  // less than the pause the estimate gives.
  ASSERT_TRUE(ChunksArrive(receiver, 1));
  loop_.AdvanceFrameClock(kShorterThanAnyPauseMs);
  ASSERT_TRUE(ChunksArrive(receiver, 1));
  loop_.AdvanceFrameClock(kMaxSendPauseMs - kShorterThanAnyPauseMs);
  ASSERT_TRUE(ChunksArrive(receiver, 2));
  EXPECT_EQ(loop_.Server().FindIdentity(ownerId), nullptr) << "accepted before its files are out";
  loop_.AdvanceFrameClock(kMaxSendPauseMs);
  ASSERT_TRUE(ChunksArrive(receiver, 3));

  const std::vector<Chunk> chunks = Chunks(receiver);
  const int32_t offsets[] = {0, 462, 924};
  const int32_t lengths[] = {462, 462, 76};
  std::string joined;
  for (size_t i = 0; i < chunks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chunks[i].path, "$\\players\\Owner\\face.paa");
    EXPECT_EQ(chunks[i].totSize, 1000);
    EXPECT_EQ(chunks[i].totSegments, 3);
    EXPECT_EQ(chunks[i].curSegment, static_cast<int32_t>(i));
    EXPECT_EQ(chunks[i].offset, offsets[i]);
    ASSERT_EQ(chunks[i].data.size(), static_cast<size_t>(lengths[i]));
    joined += chunks[i].data;
  }
  EXPECT_EQ(joined, face);
  // The receiver keeps the face in its own folder, under the name the
  // server gave.
  std::ifstream copy(
      std::filesystem::path(receiver.DataFolder()) / "players" / "Owner" / "face.paa",
      std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), face);

  // The owner heard of every step, and once its files are out it is in.
  ASSERT_TRUE(loop_.PumpUntil([&] { return Progress(owner).size() == 3; }));
  EXPECT_EQ(Progress(owner), (std::vector<std::pair<int32_t, int32_t>>{{3, 1}, {3, 2}, {3, 3}}));
  EXPECT_NE(loop_.PumpUntilReceived(owner, ServerStateMessage::kType), nullptr);
  EXPECT_NE(loop_.Server().FindIdentity(ownerId), nullptr);
}

TEST_F(CustomFilesLoopbackTest, AReceiverThatWantsNothingGetsNoChunk) {
  HeadlessClient& receiver = loop_.JoinAccepted("Receiver", "76561190000000711");
  PutFile("Owner", "face.paa", Bytes(1000));
  PutFile("Owner", "sound/hello.ogg", Bytes(600));
  HeadlessClient& owner = ConnectWithFace("Owner", "76561190000000712");
  const int32_t ownerId = LoopbackServer::Id(owner);
  EXPECT_EQ(AnnouncementOf(receiver, ownerId).size(), 2u);
  Want(receiver, ownerId, {});
  ASSERT_NE(loop_.PumpUntilReceived(owner, ServerStateMessage::kType), nullptr);
  EXPECT_NE(loop_.Server().FindIdentity(ownerId), nullptr);
  loop_.RunFrames(5);
  EXPECT_TRUE(Chunks(receiver).empty());
  EXPECT_TRUE(Progress(owner).empty());
}

TEST_F(CustomFilesLoopbackTest, TheHeadOfThePendingListMovesToTheEndAfterThirtySeconds) {
  loop_.JoinAccepted("Receiver", "76561190000000721");
  PutFile("First", "sound/a.ogg", Bytes(100));
  PutFile("Second", "sound/b.ogg", Bytes(100));
  const int32_t first = LoopbackServer::Id(loop_.Connect("First", "76561190000000722"));
  ASSERT_TRUE(loop_.PumpUntil([&] { return PendingOrder() == std::vector<int32_t>{first}; }));
  const int32_t second = LoopbackServer::Id(loop_.Connect("Second", "76561190000000723"));
  ASSERT_TRUE(loop_.PumpUntil([&] { return PendingOrder().size() == 2; }));
  // The receiver never answers: both stay pending.
  EXPECT_EQ(PendingOrder(), (std::vector<int32_t>{first, second}));
  loop_.AdvanceFrameClock(kPendingHeadMs - 1);
  loop_.RunFrames(3);
  EXPECT_EQ(PendingOrder(), (std::vector<int32_t>{first, second}));
  loop_.AdvanceFrameClock(1);
  loop_.ServerFrame();
  EXPECT_EQ(PendingOrder(), (std::vector<int32_t>{second, first}));
  // The new head gets its own 30 s.
  loop_.AdvanceFrameClock(kPendingHeadMs - 1);
  loop_.RunFrames(3);
  EXPECT_EQ(PendingOrder(), (std::vector<int32_t>{second, first}));
  loop_.AdvanceFrameClock(1);
  loop_.ServerFrame();
  EXPECT_EQ(PendingOrder(), (std::vector<int32_t>{first, second}));
  EXPECT_EQ(loop_.Server().FindIdentity(first), nullptr);
}

}  // namespace custom_files_loopback_test
