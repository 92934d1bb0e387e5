// Reads arbitrary bytes as a widget font file and, when it reads, measures
// and draws text with it (a growing run must measure what the text size
// does); then as a face file whose sizes are looked up.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "fuzz/widgets/null_back_end.h"
#include "src/system/engine_log.h"
#include "widgets/widget_fonts.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace font_fuzz {

namespace {

void Quiet(uint32_t, uint32_t, const char*) {}

// One face per process, rewritten for each input.
const std::string& FacePath() {
  static const std::string path = "/tmp/font_fuzz." + std::to_string(getpid());
  return path;
}

bool WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* const file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

using widgets_fuzz::NullBackEnd;

void UseFont(zrn::WidgetManager& manager, const zrn::FontFileData& data) {
  zrn::IRenderFont font("fuzz.fnt", &manager, {}, 256, 256, data, 0.0f);
  static const char16_t kText[] = u"Vorn\n A\x1f\xffff~";
  const int32_t count = static_cast<int32_t>(std::char_traits<char16_t>::length(kText));
  int32_t size[2];
  font.GetTextSize(kText, -1, size, 0.0f);
  font.GetTextSize(kText, 3, size, 2.0f);
  font.GetTextSize8("ab\ncd", -1, size, 0.0f);
  // A growing run measures what the text size measures, at every length.
  zrn::TextRunWidth run(font, kText, static_cast<size_t>(count), 0.0f);
  for (int32_t length = 1; length <= count; ++length) {
    font.GetTextSize(kText, length, size, 0.0f);
    if (run.Width(static_cast<size_t>(length)) != size[0]) __builtin_trap();
  }
  if (font.BeginText(0, 0, nullptr, 0xFFFFFFFF)) {
    font.RenderText(0, 1.0f, 2.0f, kText, count, 0xFFFFFFFF, 0, 0.0f, 0.0f);
    font.RenderText8(0, 1.0f, 2.0f, "\xff\x80z", 3, 0xFFFFFFFF, 0, 1.0f, 1.0f);
    font.EndText(0);
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(font_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::SetEngineLogSink(&Quiet);
  NullBackEnd backEnd;
  zrn::IWidgetRenderInterface renderInterface(backEnd);
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  manager.SetRenderInterface(&renderInterface);
  zrn::FontFileData font;
  std::string error;
  if (zrn::ReadFontFile(std::span<const uint8_t>(data, size), font, error)) UseFont(manager, font);
  // The same bytes as a face file: its sizes are fonts that do not exist.
  if (!WriteInput(FacePath() + ".xml", data, size)) return 0;
  const zrn::FontGeneratorRef face = manager.GetFontGenerator(FacePath().c_str());
  zrn::RenderFontRef current;
  face->SelectFont(16, current);
  return 0;
}

}  // namespace font_fuzz
