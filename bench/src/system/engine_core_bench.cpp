// The engine core layer beside its standard peers: name lookups against
// std::unordered_map, interning against std::unordered_set, UTF-8 decoding
// against std::mbrtoc16 and small stream reads against memcpy.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstring>
#include <cuchar>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/system/name_hash_map.h"
#include "src/system/static_buffer.h"
#include "src/system/utf8.h"

namespace {

// Prepares names and texts outside the timed loops and runs each engine routine and its standard
// peer over the same input. The lookup and insert benchmarks share one interned set of names,
// built on first use, while the interning, decoding and stream benchmarks make their own data.
// Lookups and decoding reuse one table or buffer across iterations; the insert and interning
// benchmarks build a new container in each, so growth and destruction count towards their time.
// Results go through DoNotOptimize so that the compiler cannot drop the work.
constexpr int kNames = 100000;

// Names interned once, as the engine's callers hold them.
struct InternedNames {
  InternedNames() : buffer(zrn::CreateStaticBuffer(8 << 20, false)) {
    for (int i = 0; i < kNames; ++i) {
      // The unsigned product wraps at 2^32, and an odd factor maps different values of i to
      // different results, so all 100000 names are distinct. For example, 1 gives
      // cfg_name_2654435761 and 2 gives cfg_name_1013904226.
      const std::string name = "cfg_name_" + std::to_string(i * 2654435761u);
      names.push_back(buffer->Intern(name.c_str()));
    }
  }
  // Must live as long as the names, which are the pointers its Intern returned.
  std::unique_ptr<zrn::IStaticBuffer> buffer;
  std::vector<const char*> names;
};

const InternedNames& Names() {
  static const InternedNames names;
  return names;
}

void BM_NameHashMapFind(benchmark::State& state) {
  const auto& names = Names().names;
  zrn::NameHashMap map;
  for (int i = 0; i < kNames; ++i) map.Insert(names[i], static_cast<uint32_t>(i));
  // Lookups with texts of other addresses, so that the bytes are compared.
  std::vector<std::string> keys(names.begin(), names.end());
  size_t i = 0;
  for (auto _ : state) {
    uint32_t value = 0;
    benchmark::DoNotOptimize(map.Find(keys[i].c_str(), value));
    benchmark::DoNotOptimize(value);
    // Wraps with a comparison, which spares the timed loop a division.
    i = i + 1 == keys.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_NameHashMapFind);

void BM_UnorderedMapFind(benchmark::State& state) {
  const auto& names = Names().names;
  // The views refer to the interned characters, so the map copies no text, and looking up a
  // std::string needs only a view of it and no allocation.
  std::unordered_map<std::string_view, uint32_t> map;
  for (int i = 0; i < kNames; ++i) map.emplace(names[i], static_cast<uint32_t>(i));
  std::vector<std::string> keys(names.begin(), names.end());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(keys[i]));
    i = i + 1 == keys.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_UnorderedMapFind);

void BM_NameHashMapInsertAll(benchmark::State& state) {
  const auto& names = Names().names;
  for (auto _ : state) {
    zrn::NameHashMap map;
    for (int i = 0; i < kNames; ++i) map.Insert(names[i], static_cast<uint32_t>(i));
    benchmark::DoNotOptimize(map.UsedCount());
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_NameHashMapInsertAll)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapInsertAll(benchmark::State& state) {
  const auto& names = Names().names;
  for (auto _ : state) {
    std::unordered_map<std::string_view, uint32_t> map;
    for (int i = 0; i < kNames; ++i) map.emplace(names[i], static_cast<uint32_t>(i));
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_UnorderedMapInsertAll)->Unit(benchmark::kMillisecond);

std::vector<std::string> InternTexts() {
  std::vector<std::string> texts;
  // The largest product, 19999 * 7919 = 158372081, fits an int, and no two texts are equal.
  for (int i = 0; i < 20000; ++i) texts.push_back("model_part_" + std::to_string(i * 7919));
  return texts;
}

// Each text interned twice: once new, once found.
void BM_StaticBufferIntern(benchmark::State& state) {
  const std::vector<std::string> texts = InternTexts();
  for (auto _ : state) {
    // Made anew in each iteration; with a buffer kept from the last one, the first round would
    // find its texts instead of adding them.
    const auto buffer = zrn::CreateStaticBuffer(4 << 20, true);
    for (int round = 0; round < 2; ++round) {
      for (const std::string& text : texts) benchmark::DoNotOptimize(buffer->Intern(text.c_str()));
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_StaticBufferIntern)->Unit(benchmark::kMillisecond);

void BM_UnorderedSetInsert(benchmark::State& state) {
  const std::vector<std::string> texts = InternTexts();
  for (auto _ : state) {
    std::unordered_set<std::string> set;
    for (int round = 0; round < 2; ++round) {
      // Inserting a text that is already there returns the existing element, so the second round
      // yields the stored pointer, as Intern does.
      for (const std::string& text : texts)
        benchmark::DoNotOptimize(set.insert(text).first->c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_UnorderedSetInsert)->Unit(benchmark::kMillisecond);

// One repeat is 18 bytes and decodes to 14 UTF-16 units: two letters of two bytes, one sign of
// three and eleven of one. 3641 repeats make 65538 bytes, the first size past the limit.
std::string MixedUtf8() {
  std::string text;
  while (text.size() < 64 * 1024) text += "Vorn \xC3\xA9t\xC3\xA9 \xE2\x82\xAC 42 ";
  return text;
}

void BM_Utf8ToWide(benchmark::State& state) {
  const std::string text = MixedUtf8();
  // UTF-8 never takes fewer bytes than UTF-16 takes units, so one unit per byte is enough, with
  // one more for a terminator.
  std::vector<char16_t> buffer(text.size() + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zrn::Utf8ToWideN(buffer.data(), text.data(), text.size(),
                                              static_cast<uint32_t>(buffer.size())));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToWide);

void BM_Mbrtoc16(benchmark::State& state) {
  // std::mbrtoc16 decodes by the current locale, so this has to come before the loop. It changes
  // the locale of the whole process.
  std::setlocale(LC_ALL, "C.UTF-8");
  const std::string text = MixedUtf8();
  std::vector<char16_t> buffer(text.size() + 1);
  for (auto _ : state) {
    // A zeroed state is the initial one, so each pass starts at a character boundary.
    std::mbstate_t mbstate{};
    const char* position = text.data();
    const char* const end = text.data() + text.size();
    size_t units = 0;
    while (position < end) {
      const size_t taken =
          std::mbrtoc16(&buffer[units], position, static_cast<size_t>(end - position), &mbstate);
      // The error and incomplete results are size_t values near the maximum, so the comparison
      // with the remaining length catches them; 0 means a null character was decoded.
      if (taken == 0 || taken > static_cast<size_t>(end - position)) break;
      position += taken;
      // One unit per call is right for this text, as none of its characters needs a surrogate
      // pair.
      ++units;
    }
    benchmark::DoNotOptimize(units);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Mbrtoc16);

// Sixteen bytes without padding, so 4096 records make 65536 bytes per pass.
struct Record {
  uint32_t id;
  float x, y, z;
};

void BM_BufferInputStreamRecords(benchmark::State& state) {
  std::vector<Record> records(4096);
  for (auto _ : state) {
    // Reading uses the stream up, so each pass opens a new one on the same records. The inner loop
    // ends at the first read that returns less than a whole record.
    zrn::CBufferInputStream stream(records.data(), records.size() * sizeof(Record));
    Record record;
    while (stream.Read(&record, sizeof record) == sizeof record) benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(records.size() * sizeof(Record)));
}
BENCHMARK(BM_BufferInputStreamRecords);

void BM_MemcpyRecords(benchmark::State& state) {
  std::vector<Record> records(4096);
  for (auto _ : state) {
    const unsigned char* position = reinterpret_cast<const unsigned char*>(records.data());
    Record record;
    for (size_t i = 0; i < records.size(); ++i) {
      // The size is a compile-time constant, so the compiler can turn the call into a few moves.
      std::memcpy(&record, position, sizeof record);
      position += sizeof record;
      benchmark::DoNotOptimize(record);
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(records.size() * sizeof(Record)));
}
BENCHMARK(BM_MemcpyRecords);

}  // namespace
