/*
 * Drives a debug link over a real loopback socket, with the test acting as both client and server
 * on one thread. The link advances when Poll is called, so the helpers alternate polling with
 * waiting on the client. A request is an unread 4-byte value, a command and, for a tile, its
 * indices and rectangle; a reply is a byte count followed by that many bytes. The fixture supplies
 * the terrain, the geometry collector and the quit callback, and records what the link passes to
 * them. The last test checks how the settings are read from config, without making a link.
 */
#include "navmesh/navmesh_debug_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "navmesh/path_graph_navmesh.h"
#include "platform/socket.h"
#include "src/system/engine_log.h"
#include "tests/support/time_scale.h"

namespace {

using zrn::NavMeshDebugLink;
using zrn::NavMeshDebugLinkSettings;

// Static storage, because the log sink is a plain function and has no argument through which to
// reach the fixture.
std::vector<std::string>& LinkLines() {
  static std::vector<std::string> lines;
  return lines;
}

void CaptureLinkLine(uint32_t, uint32_t, const char* text) { LinkLines().push_back(text); }

// Polls the link until `done` holds, for at most the limit (longer where
// the build runs slower): the link's socket state changes in the kernel,
// so the test polls against a deadline rather than counting naps.
bool PollUntil(NavMeshDebugLink& link, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  // The limit is stretched by Scaled before it is added, so a slower build gets a later deadline.
  const auto end = std::chrono::steady_clock::now() + vorn::test::Scaled(limit);
  // The condition is tested before the clock, so one that already holds returns true without a
  // poll, and one met by the last poll still counts even if the time has run out.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    link.Poll();
    std::this_thread::yield();
  }
  return true;
}

// The sample island's terrain: 200 cells of 4 m, 16 tiles of 50 m a side.
class SampleIslandTerrain final : public zrn::NavMeshTerrain {
 public:
  bool GridSize(int32_t& cells, float& cellSize) const override {
    cells = 200, cellSize = 4.0f;
    return true;
  }
  float SurfaceHeight(float, float) const override { return 2.0f; }
};

// The command sits at offset 4 in the machine's own byte order, so a request without a payload is
// 8 bytes long.
std::vector<unsigned char> Request(int32_t command) {
  std::vector<unsigned char> bytes(8, 0);
  bytes[0] = 0x5A;  // the value nobody reads
  std::memcpy(bytes.data() + 4, &command, 4);
  return bytes;
}

// The two indices take bytes 8 to 15 and the four floats bytes 16 to 31, 32 bytes in all. The
// order is minX, minZ, maxX, maxZ, and the split request test cuts at these offsets.
std::vector<unsigned char> TileRequest(int32_t x, int32_t z, float minX, float minZ, float maxX, float maxZ) {
  std::vector<unsigned char> bytes = Request(zrn::kDebugLinkTileInput);
  for (const int32_t value : {x, z}) bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&value),
                                                  reinterpret_cast<const unsigned char*>(&value) + 4);
  for (const float value : {minX, minZ, maxX, maxZ}) {
    bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&value),
                 reinterpret_cast<const unsigned char*>(&value) + 4);
  }
  return bytes;
}

