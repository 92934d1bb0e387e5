// Uploads the server refuses, over loopback: each refusal is announced to
// the players with its text and the sender is kicked; what the sender
// sends after the refusal is ignored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "network/messages/network_bodies.h"
#include "network/server/custom_file_paths.h"
#include "network/server/kick_off.h"
#include "network/server/network_server.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace custom_file_refusals_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::SystemChats;
using vorn::test::Slot;

constexpr int32_t kChunk = 462;

void FillChunk(TransferFileToServerMessage& chunk, const std::string& path, int32_t totSize,
               int32_t length) {
  chunk.path = RString(path.c_str());
  for (int32_t i = 0; i < length; ++i) chunk.data.Add(static_cast<uint8_t>('a' + i % 26));
  chunk.totSize = totSize;
  chunk.offset = 0;
  chunk.totSegments = (totSize + kChunk - 1) / kChunk;
  chunk.curSegment = 0;
}

TEST(CustomFileRefusalsLoopbackTest, RefusedUploadsAreAnnouncedAndTheSenderIsKicked) {
  LoopbackServer loop;
  ASSERT_TRUE(loop.Create());
  HeadlessClient& stayer = loop.JoinAccepted("Stayer", "76561190000000800");
  const std::string root = loop.Server().TemporaryFolder();
  const std::filesystem::path outside = loop.Dir().Write("outside.paa", "kept as it is");

  struct Case {
    const char* name;
    // The path the uploader sends, given its own name.
    std::function<std::string(const std::string&)> path;
    int32_t totSize;
    // What the announcement names besides the sender.
    std::function<std::string(const std::string&)> shown;
    // Prepares the sender's folder before the upload.
    std::function<void(const std::string& folder)> prepare;
  } cases[] = {
      {"above the size limit",
       [](const std::string& self) { return "#\\players\\" + self + "\\face.paa"; }, 131073,
       [](const std::string&) { return std::string("131073"); }, nullptr},
      {"climbing out of the own folder",
       [](const std::string& self) { return "#\\players\\" + self + "\\..\\Stayer\\face.paa"; },
       10, [](const std::string& self) { return "\\players\\" + self + "\\..\\Stayer"; },
       nullptr},
      {"in another player's folder",
       [](const std::string&) { return std::string("#\\players\\Stayer\\face.paa"); }, 10,
       [](const std::string&) { return std::string("\\players\\Stayer\\face.paa"); }, nullptr},
      {"through a link in the own folder",
       [](const std::string& self) { return "#\\players\\" + self + "\\face.paa"; }, 10,
       [](const std::string& self) { return "\\players\\" + self + "\\face.paa"; },
       [&outside](const std::string& folder) {
         std::filesystem::create_directories(folder);
         std::filesystem::create_symlink(outside, folder + "face.paa");
       }},
      {"of a kind a player may not bring",
       [](const std::string& self) { return "#\\players\\" + self + "\\sound\\notes.txt"; }, 10,
       [](const std::string& self) { return "\\players\\" + self + "\\sound\\notes.txt"; },
       nullptr},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string self = "Uploader" + std::to_string(++serial);
    const std::string folder = PlayerFolderOnDisk(root, self);
    if (c.prepare) c.prepare(folder);
    HeadlessClient& uploader =
        loop.JoinAccepted(self, "7656119000000081" + std::to_string(serial));
    const int32_t id = LoopbackServer::Id(uploader);
    const size_t chatsBefore = SystemChats(stayer).size();

    TransferFileToServerMessage refused;
    FillChunk(refused, c.path(self), c.totSize, std::min(c.totSize, kChunk));
    uploader.Send(refused, network_send_flag::kGuaranteed);
    // Right behind it, a face file that would be taken from anyone else.
    TransferFileToServerMessage valid;
    FillChunk(valid, "#\\players\\" + self + "\\face.paa", 10, 10);
    uploader.Send(valid, network_send_flag::kGuaranteed);

    ASSERT_TRUE(loop.PumpUntil([&] { return uploader.Ended().has_value(); }));
    EXPECT_EQ(uploader.Ended()->code, session_code::kKicked);
    const std::string kicked = "Player " + self + " (" + std::to_string(id) + ") kicked from server: 0";
    EXPECT_EQ(loop.ReportLinesWith(kicked), 1u);

    // The refusal, with the sender and the file, reaches the others.
    ASSERT_TRUE(loop.PumpUntil([&] { return SystemChats(stayer).size() > chatsBefore; }));
    loop.RunFrames(5);
    const std::vector<std::string> chats = SystemChats(stayer);
    bool announced = false;
    for (size_t i = chatsBefore; i < chats.size(); ++i) {
      announced = announced || (chats[i].find(self) != std::string::npos &&
                                chats[i].find(c.shown(self)) != std::string::npos);
    }
    EXPECT_TRUE(announced) << (chats.empty() ? std::string() : chats.back());

    // Nothing of the sender's was written, and the link's target is intact.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder + "face.paa")) &&
                 !std::filesystem::is_symlink(std::filesystem::symlink_status(folder + "face.paa")));
    EXPECT_EQ(vorn::test::TempDir::Read(outside), "kept as it is");
    EXPECT_FALSE(std::filesystem::exists(PlayerFolderOnDisk(root, "Stayer") + "face.paa"));
    loop.Forget(uploader);
  }
}

}  // namespace custom_file_refusals_loopback_test
