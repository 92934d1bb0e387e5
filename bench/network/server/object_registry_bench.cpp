// The server's lookups of object records by network id and its square
// query around a player, each beside its peer: NetworkIdRefMap against
// std::unordered_map keyed the same way (the same hash) with 100,000
// records; the entity tree's query around a point against a linear scan
// of the same 50,000 filed points.
#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "network/server/object_info_map.h"
#include "network/server/object_registry.h"
#include "network/server/point_rtree.h"
#include "network/server/server_records.h"

namespace {

constexpr int64_t kRecordCount = 100000;
constexpr int64_t kFiledCount = 50000;
constexpr float kFiledWorldSize = 15000.0f;

// Hands the map NetworkIdHash() as a function object, so a difference in the timings comes from
// the tables and not from the hash.
struct IdHash {
  size_t operator()(const NetworkId& id) const { return NetworkIdHash(id); }
};

std::vector<Ref<NetworkObjectInfo>> MakeRecords(int64_t count) {
  std::vector<Ref<NetworkObjectInfo>> records;
  records.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    records.emplace_back(new NetworkObjectInfo);
    // As on a server: the objects of its own client (creator 2) in order,
    // every thousandth a player's camera object under the player's number.
    records.back()->id =
        i % 1000 == 999 ? NetworkId(static_cast<int32_t>(3 + i / 1000), 1) : NetworkId(2, i + 1);
  }
  return records;
}

// Made on the first call and shared by the benchmarks, which read the records without changing
// them. The references held here also keep alive the records that FiledPoints stores as plain
// pointers.
const std::vector<Ref<NetworkObjectInfo>>& Records() {
  static const std::vector<Ref<NetworkObjectInfo>> records = MakeRecords(kRecordCount);
  return records;
}

void RefMapFind(benchmark::State& state) {
  NetworkObjectInfoMap map;
  for (const Ref<NetworkObjectInfo>& record : Records()) map.Insert(record);
  size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.Find(Records()[at]->id));
    // The stride is a prime that does not divide 100,000, so the walk reaches each record once
    // before it repeats, in jumps rather than in order. From 95,028 the next step is 102,947,
    // which wraps to 2,947. The division is done only on a wrap.
    at = at + 7919 < Records().size() ? at + 7919 : (at + 7919) % Records().size();
  }
}
BENCHMARK(RefMapFind);

void UnorderedMapFind(benchmark::State& state) {
  std::unordered_map<NetworkId, Ref<NetworkObjectInfo>, IdHash> map;
  // The key is passed beside the record, so each node stores its own copy of the id.
  for (const Ref<NetworkObjectInfo>& record : Records()) map.emplace(record->id, record);
  size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(Records()[at]->id));
    at = at + 7919 < Records().size() ? at + 7919 : (at + 7919) % Records().size();
  }
}
BENCHMARK(UnorderedMapFind);

// Inserting all 100,000 records and removing them again.
void RefMapInsertRemove(benchmark::State& state) {
  for (auto _ : state) {
    // The map is made anew in each iteration, so growing from empty and the final destruction are
    // timed too.
    NetworkObjectInfoMap map;
    for (const Ref<NetworkObjectInfo>& record : Records()) map.Insert(record);
    for (const Ref<NetworkObjectInfo>& record : Records()) map.Remove(record->id);
    benchmark::DoNotOptimize(map.Size());
  }
  // One item is a record inserted and removed again: 100,000 an iteration, not 200,000.
  state.SetItemsProcessed(state.iterations() * kRecordCount);
}
BENCHMARK(RefMapInsertRemove)->Unit(benchmark::kMillisecond);

void UnorderedMapInsertRemove(benchmark::State& state) {
  for (auto _ : state) {
    // Nothing is reserved, so the rehashing on the way to 100,000 entries is part of the time.
    std::unordered_map<NetworkId, Ref<NetworkObjectInfo>, IdHash> map;
    for (const Ref<NetworkObjectInfo>& record : Records()) map.emplace(record->id, record);
    for (const Ref<NetworkObjectInfo>& record : Records()) map.erase(record->id);
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * kRecordCount);
}
BENCHMARK(UnorderedMapInsertRemove)->Unit(benchmark::kMillisecond);

struct FiledPoints {
  FiledPoints() {
    // The fixed seed repeats the same points and centres from run to run.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(0.0f, kFiledWorldSize);
    // Calling Records() in here completes that static before the one in Filed(), so it is
    // destroyed later and the pointers in the tree and the list never outlive their records.
    const std::vector<Ref<NetworkObjectInfo>>& records = Records();
    for (int64_t i = 0; i < kFiledCount; ++i) {
      const RTree::Point point{coordinate(random), coordinate(random),
                               records[static_cast<size_t>(i)].Get()};
      points.push_back(point);
      tree.Insert(point.x, point.z, point.record);
    }
    // Centres may lie close to the edge of the world, where part of the square is empty and fewer
    // points are found.
    for (int i = 0; i < 64; ++i) centres.push_back({coordinate(random), coordinate(random)});
  }
  RTree tree;
  std::vector<RTree::Point> points;
  std::vector<std::pair<float, float>> centres;
};

const FiledPoints& Filed() {
  static const FiledPoints filed;
  return filed;
}

// The argument is half the side. With 150 the square is 300 by 300, 0.04% of the world, or about
// 20 of the 50,000 points; with 1,000 it is about 890.
void TreeSquareQuery(benchmark::State& state) {
  const FiledPoints& filed = Filed();
  const auto half = static_cast<float>(state.range(0));
  std::vector<RTree::Point> found;
  size_t at = 0;
  for (auto _ : state) {
    found.clear();
    const auto [x, z] = filed.centres[at++ % filed.centres.size()];
    filed.tree.QuerySquare(x, z, half, found);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(TreeSquareQuery)->Arg(150)->Arg(1000);

void LinearScanSquareQuery(benchmark::State& state) {
  const FiledPoints& filed = Filed();
  const auto half = static_cast<float>(state.range(0));
  std::vector<RTree::Point> found;
  size_t at = 0;
  for (auto _ : state) {
    // Clearing keeps the capacity, so once the vector has grown to the largest answer no more
    // allocation is timed.
    found.clear();
    // The centres are taken in the same order as in the tree's benchmark, starting again after 64.
    const auto [x, z] = filed.centres[at++ % filed.centres.size()];
    for (const RTree::Point& point : filed.points) {
      // Points exactly on an edge count as inside. With a half side of 150 about 98% of the points
      // fail on x alone, so z is seldom tested.
      if (point.x >= x - half && point.x <= x + half && point.z >= z - half &&
          point.z <= z + half) {
        found.push_back(point);
      }
    }
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(LinearScanSquareQuery)->Arg(150)->Arg(1000);

}  // namespace
