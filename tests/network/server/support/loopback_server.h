#pragma once
// A real network server on 127.0.0.1 at a port the system picks, with
// headless test clients of the same process joining it over UDP. The test
// steps the server's and the clients' frames itself; the server's frame
// clock and its session clock move only when the test moves them ahead (the
// frame clock may also follow the tick clock), so intervals and silence
// limits come due at once. Between frames the fixture waits only for the
// datagrams to be delivered, never to order what happens.
//
// The session transport and the console mirror are the process's own, so
// one of these lives at a time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "network/server/network_server.h"
#include "network/server/platform_tickets.h"
#include "network/transport/net_clock.h"
#include "tests/network/server/support/missing_server.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

class IPlayerScripts;
class IStorageBackend;
class NetworkManager;
class ReportLinesWhileSilenced;
struct EconomySettings;

namespace vorn::test {

// What the platform answers to the players' tickets.
enum class LoopbackTickets {
  // Every ticket approved at once, the id taken as the client sent it.
  Approving,
  // Every ticket approved at once and the id vouched for.
  Vouching,
  // The server's own stand-in, which follows `allowUnauthenticatedPlayers`.
  ServerStandIn,
};

struct LoopbackServerOptions {
  std::string computerName = "loopback-test";
  // The server configuration's text; none when empty.
  std::string config;
  int32_t maxPlayers = 8;
  LoopbackTickets tickets = LoopbackTickets::Approving;
  // Whether the frame clock runs with the tick clock (plus what the test
  // moved it ahead); when false it stands still between the test's moves.
  bool frameClockFollowsTicks = true;
  // The delta time each server and client frame is given.
  float frameSeconds = 0.05f;
  // Changes the environment (the game's services) before the server is
  // made.
  std::function<void(ServerEnvironment&)> adjust;
  // The server is made in the process's network manager, so that what
  // world objects mark changed and register reaches its own client; the
  // manager is closed again when the fixture goes.
  bool processManager = false;
};

// A platform that approves every ticket at once; `vouching` also vouches
// for the id.
class LoopbackApprovingTickets final : public IPlatformTickets {
 public:
  explicit LoopbackApprovingTickets(bool vouching) : vouching_(vouching) {}
  bool BeginCheck(int32_t player, uint64_t userId, const std::string& idText,
                  std::span<const uint8_t> ticket, std::string& refusal) override;
  void EndCheck(int32_t player) override;
  std::vector<TicketAnswer> TakeAnswers() override;

 private:
  const bool vouching_;
  std::vector<TicketAnswer> answers_;
};

// The server's clocks: the frame clock in milliseconds and the session's
// clock, each moved ahead on its own (with the session's ahead, every
// client looks silent).
class LoopbackClock final : public NetClock {
 public:
  explicit LoopbackClock(bool followsTicks);
  uint64_t NowMicroseconds() const override;
  uint64_t FrameNowMs() const;
  std::atomic<uint64_t> frameAheadMs{0};
  std::atomic<uint64_t> sessionAheadMs{0};