// A read past the end gives a zero value instead of touching memory outside the vector. A zero can
// also be the expected value, so the tests check the reply's size, or that it is not empty, before
// reading fields. Copying avoids any alignment demand on the offset.
template <class T>
T At(const std::vector<unsigned char>& bytes, size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// Tests that need other settings or another vertex count change these members before they call
// MakeLink. The callbacks write to the fixture, so a link must not outlive it; each test holds its
// link in a local.
class NavMeshDebugLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LinkLines().clear();
    previousSink_ = zrn::SetEngineLogSink(&CaptureLinkLine);
    settings.enabled = true;
    // Port 0 lets the system pick a free port, so clients ask the link for the port it got.
    settings.port = 0;
  }
  void TearDown() override { zrn::SetEngineLogSink(previousSink_); }

  std::unique_ptr<NavMeshDebugLink> MakeLink() {
    auto link = std::make_unique<NavMeshDebugLink>(
        settings, &terrain,
        [this](zrn::NavMeshBuildSource&, zrn::NavMeshTileInGenerator& input, int32_t tilesX, int32_t tilesZ) {
          // What the link passed is recorded first, and the box is copied before its heights are
          // changed below, so a test sees the values as they came from the link.
          collectedTiling = {tilesX, tilesZ};
          ++collected;
          collectedBox = {input.boxMin, input.boxMax};
          zrn::NavMeshGeometryBucket terrainArea;
          terrainArea.category = 0;
          // Each vertex is the same point, the corner of the box at height 2. The tests look at
          // how many vertices are sent, not at their shape, and tileVertices sets the size of the
          // reply.
          terrainArea.vertices.assign(tileVertices, Vector3(input.boxMin.x, 2.0f, input.boxMin.z));
          input.areas.push_back(terrainArea);
          // Replaces the inverted heights the box came with by the flat height of the vertices.
          input.boxMin.y = input.boxMax.y = 2.0f;
        },
        [this] { ++quits; });
    EXPECT_TRUE(link->Start());
    return link;
  }

  // A client connected and taken by the link.
  platform::Socket Connect(NavMeshDebugLink& link) {
    platform::Socket client;
    EXPECT_TRUE(client.CreateTcp());
    EXPECT_TRUE(client.Connect("127.0.0.1", link.ListeningPort(), 1000));
    // The system can complete a connection before the link has accepted it, so polling goes on
    // until the link reports the client as its own.
    EXPECT_TRUE(PollUntil(link, [&] { return link.HasClient(); }));
    return client;
  }

  // A failed ASSERT here leaves this helper but not the test that called it.
  static void Send(platform::Socket& client, const std::vector<unsigned char>& bytes) {
    size_t sent = 0;
    ASSERT_TRUE(client.Send(bytes.data(), bytes.size(), sent));
    ASSERT_EQ(sent, bytes.size());
  }

  // One reply read whole while the link is polled: the byte count, then the
  // bytes. Empty when none comes within the wait.
  static std::vector<unsigned char> Reply(NavMeshDebugLink& link, platform::Socket& client, int waitMs = 2000) {
    std::vector<unsigned char> bytes;
    // Only the 4-byte count is wanted at first; once it is in, the target grows by the count. A
    // count of 148 makes the whole reply 152 bytes.
    size_t wanted = 4;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (bytes.size() < wanted && std::chrono::steady_clock::now() < until) {
      // Polling and reading take turns on one thread, since a reply larger than the socket buffers
      // can be sent on only while the client drains it.
      link.Poll();
      if (!client.WaitReadable(2)) continue;
      unsigned char chunk[65536];
      size_t received = 0;
      // The chunk is limited to what is still wanted, so bytes of a later reply stay in the socket
      // and the count is never read together with data behind it.
      if (!client.Receive(chunk, std::min(sizeof chunk, wanted - bytes.size()), received)) break;
      bytes.insert(bytes.end(), chunk, chunk + received);
      if (bytes.size() == 4) wanted = 4 + At<uint32_t>(bytes, 0);
    }
    // A reply cut short by the deadline or a failed receive is dropped whole, so callers get a
    // complete reply or nothing.
    return bytes.size() == wanted ? bytes : std::vector<unsigned char>();
  }

  NavMeshDebugLinkSettings settings;
  SampleIslandTerrain terrain;
  size_t tileVertices = 6;
  int collected = 0;
  std::pair<Vector3, Vector3> collectedBox;
  std::pair<int32_t, int32_t> collectedTiling;
  int quits = 0;

 private:
  zrn::EngineLogSink previousSink_ = nullptr;
};

