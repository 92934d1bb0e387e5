/*
 * Advances the link one step per Poll: accept a client, push out an unfinished reply, then read
 * and answer one request. Nothing new is read while part of a reply is unsent, so reply_ and
 * replySent_ describe one reply at a time. A handler fills reply_ between BeginReply and
 * SendReply, which puts the size in front and starts sending. A failed send or receive, or an
 * oversized reply, ends in Drop, which resets the connection state and listens again. A refused
 * request is counted but gets no answer, and its client stays connected.
 */
#include "navmesh/navmesh_debug_link.h"

#include <cmath>
#include <utility>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "navmesh/path_graph_navmesh.h"
#include "src/system/engine_log.h"

namespace zrn {

namespace {

constexpr uint32_t kDebugLinkLogChannel = 32;
// Lines for the first ignored requests, then one every hundred: a tool
// that floods bad requests does not flood the log.
constexpr uint32_t kIgnoredLinesInFull = 10;
constexpr uint32_t kIgnoredLinePeriod = 100;
// The collected box of a tile request is at most this many tiles wide.
constexpr float kMaxRequestTiles = 2.0f;

// A missing entry, a class or an array counts as off, as does the value 0.
bool SettingOn(const ParamEntry& config, const char* name) {
  const ParamEntryPtr value = config.FindEntry(name);
  return value && !value->IsClass() && !value->IsArray() && value->GetInt() != 0;
}

}  // namespace

NavMeshDebugLinkSettings ReadNavMeshDebugLinkSettings(const ParamEntry& serverConfig) {
  NavMeshDebugLinkSettings settings;
  settings.enabled = SettingOn(serverConfig, "navmeshDebugLink");
  settings.allowQuit = SettingOn(serverConfig, "navmeshDebugLinkAllowQuit");
  if (const ParamEntryPtr address = serverConfig.FindEntry("navmeshDebugLinkAddress");
      address && !address->IsClass() && !address->IsArray()) {
    const RString text = address->GetValueText();
    // The text is compared as a string, not by pointer. A mismatch costs only the log line: the
    // other settings stand, and Listen binds the constant address whatever was configured.
    if (std::string(text.CStr()) != kNavMeshDebugLinkAddress) {
      EngineLog(kLogWarning, kDebugLinkLogChannel,
                "%s = \"%s\" is refused: the navmesh debug link listens on %s only", address->GetContext().CStr(),
                text.CStr(), kNavMeshDebugLinkAddress);
    }
  }
  return settings;
}

NavMeshDebugLink::NavMeshDebugLink(const NavMeshDebugLinkSettings& settings, const NavMeshTerrain* terrain,
                                   TileCollector collector, QuitRequest quit)
    : settings_(settings), terrain_(terrain), collector_(std::move(collector)), quit_(std::move(quit)) {
  reply_.reserve(1024);
}

NavMeshDebugLink::~NavMeshDebugLink() {
  client_.Close();
  listener_.Close();
}

bool NavMeshDebugLink::Start() {
  const bool listening = Listen();
  reply_.reserve(kReplyReserve);
  return listening;
}

bool NavMeshDebugLink::Listen() {
  listener_.Close();
  listeningPort_ = 0;
  if (!listener_.CreateTcp() || !listener_.SetNonBlocking(true) ||
      !listener_.Bind(kNavMeshDebugLinkAddress, settings_.port) || !listener_.Listen(1)) {
    EngineLog(kLogWarning, kDebugLinkLogChannel, "Navmesh debug link: cannot listen on %s:%u",
              kNavMeshDebugLinkAddress, static_cast<unsigned>(settings_.port));
    listener_.Close();
    return false;
  }
  // Asked of the socket because a configured port of 0 lets the system choose; after a Drop that
  // choice may differ.
  listeningPort_ = listener_.LocalPort();
  return true;
}

void NavMeshDebugLink::ReadSettings(const ParamEntry* navmeshClass) {
  if (navmeshClass != nullptr) source_.ReadGenParams(*navmeshClass, terrain_);
}

// The half-read request and the unsent reply belong to the lost client. Both are discarded so that
// the next client starts at a request header and receives no stray bytes.
void NavMeshDebugLink::Drop() {
  client_.Close();
  reader_ = DebugLinkRequestReader();
  reply_.clear();
  replySent_ = 0;
  Listen();
}

void NavMeshDebugLink::Poll() {
  if (!client_.IsValid()) {
    platform::Socket accepted;
    if (!listener_.IsValid() || !listener_.Accept(accepted)) return;
    // One client at a time: nobody else can connect while it is served.
    listener_.Close();
    client_ = std::move(accepted);
    // Poll runs inside the world's step, so a slow client must not hold up a send or receive.
    client_.SetNonBlocking(true);
  }
  if (replySent_ < reply_.size()) {
    if (!Flush()) return Drop();
    if (replySent_ < reply_.size()) return;
  }
  // A request that has not wholly arrived waits for a later step; its
  // bytes are kept, so the stream stays in step.
  for (int reads = 0; reads < 2; ++reads) {
    // Two rounds suffice for one request: the first asks for the 8 header bytes, after which
    // Needed() becomes 24 for a tile request and 0 for other commands. The buffer holds the
    // largest request, 32 bytes.
    unsigned char bytes[DebugLinkRequestReader::kHeaderBytes + DebugLinkRequestReader::kTileBytes];
    size_t received = 0;
    if (!client_.Receive(bytes, reader_.Needed(), received)) return Drop();
    if (received == 0) break;
    reader_.Feed(bytes, received);
    if (reader_.Needed() == 0) break;
  }
  if (const std::optional<DebugLinkRequest> request = reader_.Take()) Answer(*request);
}

void NavMeshDebugLink::Answer(const DebugLinkRequest& request) {
  switch (request.command) {
    case kDebugLinkQuit:
      if (!settings_.allowQuit) return Ignore("quitting is not allowed (navmeshDebugLinkAllowQuit)", request);
      EngineLog(kLogInformation, kDebugLinkLogChannel, "Navmesh debug link: the tool asks the server to quit");
      if (quit_) quit_();
      return;
    case kDebugLinkDescribeTiling:
      return AnswerTiling();
    case kDebugLinkTileInput:
      return AnswerTile(request);
    default:
      return Ignore("unknown command", request);
  }
}

// Fills params even when it returns false. Without a terrain grid the world size is zero, so
// AnswerTiling still reports the settings, while AnswerTile refuses every tile.
bool NavMeshDebugLink::Tiling(NavmeshGenParams& params) const {
  int32_t cells = 0;
  float cellSize = 0.0f;
  if (terrain_ == nullptr || !terrain_->GridSize(cells, cellSize)) cells = 0, cellSize = 0.0f;
  source_.PrepareTileParamsSquare(params, static_cast<float>(cells), cellSize);
  return params.tilesX > 0 && params.tilesZ > 0;
}

void NavMeshDebugLink::AnswerTiling() {
  NavmeshGenParams params;
  Tiling(params);
  DebugLinkReplyWriter out = BeginReply(kDebugLinkTilingReply);
  WriteTilingReply(out, params);
  SendReply();
}

void NavMeshDebugLink::AnswerTile(const DebugLinkRequest& request) {
  const float bounds[4] = {request.minX, request.minZ, request.maxX, request.maxZ};
  for (const float bound : bounds) {
    // Ruled out first, since a NaN width would slip past the "wider than" comparisons below.
    if (!std::isfinite(bound)) return Ignore("the tile's bounds are not finite", request);
  }
  NavmeshGenParams params;
  if (!Tiling(params) || request.tileX < 0 || request.tileX >= params.tilesX || request.tileZ < 0 ||
      request.tileZ >= params.tilesZ) {
    return Ignore("the tile is outside the tiling", request);
  }
  const float widest = kMaxRequestTiles * source_.TileWidth();
  // With the default tile width of 50 the limit is 100: x from 0 to 100 passes, 0 to 120 is
  // refused. Equal or swapped bounds fail the first test.
  if (!(request.minX < request.maxX && request.minZ < request.maxZ) || request.maxX - request.minX > widest ||
      request.maxZ - request.minZ > widest) {
    return Ignore("the tile's bounds are empty or wider than two tiles", request);
  }
  NavMeshTileInGenerator input;
  input.tileX = request.tileX;
  input.tileZ = request.tileZ;
  // The heights start inverted: the geometry sets them.
  input.boxMin = Vector3(request.minX, 200.0f, request.minZ);
  input.boxMax = Vector3(request.maxX, -200.0f, request.maxZ);
  if (collector_) collector_(source_, input, params.tilesX, params.tilesZ);
  DebugLinkReplyWriter out = BeginReply(kDebugLinkTileInputReply);
  WriteTileInputReply(out, input);
  // The size is known only after the body is written; it includes the four bytes of the count.
  if (reply_.size() > kMaxReplyBytes) {
    EngineLog(kLogWarning, kDebugLinkLogChannel,
              "Navmesh debug link: the input of tile %d %d takes %zu bytes, above the %zu allowed; the client is "
              "dropped",
              request.tileX, request.tileZ, reply_.size(), kMaxReplyBytes);
    return Drop();
  }
  SendReply();
}

// Discards whatever reply_ holds, so it may run only once the previous reply has gone out; Poll
// sees to that. The returned writer appends to reply_ itself.
DebugLinkReplyWriter NavMeshDebugLink::BeginReply(int32_t code) {
  reply_.clear();
  replySent_ = 0;
  DebugLinkReplyWriter out(reply_);
  // The byte count, written once the body is.
  out.Int(0);
  out.Int(code);
  return out;
}

void NavMeshDebugLink::SendReply() {
  // The count leaves out its own four bytes. A tile reply without areas is 48 bytes long and so
  // starts with 44, stored low byte first as 2C 00 00 00.
  const uint32_t count = static_cast<uint32_t>(reply_.size() - 4);
  for (int i = 0; i < 4; ++i) reply_[static_cast<size_t>(i)] = static_cast<unsigned char>(count >> (8 * i));
  if (!Flush()) Drop();
}

// True does not mean finished: when the socket takes nothing more, the rest stays in reply_ and
// replySent_ marks where the next Poll resumes.
bool NavMeshDebugLink::Flush() {
  while (replySent_ < reply_.size()) {
    size_t sent = 0;
    if (!client_.Send(reply_.data() + replySent_, reply_.size() - replySent_, sent)) return false;
    if (sent == 0) return true;
    replySent_ += sent;
  }
  reply_.clear();
  replySent_ = 0;
  return true;
}

void NavMeshDebugLink::Ignore(const char* why, const DebugLinkRequest& request) {
  ++ignored_;
  // Requests 1 to 10 are logged, 11 to 99 are silent, then 100, 200 and so on appear.
  if (ignored_ > kIgnoredLinesInFull && ignored_ % kIgnoredLinePeriod != 0) return;
  EngineLog(kLogWarning, kDebugLinkLogChannel, "Navmesh debug link: request %u ignored: %s (command %d, tile %d %d)",
            ignored_, why, request.command, request.tileX, request.tileZ);
}

}  // namespace zrn
