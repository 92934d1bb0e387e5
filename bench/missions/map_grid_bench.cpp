// Map grid references beside formatting the same two cell indices with
// snprintf (what the reference adds to plain formatting), and loading a
// character list of 100 records beside read(2) of the same bytes (what the
// list's reading adds to the file read).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "missions/map_grid.h"
#include "missions/menu_data.h"
#include "world/world_settings.h"

namespace {

// Two pairs of benchmarks share this file's helpers. The grid pair turns the same 1,024 positions
// into six-digit references, once through MapGridPosition with this grid and once by hand with
// snprintf; the inverse steps must stay the reciprocals of the steps, 1 / 100 = 0.01. The list
// pair reads one generated file through the same read loop, with MenuData decoding it on one side
// only.
GridInfo SampleGrid() {
  GridInfo grid;
  grid.format = "XY";
  grid.formatX = "000";
  grid.formatY = "000";
  grid.stepX = 100;
  grid.stepY = 100;
  grid.inverseStepX = 0.01f;
  grid.inverseStepY = 0.01f;
  return grid;
}

constexpr float kWorldSize = 15360;

// Multiplying and wrapping scatters the positions over whole numbers from 0 to 15359: i = 1 gives
// x = 7919 and z = 104729 % 15360 = 12569. The callers mask i to 1023; above 20505 the second
// product would overflow an int.
Vector3 PositionAt(int i) {
  return {static_cast<float>((i * 7919) % 15360), 0, static_cast<float>((i * 104729) % 15360)};
}

void BM_MapGridPosition(benchmark::State& state) {
  const GridInfo grid = SampleGrid();
  const GridFrame frame{0, 0, kWorldSize};
  int i = 0;
  for (auto _ : state) {
    std::string reference = MapGridPosition(grid, frame, PositionAt(i++ & 1023));
    benchmark::DoNotOptimize(reference);
  }
}
BENCHMARK(BM_MapGridPosition);

void BM_SnprintfOfTheIndices(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    const Vector3 position = PositionAt(i++ & 1023);
    // Taking off a half before rounding to nearest gives the cell the point lies in: x = 7919
    // gives 78.69, so column 79. Rows count down from the far edge: z = 12569 leaves 2791, then
    // 27.41, so row 27 and the text "079027".
    const int column = static_cast<int>(std::nearbyint(position.x * 0.01f - 0.5f));
    const int row = static_cast<int>(std::nearbyint((kWorldSize - position.z) * 0.01f - 0.5f));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%03d%03d", column % 1000, row % 1000);
    std::string reference(buffer);
    benchmark::DoNotOptimize(reference);
  }
}
BENCHMARK(BM_SnprintfOfTheIndices);

// A record of a length and that many bytes, like a small stored character.
class BytesRecord final : public MenuCharacterRecord {
 public:
  // Reads what Save writes, a length and then the bytes, so the two must change together. A length
  // that is negative or larger than the rest of the input fails before the resize, so it cannot
  // cause a huge allocation.
  bool Load(MenuDataReader& in, int32_t) override {
    int32_t length = 0;
    if (!in.ReadInt32(length) || length < 0 || static_cast<size_t>(length) > in.Remaining()) return false;
    bytes_.resize(static_cast<size_t>(length));
    return in.ReadBytes(bytes_.data(), bytes_.size());
  }
  void Save(std::vector<uint8_t>& out) const override {
    AppendInt32(out, static_cast<int32_t>(bytes_.size()));
    out.insert(out.end(), bytes_.begin(), bytes_.end());
  }
  std::string Identifier() const override { return bytes_; }
  void Fill(const MenuCharacterUpdate& update) override { bytes_ = update.identifier; }
  Entity* CreatePerson() override { return nullptr; }

 private:
  std::string bytes_;
};

class BytesRecords final : public MenuCharacterRecords {
 public:
  std::unique_ptr<MenuCharacterRecord> Create(const std::string&) override {
    return std::make_unique<BytesRecord>();
  }
};

std::vector<uint8_t> ReadWithRead(const std::string& path) {
  std::vector<uint8_t> bytes;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return bytes;
  uint8_t chunk[16384];
  // A short read is fine, since only the bytes received are appended; zero or an error ends the
  // loop.
  for (ssize_t got; (got = ::read(descriptor, chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
  ::close(descriptor);
  return bytes;
}

class DiskFile final : public MenuDataFile {
 public:
  explicit DiskFile(std::string path) : path_(std::move(path)) {}
  // Uses the peer's own reader, so the difference between the two timings is the list's work. A
  // file that does not open comes back as an empty vector, not as an empty optional.
  std::optional<std::vector<uint8_t>> Read() override { return ReadWithRead(path_); }
  bool Write(const std::vector<uint8_t>&) override { return false; }

 private:
  std::string path_;
};

// 100 records of 600 bytes each.
class CharsFile {
 public:
  CharsFile() : path_((std::filesystem::temp_directory_path() / ("vorn_chars_bench_" + std::to_string(getpid()))).string()) {
    // Installed before the list exists, so that its characters are made as BytesRecord.
    InstallMenuCharacterRecords(&records_);
    MenuData list(nullptr);
    for (int i = 0; i < 100; ++i) {
      std::string identifier(600, static_cast<char>('a' + i % 26));
      // The letters repeat after 26 records, so the number keeps identifiers distinct: 0 and 26
      // both start with 600 times 'a'. It makes them 601 or 602 bytes long.
      identifier += std::to_string(i);
      list.UpdateCharacter({identifier, "", nullptr, 0, 0});
    }
    const std::vector<uint8_t> bytes = list.SaveBytes();
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }
  ~CharsFile() {
    // Runs while records_ is still alive, so the installed pointer never outlasts its object.
    InstallMenuCharacterRecords(nullptr);
    std::filesystem::remove(path_);
  }
  const std::string& Path() const { return path_; }

 private:
  BytesRecords records_;
  std::string path_;
};

void BM_LoadCharsFile(benchmark::State& state) {
  const CharsFile file;
  for (auto _ : state) {
    MenuData list(std::make_unique<DiskFile>(file.Path()));
    list.Load(true);
    if (list.Count() != 100) state.SkipWithError("the list did not load");
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_LoadCharsFile);

void BM_ReadOfTheSameBytes(benchmark::State& state) {
  const CharsFile file;
  for (auto _ : state) {
    std::vector<uint8_t> bytes = ReadWithRead(file.Path());
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadOfTheSameBytes);

}  // namespace
