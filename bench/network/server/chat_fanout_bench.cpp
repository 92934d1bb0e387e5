// Chat fan-out: one global chat line from the server's own player to 100
// playing players through the dispatcher (recipients found, the message
// queued for each), in messages handled per second; beside the plainest
// fan-out there is, the line encoded once and a std::vector copy of its
// bytes appended to each recipient's own list.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/network/server/server_bench.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/formats/system/chat_messages.h"
#include "network/server/network_server.h"
#include "tests/network/server/support/simulated_server.h"

namespace {

// Queues are emptied this often, as the frame's flush would.
constexpr int64_t kFlushEvery = 256;

Ref<NetworkMessageChat> GlobalChatLine() {
  Ref<NetworkMessageChat> chat(new NetworkMessageChat);
  chat->channel = 0;
  chat->name = "__SERVER__";
  chat->text = "The server restarts in five minutes, find a safe place.";
  return chat;
}

void BM_ChatFanOutTo100Players(benchmark::State& state) {
  vorn::test::SimulatedServer bench("vorn_chat_fanout_bench", kPlayers + 1);
  NetworkServer& server = *bench.server;
  server.SetState(NetworkServerState::Playing);
  for (int32_t n = 0; n < kPlayers; ++n) {
    server.AddPlayer(kFirstPlayer + n, "Player" + std::to_string(n))->clientState = 10;
  }
  const Ref<NetworkMessageChat> chat = GlobalChatLine();
  int64_t handled = 0;
  for (auto _ : state) {
    server.OnMessage(kLocalPlayerId, *chat, kChatType);
    if (++handled % kFlushEvery == 0) {
      state.PauseTiming();
      for (const Ref<NetworkPlayerInfo>& player : server.Players()) {
        player->guaranteedQueue.Clear();
        player->guaranteedBytes = 0;
      }
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["recipients"] = kPlayers;
}
BENCHMARK(BM_ChatFanOutTo100Players)->Unit(benchmark::kMicrosecond);

void BM_EncodedCopiesTo100Vectors(benchmark::State& state) {
  RegisterNetworkFormats();
  const Ref<NetworkMessageChat> chat = GlobalChatLine();
  NetworkMessageWriter writer;
  EncodeMessage(writer, *chat, *GetNetworkMessageFormat(kChatType));
  const std::vector<uint8_t> encoded(writer.Data(), writer.Data() + writer.Size());
  std::vector<std::vector<std::vector<uint8_t>>> queues(kPlayers);
  int64_t handled = 0;
  for (auto _ : state) {
    for (std::vector<std::vector<uint8_t>>& queue : queues) queue.push_back(encoded);
    if (++handled % kFlushEvery == 0) {
      state.PauseTiming();
      for (std::vector<std::vector<uint8_t>>& queue : queues) queue.clear();
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(queues.data());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodedCopiesTo100Vectors)->Unit(benchmark::kMicrosecond);

}  // namespace
