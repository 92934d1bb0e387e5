#pragma once
// A TCP link through which a local navigation-mesh tool fetches the
// world's tiling and single tiles' input geometry, and may ask the server
// to quit. Off unless the server configuration switches it on; it only
// ever listens on the loopback address, serves one client at a time and
// never blocks: the World polls it once a step.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "navmesh/navmesh_build_source.h"
#include "navmesh/navmesh_debug_link_wire.h"
#include "platform/socket.h"

class ParamEntry;

namespace zrn {

struct NavMeshTileInGenerator;

inline constexpr uint16_t kNavMeshDebugLinkPort = 36533;
inline constexpr const char* kNavMeshDebugLinkAddress = "127.0.0.1";

struct NavMeshDebugLinkSettings {
  // "navmeshDebugLink = 1".
  bool enabled = false;
  // "navmeshDebugLinkAllowQuit = 1": the tool's quit request is honoured.
  bool allowQuit = false;
  uint16_t port = kNavMeshDebugLinkPort;
};

// The link's keys of the server configuration. "navmeshDebugLinkAddress"
// other than the loopback address is refused with a line: the link is for
// tools on the server's own machine.
NavMeshDebugLinkSettings ReadNavMeshDebugLinkSettings(const ParamEntry& serverConfig);

class NavMeshDebugLink {
 public:
  // A reply beyond this is not sent: the client is dropped with a line.
  static constexpr size_t kMaxReplyBytes = size_t{64} << 20;
  static constexpr size_t kReplyReserve = 2000000;

  // Fills a tile's input (its tile and box set) from the world; the tiling
  // the tile is one of (tiles along x and z) comes with it.
  using TileCollector =
      std::function<void(NavMeshBuildSource&, NavMeshTileInGenerator&, int32_t tilesX, int32_t tilesZ)>;
  using QuitRequest = std::function<void()>;

  // The terrain (null: none) gives the tiling and places the seed.
  NavMeshDebugLink(const NavMeshDebugLinkSettings& settings, const NavMeshTerrain* terrain,
                   TileCollector collector, QuitRequest quit);
  NavMeshDebugLink(const NavMeshDebugLink&) = delete;
  NavMeshDebugLink& operator=(const NavMeshDebugLink&) = delete;
  ~NavMeshDebugLink();

  // Listens; false, with a line, when the port cannot be had.
  bool Start();
  bool Listen();
  // The generation settings of the world's navmesh class.
  void ReadSettings(const ParamEntry* navmeshClass);
  // Takes a waiting client, sends what is left of a reply, or reads and
  // answers at most one request once it is whole.
  void Poll();

  bool IsListening() const { return listener_.IsValid(); }
  bool HasClient() const { return client_.IsValid(); }
  // The port listened on (the configured one, or the system's pick for 0).
  uint16_t ListeningPort() const { return listeningPort_; }
  // Requests refused as out of range, unknown or not allowed.
  uint32_t IgnoredRequests() const { return ignored_; }
  NavMeshBuildSource& BuildSource() { return source_; }

 private:
  void Drop();
  void Answer(const DebugLinkRequest& request);
  void AnswerTiling();
  void AnswerTile(const DebugLinkRequest& request);
  // The reply stream as a reply of the code, its body written by the caller.
  DebugLinkReplyWriter BeginReply(int32_t code);
  void SendReply();
  // Sends what is left; false when the client is gone.
  bool Flush();
  bool Tiling(NavmeshGenParams& params) const;
  void Ignore(const char* why, const DebugLinkRequest& request);

  NavMeshDebugLinkSettings settings_;
  const NavMeshTerrain* terrain_;
  TileCollector collector_;
  QuitRequest quit_;
  NavMeshBuildSource source_;
  std::vector<unsigned char> reply_;
  size_t replySent_ = 0;
  DebugLinkRequestReader reader_;
  platform::Socket listener_;
  platform::Socket client_;
  uint16_t listeningPort_ = 0;
  uint32_t ignored_ = 0;
};

}  // namespace zrn
