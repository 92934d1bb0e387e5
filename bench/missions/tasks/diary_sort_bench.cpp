// A diary page's display sort of 10,000 records, for each sort kind, beside
// std::stable_sort of the same keys taken out beforehand into plain
// structs: what comparing through the records (dates, task chains, unit
// names) costs over comparing ready keys.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/diagnostics.h"
#include "missions/tasks/diary.h"

namespace {

constexpr int kRecords = 10000;

// One set of records serves both benchmarks, so each sorts the same data. The tasks vector keeps a
// Ref to each task that the records point at.
struct Fixture {
  std::vector<Ref<Task>> tasks;
  std::vector<Ref<DiaryRecord>> records;
  std::vector<int32_t> start;

  Fixture() {
    SetLogsSilenced(true);
    // 100 top-level tasks with 4 subtasks each.
    for (int i = 0; i < 100; ++i) {
      Ref<Task> root(new SimpleTask(nullptr, nullptr, RString("root")));
      // Ids run from 0 to 499 and match positions in tasks: root 94 has id 470 and its subtasks
      // 471 to 474.
      root->SetId(i * 5);
      tasks.push_back(root);
      for (int j = 0; j < 4; ++j) {
        Ref<Task> child(new SimpleTask(nullptr, root.Get(), RString("child")));
        child->SetId(i * 5 + j + 1);
        tasks.push_back(child);
      }
    }
    for (int i = 0; i < kRecords; ++i) {
      Ref<DiaryRecord> record(new DiaryRecord());
      // Unsigned multiplication wraps, which scatters the values repeatably. Record 1 gets day 5,
      // 01:27:22, task 470 and "unit17". With 7 days, 50 names and 500 tasks, many records share
      // part of their key.
      const unsigned mix = static_cast<unsigned>(i) * 2654435761u;
      record->date.tm_year = 126;
      record->date.tm_yday = static_cast<int>(mix % 7);
      record->date.tm_hour = static_cast<int>((mix >> 8) % 24);
      record->date.tm_min = static_cast<int>((mix >> 13) % 60);
      record->date.tm_sec = static_cast<int>((mix >> 19) % 60);
      record->task = tasks[(mix >> 3) % tasks.size()].Get();
      record->personName = RString(("unit" + std::to_string((mix >> 5) % 50)).c_str());
      records.push_back(record);
      start.push_back(i);
    }
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_DiarySort(benchmark::State& state) {
  Fixture& fixture = Shared();
  const int32_t kind = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    // Each pass needs a fresh unsorted copy, or later passes would sort sorted input. The copy is
    // timed, here and in the peer.
    std::vector<int32_t> index = fixture.start;
    SortDiaryIndex(fixture.records, kind, index);
    benchmark::DoNotOptimize(index.data());
  }
}

// The same orders over keys taken out first.
struct Key {
  // Listed from year down to second, so the tuple's member-by-member comparison is chronological.
  std::tuple<int, int, int, int, int> date;
  int rootId;
  int childId;
  uint64_t sequence;
  std::string name;
  int32_t position;
};

void BM_StableSortOfKeys(benchmark::State& state) {
  Fixture& fixture = Shared();
  const int32_t kind = static_cast<int32_t>(state.range(0));
  std::vector<Key> keys;
  for (int32_t i = 0; i < kRecords; ++i) {
    const DiaryRecord& record = *fixture.records[static_cast<size_t>(i)];
    const Task* const task = record.task.Get();
    const Task* const parent = task->GetParent();
    keys.push_back(Key{{record.date.tm_year, record.date.tm_yday, record.date.tm_hour, record.date.tm_min,
                        record.date.tm_sec},
                       parent != nullptr ? parent->GetId() : task->GetId(),
                       parent != nullptr ? task->GetId() : -1,
                       task->GetCreationSequence(),
                       record.personName.CStr(),
                       i});
  }
  for (auto _ : state) {
    std::vector<Key> sorted = keys;
    switch (kind) {
      case 1:
        std::stable_sort(sorted.begin(), sorted.end(), [](const Key& a, const Key& b) {
          // Newest first. Positions are unique, so no two keys tie in any of the three orders.
          return a.date != b.date ? a.date > b.date : a.position > b.position;
        });
        break;
      case 2:
        std::stable_sort(sorted.begin(), sorted.end(), [](const Key& a, const Key& b) {
          if (a.rootId != b.rootId) return a.rootId > b.rootId;
          // The root's own records come first, then subtasks by falling id: for root 470, its own,
          // then 474 down to 471.
          if (a.childId != b.childId) return a.childId < 0 || (b.childId >= 0 && a.childId > b.childId);
          if (a.date != b.date) return a.date < b.date;
          return a.position < b.position;
        });
        break;
      default:
        std::stable_sort(sorted.begin(), sorted.end(), [](const Key& a, const Key& b) {
          // Names compare as text, so "unit10" precedes "unit2".
          if (a.name != b.name) return a.name < b.name;
          if (a.date != b.date) return a.date < b.date;
          return a.position < b.position;
        });
        break;
    }
    benchmark::DoNotOptimize(sorted.data());
  }
}

// Kind 3 takes the default branch in the peer.
BENCHMARK(BM_DiarySort)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StableSortOfKeys)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