 private:
  const bool followsTicks_;
  const uint64_t start_;
};

inline constexpr const char* kLoopbackDefaultId = "76561190000000001";

class LoopbackServer {
 public:
  explicit LoopbackServer(LoopbackServerOptions options = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Makes the server; on failure the test fails at once with the address,
  // the port and the server's console lines. True when it runs.
  bool Create();
  bool Created() const { return created_; }

  // The server, its manager, its own client (player 2) and its port; each
  // throws MissingTestServer when Create failed.
  NetworkServer& Server() const;
  NetworkManager& Manager() const;
  NetworkClient& LocalClient() const;
  uint16_t Port() const;

  // A test client connected, nothing waited for; a failed connect fails
  // the test (the client is kept, without a session). `prepare` sets the
  // client up before it connects (its launcher steps, its signatures).
  HeadlessClient& Connect(HeadlessClientOptions options,
                          const std::function<void(HeadlessClient&)>& prepare = {});
  HeadlessClient& Connect(const std::string& name, const std::string& idText = kLoopbackDefaultId);
  // Connected and told of its own player (its record exists).
  HeadlessClient& Join(const std::string& name, const std::string& idText = kLoopbackDefaultId);
  // Joined, its identity taken and its channel on the exchanged key.
  HeadlessClient& JoinAccepted(const std::string& name,
                               const std::string& idText = kLoopbackDefaultId);
  // Disconnects the client, lets it go and waits until its record is gone.
  void Leave(HeadlessClient& client);
  // Lets the client go without telling the server.
  void Forget(HeadlessClient& client);
  const std::vector<std::unique_ptr<HeadlessClient>>& Clients() const { return clients_; }
  static int32_t Id(const HeadlessClient& client);

  // One server frame, then one frame of every client.
  void Frame();
  // One server frame only.
  void ServerFrame();
  // Frames until `done` holds, waiting for datagrams between frames that
  // brought nothing new; false when it did not hold within the delivery
  // time-out.
  bool PumpUntil(const std::function<bool()>& done);
  // Frames until the client holds a message of the type that `match`
  // accepts (one received earlier counts); null after the time-out.
  const RecordedMessage* PumpUntilReceived(
      const HeadlessClient& client, int32_t type,
      const std::function<bool(const RecordedMessage&)>& match = nullptr);
  // As above, counting only messages that arrive from now on.
  const RecordedMessage* PumpUntilNext(
      const HeadlessClient& client, int32_t type,
      const std::function<bool(const RecordedMessage&)>& match = nullptr);
  // Runs `frames` frames with nothing to wait for.
  void RunFrames(int frames);

  void AdvanceFrameClock(uint64_t ms) { clock_.frameAheadMs += ms; }
  void AdvanceSessionClock(uint64_t ms) { clock_.sessionAheadMs += ms; }
  uint64_t FrameNowMs() const { return clock_.FrameNowMs(); }

  // What the server wrote: the report log and the console.
  const RecordingFrameFunctions& Log() const { return log_; }
  bool ReportHas(const std::string& fragment) const;
  // How many report-log lines hold `fragment`.
  size_t ReportLinesWith(const std::string& fragment) const;
  const std::vector<std::string>& Console() const { return console_; }
  bool ConsoleHas(const std::string& fragment) const;
  // The drops counted for one player: in total, or for one reason.
  uint64_t PlayerDrops(int32_t player) const;
  uint64_t Dropped(int32_t player, const char* reason) const;
  // The player's packets that failed the server's check (length, checksum,
  // tag or replay): what a garbage packet counts as.
  uint64_t PacketCheckDrops(int32_t player) const;

  // The test's folder: the server's temporary folder and its "ban.txt".
  const TempDir& Dir() const { return dir_; }
  const LoopbackServerOptions& Options() const { return options_; }

  // How long a wait for delivery may take before the test gives up.
  static constexpr uint64_t kDeliveryTimeoutMs = 20000;

 private:
  static void MirrorConsole(const char* line);
  // Gives the transports' listener threads a moment to deliver.
  static void WaitForDelivery();
  size_t ReceivedCount() const;
  const RecordedMessage* PumpUntilNextFrom(
      const HeadlessClient& client, size_t first, int32_t type,
      const std::function<bool(const RecordedMessage&)>& match);

  LoopbackServerOptions options_;
  RecordingFrameFunctions log_;
  std::unique_ptr<const ReportLinesWhileSilenced> reportLines_;
  TempDir dir_;
  LoopbackClock clock_;
  LoopbackApprovingTickets tickets_;
  std::unique_ptr<EconomySettings> economy_;
  std::vector<std::string> console_;
  std::unique_ptr<NetworkManager> ownManager_;
  NetworkManager* manager_ = nullptr;
  std::vector<std::unique_ptr<HeadlessClient>> clients_;
  bool created_ = false;
};

// A server that admits unchecked players and plays the built-in empty
// mission with persistent characters from `storage`; `scripts`, when given,
// runs the players' scripts.
LoopbackServerOptions PersistentMissionOptions(IStorageBackend& storage,
                                               IPlayerScripts* scripts = nullptr);

// The chat channel of the server's announcements.
constexpr int32_t kSystemChatChannel = 17;

// The texts of the announcements the client has received, oldest first.
std::vector<std::string> SystemChats(const HeadlessClient& client);

// Runs frames until an announcement sent now reaches the client: everything
// the server sent it before has arrived too.
void SettleSystemChats(LoopbackServer& loop, const HeadlessClient& client);

}  // namespace vorn::test
