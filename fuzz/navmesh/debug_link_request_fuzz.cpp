// Arbitrary bytes as the request stream a local tool sends the navmesh
// debug link, over a loopback connection whose sending side then closes:
// the link answers what is whole, ignores what is out of range or unknown,
// and drops the client at the stream's end. Every reply it sends must be a
// byte count and that many bytes starting with a tiling or tile code.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "navmesh/navmesh_debug_link.h"
#include "navmesh/path_graph_navmesh.h"
#include "src/system/engine_log.h"

namespace debug_link_request_fuzz {

namespace {

constexpr size_t kLongestInput = 4096;

void DropLine(uint32_t, uint32_t, const char*) {}

// The sample island's tiling: 16 tiles of 50 m a side.
class SampleTerrain final : public zrn::NavMeshTerrain {
 public:
  bool GridSize(int32_t& cells, float& cellSize) const override {
    cells = 200, cellSize = 4.0f;
    return true;
  }
  float SurfaceHeight(float, float) const override { return 2.0f; }
};

struct LinkFixture {
  LinkFixture() {
    zrn::NavMeshDebugLinkSettings settings;
    settings.enabled = true;
    settings.allowQuit = true;
    settings.port = 0;
    link = std::make_unique<zrn::NavMeshDebugLink>(
        settings, &terrain,
        [](zrn::NavMeshBuildSource&, zrn::NavMeshTileInGenerator& input, int32_t, int32_t) {
          zrn::NavMeshGeometryBucket area;
          area.vertices.assign(6, input.boxMin);
          area.partStarts.push_back(0);
          input.areas.push_back(area);
        },
        [] {});
    link->Start();
  }
  SampleTerrain terrain;
  std::unique_ptr<zrn::NavMeshDebugLink> link;
};

// A connected client, closed with a reset so no port waits behind it.
int ConnectClient(uint16_t port) {
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (client < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(client);
    return -1;
  }
  const linger reset{1, 0};
  setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  return client;
}

void DrainInto(int client, std::vector<unsigned char>& replies) {
  unsigned char chunk[65536];
  for (;;) {
    const ssize_t count = ::recv(client, chunk, sizeof chunk, MSG_DONTWAIT);
    if (count <= 0) return;
    replies.insert(replies.end(), chunk, chunk + count);
  }
}

uint32_t U32At(const std::vector<unsigned char>& bytes, size_t offset) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(debug_link_request_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > kLongestInput) return 0;
  const zrn::EngineLogSink previous = zrn::SetEngineLogSink(&DropLine);
  static LinkFixture fixture;
  zrn::NavMeshDebugLink& link = *fixture.link;
  if (!link.IsListening() && !link.HasClient()) link.Listen();
  const int client = ConnectClient(link.ListeningPort());
  if (client < 0) {
    zrn::SetEngineLogSink(previous);
    return 0;
  }
  size_t sent = 0;
  while (sent < size) {
    const ssize_t count = ::send(client, data + sent, size - sent, MSG_NOSIGNAL);
    if (count <= 0) break;
    sent += static_cast<size_t>(count);
  }
  ::shutdown(client, SHUT_WR);
  std::vector<unsigned char> replies;
  // One request a step at most, each at least 8 bytes: the stream's end is
  // reached well within these steps.
  for (size_t step = 0; step < size + 64; ++step) {
    link.Poll();
    DrainInto(client, replies);
    if (step > 0 && !link.HasClient()) break;
  }
  DrainInto(client, replies);
  ::close(client);
  size_t at = 0;
  while (at + 8 <= replies.size()) {
    const uint32_t count = U32At(replies, at);
    const uint32_t code = U32At(replies, at + 4);
    if (count < 4 || count > zrn::NavMeshDebugLink::kMaxReplyBytes) __builtin_trap();
    if (code != zrn::kDebugLinkTilingReply && code != zrn::kDebugLinkTileInputReply) __builtin_trap();
    at += 4 + count;
  }
  // Drop any client still held, so the next input starts afresh.
  for (int step = 0; step < 16 && link.HasClient(); ++step) link.Poll();
  zrn::SetEngineLogSink(previous);
  return 0;
}

}  // namespace debug_link_request_fuzz