// The terrain's 800 m in tiles of 50 m gives the 16 by 16 tiles expected here.
TEST_F(NavMeshDebugLinkTest, TheTilingReplyCarriesTheSampleIslandsTiles) {
  std::unique_ptr<NavMeshDebugLink> link = MakeLink();
  platform::Socket client = Connect(*link);
  Send(client, Request(zrn::kDebugLinkDescribeTiling));
  const std::vector<unsigned char> reply = Reply(*link, client);
  // Code, tag, 84 bytes of layout, 3 cell levels of 16, no link types.
  ASSERT_EQ(reply.size(), 4u + 4 + 4 + 84 + 4 + 48 + 4);
  EXPECT_EQ(At<int32_t>(reply, 4), zrn::kDebugLinkTilingReply);
  EXPECT_EQ(At<int32_t>(reply, 8), zrn::kDebugLinkTilingTag);
  const size_t layout = 12;
  EXPECT_FLOAT_EQ(At<float>(reply, layout + 0), 800.0f);
  EXPECT_FLOAT_EQ(At<float>(reply, layout + 8), 50.0f);
  EXPECT_EQ(At<int32_t>(reply, layout + 16), 16);
  EXPECT_EQ(At<int32_t>(reply, layout + 20), 16);
  EXPECT_EQ(At<uint8_t>(reply, layout + 36), 1);  // object parts
  EXPECT_FLOAT_EQ(At<float>(reply, layout + 52), 1.5f);  // stand height
  // The level count is at 12 + 84 = 96, and the levels follow from 100 in steps of 16 bytes.
  const size_t levels = layout + 84;
  EXPECT_EQ(At<int32_t>(reply, levels), 3);
  EXPECT_EQ(At<int32_t>(reply, levels + 4), 200);  // 50 m in cells of 0.25
  EXPECT_EQ(At<int32_t>(reply, levels + 4 + 16), 500);
  // After three levels of 16 bytes comes the number of link types, at offset 148, the last 4 of
  // the 152 bytes.
  EXPECT_EQ(At<int32_t>(reply, levels + 4 + 48), 0);
}

// The vertex count at 64 ends the area's 20-byte header, which starts at 48; the 6 vertices of 12
// bytes then run from 68 to the end at 140.
TEST_F(NavMeshDebugLinkTest, ATileReplyHoldsTheInputCollectedForTheRequestedBox) {
  std::unique_ptr<NavMeshDebugLink> link = MakeLink();
  platform::Socket client = Connect(*link);
  Send(client, TileRequest(3, 5, 150, 250, 200, 300));
  const std::vector<unsigned char> reply = Reply(*link, client);
  ASSERT_EQ(reply.size(), 4u + 4 + 16 + 24 + 20 + 6 * 12);
  EXPECT_EQ(At<int32_t>(reply, 4), zrn::kDebugLinkTileInputReply);
  EXPECT_EQ(At<int32_t>(reply, 8), 3);
  EXPECT_EQ(At<int32_t>(reply, 12), 5);
  EXPECT_EQ(At<int32_t>(reply, 20), 1);
  // The box is six floats from offset 24, so its smallest x is at 24 and its largest z at 44.
  EXPECT_FLOAT_EQ(At<float>(reply, 24), 150.0f);
  EXPECT_FLOAT_EQ(At<float>(reply, 44), 300.0f);
  EXPECT_EQ(At<int32_t>(reply, 48), 1);  // the terrain area
  EXPECT_EQ(At<int32_t>(reply, 64), 6);
  // The box went to the collector with its heights inverted.
  EXPECT_EQ(collectedBox.first, Vector3(150, 200, 250));
  EXPECT_EQ(collectedBox.second, Vector3(200, -200, 300));
  // With the tiling it is one of, which says where the world's caches are
  // flushed.
  EXPECT_EQ(collectedTiling, (std::pair<int32_t, int32_t>{16, 16}));
}

