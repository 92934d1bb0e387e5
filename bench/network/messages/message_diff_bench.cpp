// The server's update step for one object and player: clone the update,
// diff it against the last one sent and encode the difference, beside
// encoding the whole update (what is sent without a last-sent message).
// The record has 20 items that take part in differences (integers,
// floats and vectors, 4 of them changed). Also: flushing 1,000 small queued
// messages into containers, beside the same packing over a plain vector of
// sizes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/messages/network_message_queue.h"

namespace {

// Times the encoding of a difference against that of a whole update, for a record built here and
// for registered type 46, then queue flushing against plain packing. A difference takes a fixed
// order: clone the current update, compare it with the last one sent to fill a mask, set the mask
// on the clone, encode the clone. For the record built here, Field and RegisterUpdate both choose
// an item's type by its index modulo 3 and must stay in step, because Field returns an untyped
// pointer. Formats are registered before they are used.
constexpr int32_t kUpdateType = 116;
constexpr int kItems = 20;

class NetworkMessageBenchUpdate final : public NetworkMessageObjectUpdate {
 public:
  const char* GetClassName() const override { return "NetworkMessageBenchUpdate"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kUpdateType; }
  // An index outside 0 to 19 gives null. Otherwise the remainder picks the array and the full
  // index the slot: 4 % 3 = 1 leads to floats[4]. Each array therefore has room for all 20
  // indices, though Field reaches about a third of its slots.
  void* Field(int32_t index) override {
    if (index < 0 || index >= kItems) return nullptr;
    switch (index % 3) {
      case 0:
        return &ints[index];
      case 1:
        return &floats[index];
      default:
        return &vectors[index];
    }
  }
  int32_t ints[kItems] = {};
  float floats[kItems] = {};
  Vector3 vectors[kItems];
};

const NetworkMessageFormat& RegisterUpdate() {
  // The static runs the setup once, however many benchmarks call this. Running it again would add
  // the items to the same format a second time.
  static const NetworkMessageFormat& format = []() -> const NetworkMessageFormat& {
    RegisterNetworkFormats();
    // Comes after the general registration because it extends the format object of this type.
    NetworkMessageFormat& built = *NetworkFormatObject(kUpdateType);
    for (int i = 0; i < kItems; ++i) {
      const std::string name = "item" + std::to_string(i);
      // This choice must match the switch in Field: integers at 0, 3, 6, floats at 1, 4, 7,
      // vectors at 2, 5, 8 and so on.
      const NetworkDataType type = i % 3 == 0   ? NetworkDataType::Integer
                                   : i % 3 == 1 ? NetworkDataType::Float
                                                : NetworkDataType::Vector;
      const NetworkCompression method =
          i % 3 == 0 ? NetworkCompression::Compact : NetworkCompression::None;
      built.Item(built.AddItem(name.c_str(), type, method, "", 1, 1.0f)).value.Allocate();
      // The offset is the item's index, the number Field switches on, and not a distance in bytes.
      // The name ties it to the item added on the line before.
      built.SetItemOffset(name.c_str(), i);
    }
    RegisterNetworkMessageCreator(
        kUpdateType, []() -> NetworkMessage* { return new NetworkMessageBenchUpdate; });
    return built;
  }();
  return format;
}

// Two updates with the same step are equal. Steps 0 and 1 differ in items 0, 1, 2 and 5, and in
// one component only for the two vectors.
Ref<NetworkMessageBenchUpdate> MakeUpdate(int step) {
  Ref<NetworkMessageBenchUpdate> update(new NetworkMessageBenchUpdate);
  for (int i = 0; i < kItems; ++i) {
    update->ints[i] = 1000 + i;
    update->floats[i] = 0.5f * static_cast<float>(i);
    update->vectors[i] = Vector3(6400.0f + static_cast<float>(i), 300.0f, 6400.0f);
  }
  // Four items move each step.
  update->ints[0] += step;
  // With step 1, item 1 goes from 0.5 to 1.5, and the x of item 2 below from 6402 to 6403.
  update->floats[1] += static_cast<float>(step);
  update->vectors[2].x += static_cast<float>(step);
  update->vectors[5].z += static_cast<float>(step);
  return update;
}

void BM_DiffAndEncodeUpdate(benchmark::State& state) {
  const NetworkMessageFormat& format = RegisterUpdate();
  const Ref<NetworkMessageBenchUpdate> lastSent = MakeUpdate(0);
  const Ref<NetworkMessageBenchUpdate> current = MakeUpdate(1);
  NetworkMessageWriter writer;
  for (auto _ : state) {
    // The mask is set on the clone, so current stays as it was and each iteration starts from the
    // same update. The cost of cloning is measured too.
    const NetworkMessageRef difference = current->Clone();
    NetworkDiffMask mask;
    difference->CalculateDiff(*lastSent, mask);
    difference->SetDiffMask(mask);
    // Clearing first leaves one encoded update in the writer, which is what the byte counter reads
    // after the loop.
    writer.Clear();
    EncodeMessage(writer, *difference, format);
    benchmark::DoNotOptimize(writer.Data());
  }
  state.counters["bytes"] = writer.Size();
}
BENCHMARK(BM_DiffAndEncodeUpdate);

void BM_EncodeWholeUpdate(benchmark::State& state) {
  const NetworkMessageFormat& format = RegisterUpdate();
  const Ref<NetworkMessageBenchUpdate> current = MakeUpdate(1);
  NetworkMessageWriter writer;
  for (auto _ : state) {
    writer.Clear();
    // No mask is set on this message, in contrast to the benchmark above, so the two byte counters
    // show what the difference saves.
    EncodeMessage(writer, *current, format);
    benchmark::DoNotOptimize(writer.Data());
  }
  state.counters["bytes"] = writer.Size();
}
BENCHMARK(BM_EncodeWholeUpdate);

// A position update of a vehicle, whose members the class table gives: the
// same step over one of the registered classes.
void SetVector(NetworkMessage& message, int field, const Vector3& value) {
  *static_cast<Vector3*>(message.Field(field)) = value;
}

void BM_DiffAndEncodeVehiclePosition(benchmark::State& state) {
  // Must come first, as the format lookup below is dereferenced and the factory is asked for the
  // same type.
  RegisterNetworkFormats();
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(46);
  const NetworkMessageRef lastSent = CreateNetworkMessage(46);
  // Fields: 0 creator, 1 id, 2 deltaT, 3 position, 4 orientation, 5 speed,
  // 6 angular velocity, 7 simulation length, 8 flags.
  SetVector(*lastSent, 3, Vector3(6400.0f, 300.0f, 6400.0f));
  // Set before cloning, so the speed is equal in both messages and is not part of the change.
  SetVector(*lastSent, 5, Vector3(10.0f, 0.0f, 0.0f));
  // Cloning makes the two messages start out equal. The next line then moves x from 6400 to 6401,
  // which leaves position as the one field that differs.
  const NetworkMessageRef current = lastSent->Clone();
  SetVector(*current, 3, Vector3(6401.0f, 300.0f, 6400.0f));
  NetworkMessageWriter writer;
  for (auto _ : state) {
    const NetworkMessageRef difference = current->Clone();
    NetworkDiffMask mask;
    difference->CalculateDiff(*lastSent, mask);
    difference->SetDiffMask(mask);
    writer.Clear();
    EncodeMessage(writer, *difference, format);
    benchmark::DoNotOptimize(writer.Data());
  }
  state.counters["bytes"] = writer.Size();
}
BENCHMARK(BM_DiffAndEncodeVehiclePosition);

void BM_EncodeWholeVehiclePosition(benchmark::State& state) {
  RegisterNetworkFormats();
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(46);
  const NetworkMessageRef current = CreateNetworkMessage(46);
  // The remaining fields keep what the factory gave them.
  SetVector(*current, 3, Vector3(6401.0f, 300.0f, 6400.0f));
  NetworkMessageWriter writer;
  for (auto _ : state) {
    writer.Clear();
    EncodeMessage(writer, *current, format);
    benchmark::DoNotOptimize(writer.Data());
  }
  state.counters["bytes"] = writer.Size();
}
BENCHMARK(BM_EncodeWholeVehiclePosition);

constexpr int kQueued = 1000;

void BM_FlushQueue(benchmark::State& state) {
  RegisterNetworkFormats();
  std::vector<NetworkMessageRef> messages;
  for (int i = 0; i < kQueued; ++i) {
    messages.push_back(CreateNetworkMessage(15));
    // The sizes are assigned by hand because nothing encodes these messages beforehand. They run
    // from 20 to 59 and repeat every 40 messages.
    messages.back()->encodedSize = 20 + i % 40;
  }
  NetworkQueueSends sends;
  int64_t containers = 0;
  // Both callbacks add one, so the total counts sends, whether a message goes alone or in a
  // container.
  sends.single = [&](NetworkMessageQueueItem&) { ++containers; };
  sends.container = [&](std::span<NetworkMessageQueueItem* const>) { ++containers; };
  for (auto _ : state) {
    // The queue is filled anew for each iteration with the clock stopped. The messages themselves
    // are shared between iterations; the queue items are new.
    state.PauseTiming();
    NetworkMessageQueue queue;
    for (const NetworkMessageRef& message : messages) {
      Ref<NetworkMessageQueueItem> item(new ClientQueueItem);
      item->type = 15;
      item->message = message;
      queue.Add(item);
    }
    // Timing covers the flush and also the end of the queue's lifetime, since it is destroyed at
    // the close of the iteration.
    state.ResumeTiming();
    FlushNetworkMessageQueue(queue, 256, sends);
  }
  benchmark::DoNotOptimize(containers);
}
BENCHMARK(BM_FlushQueue);

// The same packing rule over a vector of sizes, with nothing held.
void BM_PackSizesVector(benchmark::State& state) {
  std::vector<int32_t> sizes;
  // The same size pattern as in the queue benchmark, so both pack equal loads.
  for (int i = 0; i < kQueued; ++i) sizes.push_back(20 + i % 40);
  int64_t containers = 0;
  for (auto _ : state) {
    size_t next = 0;
    // Each round takes as many sizes as fit into 256. The first takes 20 to 29, which add up to
    // 245; the next size, 30, would make 275 and opens the following container.
    while (next < sizes.size()) {
      int64_t total = 0;
      size_t end = next;
      while (end < sizes.size() && total + sizes[end] <= 256) total += sizes[end++];
      // A size above the limit would leave end at next. It then goes alone, which also guarantees
      // that the loop moves forward.
      next = end > next ? end : next + 1;
      ++containers;
    }
  }
  benchmark::DoNotOptimize(containers);
}
BENCHMARK(BM_PackSizesVector);

}  // namespace
