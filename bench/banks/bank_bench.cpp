// Bank costs: opening a bank with many entries, finding an entry by path
// against a plain hash map of the same names, and reading a large stored
// entry against cat.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/bank_services.h"
#include "banks/streams/data_source_stream.h"
#include "tools/bank_writer/bank_writer.h"

namespace {

// Writes two banks to disk on first use and times work on them beside simpler equivalents. The
// bank of many small entries serves the opening and path lookup benchmarks, and the hash map
// repeats the lookups over the same names and paths. The bank with one large entry is read through
// a stream and, as a whole file, by cat. TheBanks() has to run before a bank is opened, since it
// creates the files and also sets the global bank switches.
constexpr int kEntryCount = 10000;
constexpr size_t kLargeEntrySize = 64 << 20;

// Spreads the entries over 97 folders, and the index in the file name keeps each name unique.
// Index 100 gives data\folder3\file100.bin. The names are all lower case, which the hash map's
// keys depend on.
std::string EntryName(int i) {
  return "data\\folder" + std::to_string(i % 97) + "\\file" + std::to_string(i) + ".bin";
}

// Two banks written once to a temporary folder, removed at exit.
class BenchBanks {
 public:
  BenchBanks() {
    char pattern[] = "/tmp/vorn_bank_bench_XXXXXX";
    // mkdtemp rewrites the X characters in place, hence the writable array. On failure folder_
    // stays empty, and the destructor then removes nothing.
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    bank_writer::Bank many;
    many.headerExtension = true;
    many.properties = {{"prefix", "many"}};
    for (int i = 0; i < kEntryCount; ++i) {
      bank_writer::Entry entry;
      entry.name = EntryName(i);
      entry.data = std::string(16, 'x');
      many.entries.push_back(std::move(entry));
    }
    bank_writer::WriteBank(folder_ + "/many.pbo", many, nullptr);

    bank_writer::Bank large;
    large.headerExtension = true;
    large.properties = {{"prefix", "large"}};
    std::string bytes(kLargeEntrySize, 0);
    // A varying pattern instead of one repeated byte: 7 is odd, so the low byte runs through all
    // 256 values before repeating. Index 37 gives 259, stored as 3.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    bank_writer::Entry entry;
    entry.name = "large.bin";
    entry.data = std::move(bytes);
    large.entries.push_back(std::move(entry));
    bank_writer::WriteBank(folder_ + "/large.pbo", large, nullptr);
    SetBanksEnabled(true);
    SetFilePatchingAllowed(false);
  }
  ~BenchBanks() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, as an exception leaving a
    // destructor would end the program.
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  // Returns the path without the .pbo extension, the form passed to OpenBankFile. The cat command
  // adds the extension itself.
  std::string Bank(const char* name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

// The static is built at the first call, so a run filtered to the hash map alone writes no banks.
// Callers reach it before their timed loop, which keeps the writing out of the figures.
const BenchBanks& TheBanks() {
  static const BenchBanks banks;
  return banks;
}

void BM_OpenBankWithManyEntries(benchmark::State& state) {
  const std::string path = TheBanks().Bank("many");
  for (auto _ : state) {
    // A new bank for each iteration, so headers loaded by an earlier one cannot be reused.
    const Ref<QFBank> bank = new QFBank();
    bank->OpenBankFile(path.c_str(), nullptr, nullptr);
    if (!bank->LoadHeaders()) state.SkipWithError("bank did not load");
    benchmark::DoNotOptimize(bank->GetFileTable().NItems());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntryCount);
}
BENCHMARK(BM_OpenBankWithManyEntries)->Unit(benchmark::kMillisecond);

std::vector<std::string> LookupPaths() {
  std::vector<std::string> paths;
  // Takes every seventh entry, 0 to 9996, which makes 1429 paths. The upper-case prefix differs
  // from the bank's "many", so a lookup has to ignore case to succeed.
  for (int i = 0; i < kEntryCount; i += 7) paths.push_back("MANY\\" + EntryName(i));
  return paths;
}

void BM_FindFileInBanks(benchmark::State& state) {
  // Empties the registry so that only this bank is searched. The call at the end clears it again
  // while the local reference still holds the bank.
  ClearBanks();
  const Ref<QFBank> bank = new QFBank();
  bank->OpenBankFile(TheBanks().Bank("many").c_str(), nullptr, nullptr);
  bank->LoadHeaders();
  AddBank(bank.Get());
  const std::vector<std::string> paths = LookupPaths();
  for (auto _ : state) {
    for (const std::string& path : paths) benchmark::DoNotOptimize(FindFileInBanks(path.c_str()));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
  ClearBanks();
}
BENCHMARK(BM_FindFileInBanks);

// The same lookups in a hash map keyed by the lower-cased full path.
void BM_FindInHashMap(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < kEntryCount; ++i) map.emplace("many\\" + EntryName(i), i);
  const std::vector<std::string> paths = LookupPaths();
  for (auto _ : state) {
    for (const std::string& path : paths) {
      // Copying and lower-casing the path is timed on purpose of parity, because the bank lookup
      // is also handed the mixed-case path. 'M' (77) becomes 'm' (109); digits and backslashes
      // stay as they are.
      std::string key = path;
      for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      benchmark::DoNotOptimize(map.find(key) != map.end());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
}
BENCHMARK(BM_FindInHashMap);

void BM_ReadLargeStoredEntry(benchmark::State& state) {
  const Ref<QFBank> bank = new QFBank();
  bank->OpenBankFile(TheBanks().Bank("large").c_str(), nullptr, nullptr);
  std::vector<char> out(64 << 10);
  for (auto _ : state) {
    QIFStream in;
    OpenInBank(in, *bank, "large.bin");
    // Reads 64 KiB at a time until a read comes back short. The entry is an exact multiple, so
    // 1024 full reads are followed by one that ends the loop.
    while (in.Read(out.data(), out.size()) == out.size()) {
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kLargeEntrySize));
}
BENCHMARK(BM_ReadLargeStoredEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatLargeBank(benchmark::State& state) {
  const std::string command = "cat '" + TheBanks().Bank("large") + ".pbo' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kLargeEntrySize));
}
// cat runs in a child process, whose work is missing from this process's CPU time, so the rate has
// to come from wall time. The time includes starting the shell and cat.
BENCHMARK(BM_CatLargeBank)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