TEST_F(NavMeshDebugLinkTest, ASecondClientCannotConnectWhileOneIsServed) {
  std::unique_ptr<NavMeshDebugLink> link = MakeLink();
  // Taken while the link still listens, as it stops doing so once it has a client.
  const uint16_t port = link->ListeningPort();
  platform::Socket first = Connect(*link);
  // The link closes its listening socket while it serves a client, so the second connection is
  // refused or times out rather than waiting in a queue.
  EXPECT_FALSE(link->IsListening());
  platform::Socket second;
  ASSERT_TRUE(second.CreateTcp());
  EXPECT_FALSE(second.Connect("127.0.0.1", port, 200));
  // The first leaves: the link listens again and serves the next.
  first.Close();
  PollUntil(*link, [&] { return link->IsListening(); });
  ASSERT_TRUE(link->IsListening());
  // Connect asks the link for its port again, so this does not depend on the old number being
  // reused.
  platform::Socket third = Connect(*link);
  Send(third, Request(zrn::kDebugLinkDescribeTiling));
  EXPECT_FALSE(Reply(*link, third).empty());
}

TEST_F(NavMeshDebugLinkTest, ARequestSplitAcrossStepsIsAnsweredOnlyOnceWhole) {
  std::unique_ptr<NavMeshDebugLink> link = MakeLink();
  platform::Socket client = Connect(*link);
  const std::vector<unsigned char> request = TileRequest(1, 1, 50, 50, 100, 100);
  // A split header, then a split tile: nothing is answered until the last byte.
  for (const auto& [from, to] : {std::pair<size_t, size_t>{0, 3}, {3, 8}, {8, 20}}) {
    Send(client, std::vector<unsigned char>(request.begin() + static_cast<long>(from),
                                            request.begin() + static_cast<long>(to)));
    // Several polls give the link the chance to answer too early; neither the collector nor the
    // client may see anything yet.
    for (int i = 0; i < 5; ++i) link->Poll();
    EXPECT_EQ(collected, 0);
    EXPECT_FALSE(client.WaitReadable(5));
  }
  // The remaining 12 bytes, 20 to 31, complete the rectangle, and the collector then runs exactly
  // once for the whole request.
  Send(client, std::vector<unsigned char>(request.begin() + 20, request.end()));
  const std::vector<unsigned char> reply = Reply(*link, client);
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(At<int32_t>(reply, 8), 1);
  EXPECT_EQ(collected, 1);
}

TEST_F(NavMeshDebugLinkTest, ASendFailureDuringATileReplyReturnsToListening) {
  // About 24 MB of vertices: far more than the socket buffers hold.
  tileVertices = 2000000;
  // 2,000,000 vertices of 12 bytes are sent to a client that never reads, so the link is left with
  // a reply it cannot finish.
  std::unique_ptr<NavMeshDebugLink> link = MakeLink();
  platform::Socket client = Connect(*link);
  Send(client, TileRequest(0, 0, 0, 0, 50, 50));
  PollUntil(*link, [&] { return collected != 0; });
  ASSERT_EQ(collected, 1);
  // The client must still be held here, or the close below would not meet a reply in progress.
  ASSERT_TRUE(link->HasClient());
  client.Close();
  // The link notices the closed client only while it is polled, then drops the rest of the reply
  // and listens again.
  PollUntil(*link, [&] { return !link->HasClient(); });
  EXPECT_FALSE(link->HasClient());
  EXPECT_TRUE(link->IsListening());
}

