// The difference of an entity's 50 synchronised variables between two
// updates, as the server weighs whether an update is worth sending, beside
// a plain loop over the same two sets that compares each record's values
// as they travel (found by name, bytes against bytes).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "network/messages/script_value.h"
#include "network/messages/variables_difference.h"

namespace {

// Makes two sets of the same named variables, a fifth of them changed, and times two ways of
// weighing the difference. The first goes through the library function, which gets its variable
// list from an installed finder; the second takes the list from that same finder and compares the
// stored bytes itself.
constexpr int kVariables = 50;

// Importances cycle through 1, 2 and 3 by index, so the weighted sum depends on which variables
// changed and not just on how many.
std::vector<SynchronizedVariableRecord>& Records() {
  static std::vector<SynchronizedVariableRecord> records = [] {
    std::vector<SynchronizedVariableRecord> list;
    for (int i = 0; i < kVariables; ++i) list.push_back({"variable" + std::to_string(i), 1.0f + static_cast<float>(i % 3)});
    return list;
  }();
  return records;
}

// Ignores the id and replaces whatever the list held, so any owner gets the same records.
bool FindRecords(const NetworkId&, std::vector<SynchronizedVariableRecord>& list) {
  list = Records();
  return true;
}

NetworkVariable Entry(const std::string& name, float scalar) {
  ScriptValue value;
  value.kind = ScriptValueKind::Scalar;
  value.scalar = scalar;
  std::vector<uint8_t> bytes;
  WriteScriptValue(value, bytes);
  NetworkVariable entry;
  entry.name = RString(name.c_str());
  for (const uint8_t byte : bytes) entry.value.Add(byte);
  return entry;
}

// Two updates of one entity: every fifth variable changed.
void MakePair(NetworkVariables& before, NetworkVariables& after) {
  before.owner = after.owner = NetworkId(2, 42).ToRef();
  for (int i = 0; i < kVariables; ++i) {
    const std::string name = "variable" + std::to_string(i);
    before.variables.Add(Entry(name, static_cast<float>(i)));
    // Indices 0, 5, 10 and so on to 45 gain 0.5, which makes ten changed variables. Their
    // importances add up to 19.
    after.variables.Add(Entry(name, static_cast<float>(i) + (i % 5 == 0 ? 0.5f : 0.0f)));
  }
}

void BM_VariablesDifference(benchmark::State& state) {
  InstallSynchronizedVariableListFinder(&FindRecords);
  NetworkVariables before;
  NetworkVariables after;
  MakePair(before, after);
  for (auto _ : state) benchmark::DoNotOptimize(VariablesDifference(before, after));
  InstallSynchronizedVariableListFinder(nullptr);
}
BENCHMARK(BM_VariablesDifference);

// A linear scan that ignores case. The result points into the set, so it holds only while the
// set's variables are left alone; null means no such name.
const NetworkVariable* FindByName(const NetworkVariables& set, const std::string& name) {
  for (int i = 0; i < set.variables.Size(); ++i) {
    if (strcasecmp(set.variables[i].name.CStr(), name.c_str()) == 0) return &set.variables[i];
  }
  return nullptr;
}

void BM_PlainComparison(benchmark::State& state) {
  NetworkVariables before;
  NetworkVariables after;
  MakePair(before, after);
  for (auto _ : state) {
    std::vector<SynchronizedVariableRecord> list;
    FindRecords(NetworkId(before.owner), list);
    float sum = 0.0f;
    for (const SynchronizedVariableRecord& record : list) {
      const NetworkVariable* const a = FindByName(before, record.name);
      const NetworkVariable* const b = FindByName(after, record.name);
      if (a == nullptr || b == nullptr) {
        // The pointers differ here only when exactly one set has the variable, which counts as a
        // change. Missing from both adds nothing.
        if (a != b) sum += record.importance;
        continue;
      }
      // Sizes are compared first, so memcmp never reads past the shorter value.
      if (a->value.Size() != b->value.Size() ||
          std::memcmp(a->value.Data(), b->value.Data(), static_cast<size_t>(a->value.Size())) != 0)
        sum += record.importance;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainComparison);

}  // namespace
