// The transport's hot paths side by side with their peers: the datagram
// checksum against zlib's crc32, scrambling a full datagram, taking and
// returning messages against malloc and free, and the keyed table against
// std::unordered_map.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_crc32.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/keyed_ref_table.inl"
#include "network/transport/net_message_pool.h"

namespace {

constexpr size_t kFullDatagram = 1372;

std::vector<uint8_t> RandomBytes(size_t size) {
  std::mt19937 random(1);
  std::vector<uint8_t> bytes(size);
  for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

void BM_DatagramCrc32(benchmark::State& state) {
  const auto data = RandomBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(DatagramCrc32(data.data(), data.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DatagramCrc32)->Arg(kFullDatagram)->Arg(64 * 1024);

void BM_ZlibCrc32(benchmark::State& state) {
  const auto data = RandomBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ZlibCrc32)->Arg(kFullDatagram)->Arg(64 * 1024);

std::vector<uint8_t> FullDatagram() {
  auto bytes = RandomBytes(kFullDatagram);
  DatagramHeader header;
  header.length = static_cast<uint16_t>(kFullDatagram);
  header.flags = net_flags::kGuaranteed;
  header.serial = 12345;
  header.Encode(bytes.data());
  return bytes;
}

// Checksum, then body and header scrambled into the send buffer.
void BM_SealFullDatagram(benchmark::State& state) {
  const DatagramScrambler scrambler;
  auto clear = FullDatagram();
  std::vector<uint8_t> wire(clear.size());
  for (auto _ : state) {
    SealDatagram(scrambler, clear.data(), clear.size(), wire.data());
    benchmark::DoNotOptimize(wire.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFullDatagram));
}
BENCHMARK(BM_SealFullDatagram);

// Size check, header and body unscrambled, checksum checked.
void BM_OpenFullDatagram(benchmark::State& state) {
  const DatagramScrambler scrambler;
  auto clear = FullDatagram();
  std::vector<uint8_t> wire(clear.size());
  SealDatagram(scrambler, clear.data(), clear.size(), wire.data());
  std::vector<uint8_t> received(wire.size());
  for (auto _ : state) {
    std::memcpy(received.data(), wire.data(), wire.size());
    benchmark::DoNotOptimize(OpenDatagram(scrambler, received.data(), received.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFullDatagram));
}
BENCHMARK(BM_OpenFullDatagram);

void BM_ScrambleOnlyFullDatagram(benchmark::State& state) {
  const DatagramScrambler scrambler;
  auto bytes = FullDatagram();
  for (auto _ : state) {
    scrambler.ScrambleBody(12345, bytes.data(), bytes.size());
    scrambler.ScrambleHeader(bytes.data());
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ScrambleOnlyFullDatagram);

void BM_NewMessageRelease(benchmark::State& state) {
  const Ref<NetMessagePool> pool(new NetMessagePool);
  const auto size = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    Ref<NetMessage> message = pool->newMessage(size, nullptr);
    benchmark::DoNotOptimize(message->GetData());
    pool->Recycle(message);
  }
}
BENCHMARK(BM_NewMessageRelease)->Arg(32)->Arg(300);

// The peer: a buffer of the same size from malloc, zeroed as a reset
// message is, and freed.
void BM_MallocFree(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0)) + kDatagramHeaderSize;
  for (auto _ : state) {
    void* buffer = std::calloc(1, size);
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
  }
}
BENCHMARK(BM_MallocFree)->Arg(32)->Arg(300);

struct Item : RefCountSafe {
  explicit Item(uint64_t k) : key(k) {}
  uint64_t key;
};
struct ItemKey {
  static uint64_t Key(const Item& item) { return item.key; }
};

std::vector<uint32_t> Keys(size_t count) {
  std::mt19937 random(3);
  std::vector<uint32_t> keys(count);
  for (auto& key : keys) key = random();
  return keys;
}

void BM_KeyedTableFind(benchmark::State& state) {
  const auto keys = Keys(static_cast<size_t>(state.range(0)));
  KeyedRefTable<Item, ItemKey> table(0.75f);
  for (const uint32_t key : keys) table.Insert(Ref<Item>(new Item(key)));
  size_t n = 0;
  Ref<Item> found;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.Find(keys[n++ % keys.size()], found));
  }
}
BENCHMARK(BM_KeyedTableFind)->Arg(80)->Arg(4096);

void BM_UnorderedMapFind(benchmark::State& state) {
  const auto keys = Keys(static_cast<size_t>(state.range(0)));
  std::unordered_map<uint64_t, Ref<Item>> map;
  for (const uint32_t key : keys) map.emplace(key, Ref<Item>(new Item(key)));
  size_t n = 0;
  Ref<Item> found;
  for (auto _ : state) {
    const auto it = map.find(keys[n++ % keys.size()]);
    found = it->second;
    benchmark::DoNotOptimize(found.Get());
  }
}
BENCHMARK(BM_UnorderedMapFind)->Arg(80)->Arg(4096);

// Insert and remove one key at a time, as the sent table does for each
// message in flight.
void BM_KeyedTableInsertRemove(benchmark::State& state) {
  const auto keys = Keys(4096);
  KeyedRefTable<Item, ItemKey> table(0.75f, 80);
  std::vector<Ref<Item>> items;
  for (const uint32_t key : keys) items.emplace_back(new Item(key));
  const auto window = static_cast<size_t>(state.range(0));
  size_t n = 0;
  for (auto _ : state) {
    table.Insert(items[n % items.size()]);
    if (n >= window) table.Remove(items[(n - window) % items.size()]->key);
    ++n;
  }
}
BENCHMARK(BM_KeyedTableInsertRemove)->Arg(64);

void BM_UnorderedMapInsertRemove(benchmark::State& state) {
  const auto keys = Keys(4096);
  std::unordered_map<uint64_t, Ref<Item>> map;
  map.reserve(80);
  std::vector<Ref<Item>> items;
  for (const uint32_t key : keys) items.emplace_back(new Item(key));
  const auto window = static_cast<size_t>(state.range(0));
  size_t n = 0;
  for (auto _ : state) {
    const Ref<Item>& item = items[n % items.size()];
    map[item->key] = item;
    if (n >= window) map.erase(items[(n - window) % items.size()]->key);
    ++n;
  }
}
BENCHMARK(BM_UnorderedMapInsertRemove)->Arg(64);

}  // namespace
