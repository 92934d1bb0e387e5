// Measuring texts: Engine::GetTextWidth over 10,000 sample strings in the
// sample's debug font layout (printable ASCII, a size drawn pixel aligned
// on the server's screen), beside its peer: a plain loop that sums the same
// advances from a std::array lookup. Both report bytes measured a second.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/fonts/font.h"
#include "engine/null_engine/engine_dummy.h"
#include "tools/font_builder/font_builder.h"

namespace {

constexpr int kStrings = 10'000;

// Printable ASCII glyphs 7 to 9 pixels wide and 12 high, advancing one
// more than their width.
GlyphFile SampleGlyphFile() {
  GlyphFile glyphFile;
  for (int code = 33; code < 127; ++code) {
    const int width = 7 + code % 3;
    glyphFile.glyphs.push_back({code, 0, (code % 16) * 10, (code / 16) * 14, width, 12, width + 1});
  }
  return glyphFile;
}

std::vector<std::string> SampleStrings() {
  std::mt19937 random(340);
  std::uniform_int_distribution<int> length(4, 40);
  std::uniform_int_distribution<int> character(32, 126);
  std::vector<std::string> strings(kStrings);
  for (std::string& text : strings) {
    text.resize(static_cast<size_t>(length(random)));
    for (char& c : text) c = static_cast<char>(character(random));
  }
  return strings;
}

int64_t TotalBytes(const std::vector<std::string>& strings) {
  int64_t bytes = 0;
  for (const std::string& text : strings) bytes += static_cast<int64_t>(text.size());
  return bytes;
}

struct Fixture {
  EngineDummy engine;
  Font font;
  TextAttributes attributes;
  std::vector<std::string> strings = SampleStrings();

  Fixture() {
    const std::vector<uint8_t> bytes = WriteFxy(SampleGlyphFile());
    Ref<FontWithSize> size(new FontWithSize);
    size->LoadData("bench/font", bytes.data(), bytes.size(), engine.TextBank());
    font.AddSize(size);
    attributes.size = 0.1f;
    attributes.font = &font;
  }
};

void BM_GetTextWidth(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    float sum = 0.0f;
    for (const std::string& text : fixture.strings)
      sum += fixture.engine.GetTextWidth(fixture.attributes, text.c_str());
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes(fixture.strings));
}
BENCHMARK(BM_GetTextWidth);

void BM_PlainAdvanceSum(benchmark::State& state) {
  const std::vector<std::string> strings = SampleStrings();
  std::array<float, 128> advances{};
  for (const GlyphRecord& glyph : SampleGlyphFile().glyphs)
    advances[static_cast<size_t>(glyph.code)] = glyph.advance;
  advances[' '] = 8.0f;
  const float uiWidth = 160.0f;
  for (auto _ : state) {
    float sum = 0.0f;
    for (const std::string& text : strings) {
      float width = 0.0f;
      for (const char c : text) width += advances[static_cast<unsigned char>(c) & 127u];
      sum += width / uiWidth;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes(strings));
}
BENCHMARK(BM_PlainAdvanceSum);

}  // namespace
