// The server's frame with 100 idle connected players (OnSimulate plus
// OnSimulateDone per frame), beside the per-player session queries that
// any frame must make for them; and the flush of 1,000 queued 40-byte
// messages for one player into containers, protected and handed to the
// session, beside appending the same bytes to a std::vector.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/network/server/server_bench.h"
#include "config/param_file.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_manager.h"
#include "network/server/economy_settings.h"
#include "network/server/network_server.h"
#include "network/transport/link_simulator.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_pool.h"
#include "network/transport/net_random.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session_transport.h"
#include "tests/network/server/support/simulated_server.h"

namespace {

constexpr int kQueued = 1000;
constexpr int32_t kMessageSize = 40;

// A server on the in-process link simulator, on a clock that stands still.
struct BenchServer : vorn::test::SimulatedServer {
  BenchServer() : SimulatedServer("vorn_server_frame_bench", kPlayers + 1) {}
};

void BM_ServerFrameWithIdlePlayers(benchmark::State& state) {
  BenchServer bench;
  for (int32_t n = 0; n < kPlayers; ++n) {
    bench.server->AddPlayer(kFirstPlayer + n, "Player" + std::to_string(n))->clientState = 10;
  }
  bench.server->OnSimulate();
  for (auto _ : state) {
    bench.server->OnSimulate();
    bench.server->OnSimulateDone(0.0f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServerFrameWithIdlePlayers)->Unit(benchmark::kMicrosecond);

void BM_SessionQueriesForIdlePlayers(benchmark::State& state) {
  BenchServer bench;
  NetServer& session = *bench.server->Session();
  for (auto _ : state) {
    for (int32_t n = 0; n < kPlayers; ++n) {
      uint32_t latency = 0;
      uint32_t bandwidth = 0;
      benchmark::DoNotOptimize(session.GetTimeSinceLastReceive(kFirstPlayer + n));
      benchmark::DoNotOptimize(session.GetPlayerLatency(kFirstPlayer + n, latency, bandwidth));
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SessionQueriesForIdlePlayers)->Unit(benchmark::kMicrosecond);

NetworkMessageRef FortyByteChat() {
  for (int length = 0; length < kMessageSize; ++length) {
    NetworkMessageRef message = CreateNetworkMessage(kChatType);
    static_cast<NetworkChatRecord&>(*message).text = std::string(length, 'x').c_str();
    if (EstimateSize(*message, kChatType) == kMessageSize) return message;
  }
  return CreateNetworkMessage(kChatType);
}

void BM_FlushThousandQueuedMessages(benchmark::State& state) {
  BenchServer bench;
  NetworkServer& server = *bench.server;
  NetworkPlayerInfo& player = *server.AddPlayer(kFirstPlayer, "Player");
  int64_t bytes = 0;
  static const FrameTimeList times;
  server.AttachSessionSend(
      [&bytes](int32_t, std::span<const uint8_t> buffer, int32_t&, int32_t) {
        bytes += static_cast<int64_t>(buffer.size());
        return true;
      },
      times);
  const NetworkMessageRef message = FortyByteChat();
  for (auto _ : state) {
    state.PauseTiming();
    for (int n = 0; n < kQueued; ++n) {
      server.SendMessage(kFirstPlayer, *message, kChatType, network_send_flag::kGuaranteed);
    }
    state.ResumeTiming();
    server.FlushGuaranteed(player);
  }
  benchmark::DoNotOptimize(bytes);
  state.SetBytesProcessed(state.iterations() * kQueued * kMessageSize);
}
BENCHMARK(BM_FlushThousandQueuedMessages)->Unit(benchmark::kMicrosecond);

void BM_AppendThousandMessagesToAVector(benchmark::State& state) {
  std::vector<uint8_t> source(kMessageSize, 0x78);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out.clear();
    for (int n = 0; n < kQueued; ++n) out.insert(out.end(), source.begin(), source.end());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kQueued * kMessageSize);
}
BENCHMARK(BM_AppendThousandMessagesToAVector)->Unit(benchmark::kMicrosecond);

}  // namespace
