// The signature checks' frame step (PeriodicSignatureChecks) for 100
// playing players whose collections are done: each frame runs the regular
// checks that are due, their asks and the time-outs of unanswered ones. Its
// peer is the least such a step can do: one pass over 100 players' pending
// expiries held in flat std::vectors, comparing each with the clock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/network/server/server_bench.h"
#include "network/manager/network_client.h"
#include "network/messages/player_identity.h"
#include "network/server/network_server.h"
#include "network/server/server_signatures.h"
#include "network/server/signature_checks.h"
#include "tests/network/server/support/simulated_server.h"

namespace {

constexpr uint64_t kFrameMicroseconds = 16000;

class QuietOutput final : public SignatureCheckOutput {
 public:
  void Send(int32_t, NetworkSimpleObject&) override { ++sent; }
  void Announce(const std::string&) override {}
  void Kick(int32_t, int32_t) override { ++kicks; }
  std::string Localized(const char*) override { return {}; }
  int64_t sent = 0;
  int64_t kicks = 0;
};

SignatureKey BenchKey() {
  SignatureKey key;
  key.name = RString("bench");
  key.key.Resize(148);
  return key;
}

void BM_PeriodicSignatureChecks(benchmark::State& state) {
  vorn::test::SimulatedServer bench("vorn_signature_checks_bench", kPlayers + 1);
  NetworkServer& server = *bench.server;
  QuietOutput output;
  ServerSignatures& signatures = *server.Signatures();
  signatures.SetOutput(&output);
  std::vector<SignatureKey> keys;
  keys.push_back(BenchKey());
  signatures.Checks().Enable(std::move(keys));
  for (int32_t n = 0; n < kPlayers; ++n) {
    const int32_t player = kFirstPlayer + n;
    server.AddPlayer(player, "Player" + std::to_string(n))->clientState = client_state::kPlaying;
    PlayerIdentity identity;
    identity.dpnid = player;
    identity.playerid = player;
    server.Identities().push_back(identity);
    // The collection is done: 30 banks and the count announced.
    signatures.EnsureCollectionStarted(player);
    PlayerSignatureState& collected = signatures.Checks().State(player);
    collected.CheckSignatureCount(30);
    SignatureAnswerFacts facts;
    facts.version = 2;
    facts.index = kCollectionAskIndex;
    for (int bank = 0; bank < 30; ++bank) {
      facts.fileName = "bank" + std::to_string(bank);
      facts.levelHash = {static_cast<uint8_t>(bank), 1, 2, 3};
      collected.CompareDataAnswer(facts, 0);
    }
    facts.index = kCollectionEndIndex;
    facts.fileName = "bank" + std::to_string(kCollectionEndIndex % 30);
    facts.levelHash = {static_cast<uint8_t>(kCollectionEndIndex % 30), 1, 2, 3};
    collected.CompareDataAnswer(facts, 0);
    collected.TakePendingData(kCollectionEndIndex);
  }
  for (auto _ : state) {
    bench.clock.Advance(kFrameMicroseconds);
    server.Hooks().signatureChecks();
  }
  state.counters["asks"] = static_cast<double>(output.sent);
  state.counters["kicks"] = static_cast<double>(output.kicks);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeriodicSignatureChecks)->Unit(benchmark::kMicrosecond);

void BM_FlatExpiryScanPeer(benchmark::State& state) {
  struct Player {
    int32_t clientState = client_state::kPlaying;
    uint32_t nextCheck = 0;
    std::vector<uint32_t> expiries;
  };
  std::vector<Player> players(kPlayers);
  for (size_t i = 0; i < players.size(); ++i) {
    players[i].nextCheck = static_cast<uint32_t>(40000 + i * 400);
    players[i].expiries = {static_cast<uint32_t>(90000 + i), static_cast<uint32_t>(95000 + i)};
  }
  uint32_t now = 0;
  int64_t due = 0;
  for (auto _ : state) {
    now += static_cast<uint32_t>(kFrameMicroseconds / 1000);
    for (Player& player : players) {
      if (player.clientState != client_state::kPlaying) continue;
      if (static_cast<int32_t>(now - player.nextCheck) >= 0) {
        player.nextCheck = now + 7500;
        ++due;
      }
      for (uint32_t& expiry : player.expiries) {
        if (static_cast<int32_t>(now - expiry) >= 0) {
          expiry = now + 90000;
          ++due;
        }
      }
    }
    benchmark::DoNotOptimize(due);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlatExpiryScanPeer)->Unit(benchmark::kMicrosecond);

}  // namespace
