// One pass of the login queue with 1,000 waiting players (none admitted:
// the server is full) and 50 active players waiting for their preload,
// beside the same entries walked in a std::deque doing the same
// bookkeeping: the session's alive check and the position of each waiting
// player, the deadline of each active one.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

#include "network/server/login_queue.h"

namespace {

constexpr int32_t kWaiting = 1000;
constexpr int32_t kActive = 50;
// Microseconds in a second, the unit NowUs() answers in.
constexpr uint64_t kSecond = 1000000;

// A full server whose session vouches for everyone and whose preloading
// clients never answer.
class BenchQueueHost final : public ILoginQueueHost {
 public:
  // The clock stands still: it starts at 1,000 seconds and no method here moves it, so a deadline
  // set ahead of it never comes due and each timed pass meets the same time.
  uint64_t NowUs() override { return now; }
  int32_t MaxPlayers() override { return maxPlayers; }
  int32_t PlayerCount() override { return playerCount; }
  int32_t ClientState(int32_t) override { return 9; }
  // Vouching for a player also stamps the current time through the reference, so a walk pays for
  // that write as well as for the call.
  bool QueuedPlayerAlive(int32_t, uint64_t& lastAlive) override {
    lastAlive = now;
    return true;
  }
  // Summing the positions gives these calls a result that can be held on to after the timed loop.
  void SendQueuePosition(int32_t, int32_t position) override { positions += position; }
  void SetQueueFull(bool) override {}
  void RepublishServerRules() override {}
  void CreatePlayer(const LoginQueueEntry&) override {}
  bool HasConnectingStatements() override { return false; }
  int32_t IsPlayerDisconnecting(int32_t) override { return 0; }
  bool OnPlayerConnected(int32_t) override { return true; }
  void SendMissionFile(int32_t) override {}
  int32_t PollCharacterInfo(LoginQueueEntry&) override { return 0; }
  void ChooseSpawnPoint(LoginQueueEntry&) override {}
  void CreateNetworkObjects(int32_t) override {}
  void SendPreloadCam(const LoginQueueEntry&) override {}
  int32_t LoadCharacter(LoginQueueEntry&) override { return 0; }
  bool RunClientReady(int32_t) override { return true; }
  bool RunNewCharacterScript(const LoginQueueEntry&, const NewCharacterChoice&) override {
    return true;
  }
  void SetPlayerInGame(int32_t) override {}
  void Kick(int32_t) override {}
  void DropStorageRequest(int32_t) override {}
  float LogoutWaitSeconds(int32_t) override { return 30.0f; }

  uint64_t now = 1000 * kSecond;
  int32_t maxPlayers = 1000;
  // One of 1,000 places is taken, which leaves room while FillActive() runs. CreatePlayer() does
  // nothing, so joining players don't raise this count.
  int32_t playerCount = 1;
  int64_t positions = 0;
};

// The active players, admitted and walked to their preload.
void FillActive(LoginQueue& queue, BenchQueueHost& host) {
  for (int32_t i = 0; i < kActive; ++i) {
    const auto player = static_cast<uint32_t>(100 + i);
    queue.AddPlayer(player, 0, "Active player " + std::to_string(i), 0);
    // The first pass lets the queue admit the player just added while the host reports room; only
    // then is the state set, and the second pass works on that state.
    queue.Process();
    queue.SetPlayerState(static_cast<int32_t>(player), LoginQueueState::PreloadCam);
    queue.Process();
  }
  (void)host;
}

void BM_LoginQueueProcess(benchmark::State& state) {
  BenchQueueHost host;
  LoginQueue queue(host, 0, 0);
  FillActive(queue, host);
  // 1,001 players against 1,000 places: full from here on. This stands after FillActive(), whose
  // players need room, and before the waiting ones are added, so none of those meets a free place.
  host.playerCount = host.maxPlayers + 1;
  for (int32_t i = 0; i < kWaiting; ++i) {
    queue.AddPlayer(static_cast<uint32_t>(10000 + i), 0, "Waiting player " + std::to_string(i), 0);
  }
  // The first pass over the new entries runs untimed, so the loop measures repeated passes over
  // entries already walked.
  queue.Process();
  for (auto _ : state) {
    queue.Process();
  }
  benchmark::DoNotOptimize(host.positions);
  // Read from the queue itself after the loop, so a run that admitted or dropped players would
  // show in the report.
  state.counters["waiting"] = static_cast<double>(queue.Waiting().size());
  state.counters["active"] = static_cast<double>(queue.Active().size());
}
BENCHMARK(BM_LoginQueueProcess)->Unit(benchmark::kMicrosecond);

// The same entries and the same per-frame work in a std::deque.
struct PeerEntry {
  uint32_t player = 0;
  // A place counted from 0, so that -1 equals no place and the first comparison finds a change.
  int32_t lastPositionSent = -1;
  uint64_t lastAlive = 0;
  uint64_t deadline = 0;
  int32_t state = 1;
  std::string name;
};

void BM_DequeWalkPeer(benchmark::State& state) {
  BenchQueueHost host;
  std::deque<PeerEntry> waiting;
  std::deque<PeerEntry> active;
  for (int32_t i = 0; i < kActive; ++i) {
    // The deadline is 1,000 + 300 = 1,300 seconds on a clock that stays at 1,000, so the entry
    // keeps state 7 and each iteration does the same work.
    active.push_back({static_cast<uint32_t>(100 + i), -1, host.now, host.now + 300 * kSecond, 7,
                      "Active player " + std::to_string(i)});
  }
  for (int32_t i = 0; i < kWaiting; ++i) {
    waiting.push_back({static_cast<uint32_t>(10000 + i), -1, host.now, 0, 1,
                       "Waiting player " + std::to_string(i)});
  }
  for (auto _ : state) {
    const int32_t admissions = host.MaxPlayers() - host.PlayerCount() + 1;
    int32_t index = 0;
    for (PeerEntry& entry : waiting) {
      // A player who is not alive is passed over before the index moves, so it takes up no place
      // in the count.
      if (!host.QueuedPlayerAlive(static_cast<int32_t>(entry.player), entry.lastAlive)) continue;
      if (index >= admissions && index != entry.lastPositionSent) {
        host.SendQueuePosition(static_cast<int32_t>(entry.player), index + 1);
        entry.lastPositionSent = index;
      }
      ++index;
    }
    for (PeerEntry& entry : active) {
      // The entry is copied out and written back whole, so each active player costs two string
      // copies besides the deadline test.
      PeerEntry copy = entry;
      if (copy.state == 7 && host.NowUs() >= copy.deadline) copy.state = 0;
      entry = copy;
    }
  }
  benchmark::DoNotOptimize(host.positions);
}
BENCHMARK(BM_DequeWalkPeer)->Unit(benchmark::kMicrosecond);

}  // namespace