TEST_F(NavMeshDebugLinkTest, BadRequestsAreIgnoredWithACountedLineAndTheLinkServesOn) {
  std::unique_ptr<NavMeshDebugLink> link = MakeLink();
  platform::Socket client = Connect(*link);
  // Tile indices run from 0 to 15 on each axis, so 16 and -1 are just outside. The other tile
  // requests have a valid index and fail on their rectangle alone.
  const std::vector<std::vector<unsigned char>> bad = {
      TileRequest(16, 0, 800, 0, 850, 50),                  // beyond the 16 tiles
      TileRequest(-1, 0, -50, 0, 0, 50),
      TileRequest(0, 0, NAN, 0, 50, 50),
      TileRequest(0, 0, 0, 0, INFINITY, 50),
      TileRequest(0, 0, 0, 0, 5000, 5000),                  // far wider than a tile
      TileRequest(0, 0, 50, 50, 0, 0),                      // inverted
      Request(7),
      Request(zrn::kDebugLinkQuit),                          // quitting is not allowed
  };
  // The requests share one connection, so each ignored one must be consumed to its full length, 32
  // bytes for a tile and 8 for a bare command, or the next would be read from the wrong offset.
  for (const std::vector<unsigned char>& request : bad) {
    Send(client, request);
    for (int i = 0; i < 5; ++i) link->Poll();
  }
  EXPECT_EQ(link->IgnoredRequests(), bad.size());
  EXPECT_EQ(collected, 0);
  EXPECT_EQ(quits, 0);
  // One line per ignored request. The first names command 1, the tile request, and the last names
  // the setting that would allow quitting.
  ASSERT_EQ(LinkLines().size(), bad.size());
  EXPECT_NE(LinkLines()[0].find("request 1 ignored"), std::string::npos) << LinkLines()[0];
  EXPECT_NE(LinkLines().back().find("navmeshDebugLinkAllowQuit"), std::string::npos) << LinkLines().back();
  // An ignored request gets no reply, so a client has to rely on its own timeout.
  EXPECT_FALSE(client.WaitReadable(5));
  // The same connection is used again, which shows that bad requests do not cost the client its
  // place.
  Send(client, Request(zrn::kDebugLinkDescribeTiling));
  EXPECT_FALSE(Reply(*link, client).empty());
}

TEST_F(NavMeshDebugLinkTest, QuitIsHonouredOnlyWhenAllowed) {
  // Set before the link is made, since the settings are handed to its constructor.
  settings.allowQuit = true;
  std::unique_ptr<NavMeshDebugLink> link = MakeLink();
  platform::Socket client = Connect(*link);
  Send(client, Request(zrn::kDebugLinkQuit));
  // The link only calls the quit callback, which counts here; what quitting means is left to
  // whoever supplies it.
  PollUntil(*link, [&] { return quits != 0; });
  EXPECT_EQ(quits, 1);
}

// Derives from the link fixture for its log capture; no link or socket is made here.
class DebugLinkSettingsTest : public NavMeshDebugLinkTest {
 protected:
  NavMeshDebugLinkSettings Read(const std::string& text) {
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    // The parameter file may be local, because the settings are returned by value.
    ParamFile file;
    EXPECT_EQ(file.ParseStream(in), LSOK) << text;
    return zrn::ReadNavMeshDebugLinkSettings(file);
  }
};

TEST_F(DebugLinkSettingsTest, TheLinkIsOffUnlessSwitchedOnAndListensOnLoopbackOnly) {
  // An unrelated key leaves both switches off and the port at its default, and nothing is logged.
  const NavMeshDebugLinkSettings none = Read("hostname = \"x\";");
  EXPECT_FALSE(none.enabled);
  EXPECT_FALSE(none.allowQuit);
  EXPECT_EQ(none.port, zrn::kNavMeshDebugLinkPort);
  EXPECT_TRUE(LinkLines().empty());
  const NavMeshDebugLinkSettings on =
      Read("navmeshDebugLink = 1; navmeshDebugLinkAllowQuit = 1; navmeshDebugLinkAddress = \"0.0.0.0\";");
  EXPECT_TRUE(on.enabled);
  EXPECT_TRUE(on.allowQuit);
  // The two switches are accepted silently, so the single line is about the address: it names the
  // one asked for and the loopback address.
  ASSERT_EQ(LinkLines().size(), 1u);
  EXPECT_NE(LinkLines()[0].find("0.0.0.0"), std::string::npos) << LinkLines()[0];
  EXPECT_NE(LinkLines()[0].find("127.0.0.1"), std::string::npos) << LinkLines()[0];
}

}  // namespace
