// Laying a 4 KiB text out in a multiline text widget (about 45 wrapped
// lines of a 10-pixel font in a 1,000-pixel widget) beside a plain loop
// summing the advances of the same glyphs, the measuring's floor. The
// target is at most twice the loop.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "widgets/multiline_text_widget.h"
#include "widgets/widget_fonts.h"
#include "widgets/widget_manager.h"

namespace {

zrn::FontFileData BenchFont() {
  zrn::FontFileData data;
  data.version = 3;
  for (uint16_t code = 32; code < 127; ++code) {
    data.glyphs.push_back({static_cast<uint16_t>(code % 16 * 10),
                           static_cast<uint16_t>(code / 16 * 20), 10, 20, 0, 0});
  }
  data.codeMap.assign(127, zrn::kFontNoGlyph);
  for (uint16_t code = 32; code < 127; ++code)
    data.codeMap[code] = static_cast<uint16_t>(code - 32);
  return data;
}

// Words of 2 to 9 letters, seeded, up to 4 KiB.
std::string BenchText() {
  std::mt19937 random(371);
  std::string text;
  while (text.size() < 4096 - 10) {
    const int length = 2 + static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i) text += static_cast<char>('a' + random() % 26);
    text += ' ';
  }
  return text;
}

void BM_PlainAdvanceSum(benchmark::State& state) {
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  const zrn::IRenderFont font("bench.fnt", &manager, {}, 256, 256, BenchFont(), 0.0f);
  const std::string text = BenchText();
  for (auto _ : state) {
    float sum = 0.0f;
    for (char c : text) sum += font.FindGlyph(static_cast<unsigned char>(c))->advance;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainAdvanceSum)->Unit(benchmark::kMicrosecond);

void BM_MultilineLayout(benchmark::State& state) {
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  const zrn::RenderFontRef font = zrn::RenderFontRef::Adopt(
      new zrn::IRenderFont("bench.fnt", &manager, {}, 256, 256, BenchFont(), 0.0f));
  auto* const widget = static_cast<zrn::MultilineTextWidget*>(
      manager.CreateWidget(&zrn::MultilineTextWidget::kTypeInfo, nullptr, {0, 0, 1000, 720},
                           zrn::VISIBLE | zrn::EXACTPOS | zrn::EXACTSIZE, 0xFFFFFFFF, 0));
  widget->SetRenderFont(font.Get());
  const std::string text = BenchText();
  int32_t lines = 0;
  for (auto _ : state) {
    lines = widget->SetTextExact(text.c_str());
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = lines;
}
BENCHMARK(BM_MultilineLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
