// Lays arbitrary bytes out as rich text mark-up, with images from a loaded
// set, in a narrow and a wide widget, scrolls it and draws it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "fuzz/widgets/null_back_end.h"
#include "src/system/engine_log.h"
#include "widgets/rich_text_widget.h"
#include "widgets/widget_fonts.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace rich_text_fuzz {

namespace {

void Quiet(uint32_t, uint32_t, const char*) {}

using widgets_fuzz::NullBackEnd;

// Glyphs 6 wide and 12 high for the printable codes, with some kerning.
zrn::FontFileData Font() {
  // Every code from 32 to 126 gets one glyph, pushed in code order, so a glyph's index is its code
  // minus 32.
  zrn::FontFileData data;
  data.version = 3;
  for (uint16_t code = 32; code < 127; ++code) {
    // The first two numbers place the glyph in cells 8 wide and 12 high, sixteen to a row: 'A' is
    // 65, so 65 % 16 * 8 = 8 and 65 / 16 * 12 = 48. The letter 'i' alone gets width 0, so that
    // layout also meets a glyph without width.
    data.glyphs.push_back({static_cast<uint16_t>(code % 16 * 8),
                           static_cast<uint16_t>(code / 16 * 12),
                           static_cast<uint16_t>(code == 'i' ? 0 : 6), 12, 1, 0});
  }
  // The map is filled with the no-glyph mark first, so codes 0 to 31 keep it; 'A' then maps to 65
  // - 32 = 33.
  data.codeMap.assign(127, zrn::kFontNoGlyph);
  for (uint16_t code = 32; code < 127; ++code)
    data.codeMap[code] = static_cast<uint16_t>(code - 32);
  // The kerning key holds one code in the upper 16 bits and the other in the lower: 'A' and 'V'
  // give 65 << 16 | 86 = 4259926.
  data.kerning = {{uint32_t{'A'} << 16 | 'V', -2}};
  return data;
}

const std::string& ImageSetPath() {
  // The static initializer writes the file once per process, and the process id in its name keeps
  // fuzzers running side by side apart. The path is returned even if the file could not be opened.
  static const std::string path = [] {
    const std::string file = "/tmp/rich_text_fuzz." + std::to_string(getpid()) + ".imageset";
    if (FILE* const out = std::fopen(file.c_str(), "wb")) {
      std::fputs(
          "<ImageSet Name=\"icons\" Imagefile=\"none.edds\"><Image Name=\"a\" XPos=\"0\" "
          "YPos=\"0\" Width=\"30\" Height=\"40\"/></ImageSet>",
          out);
      std::fclose(out);
    }
    return file;
  }();
  return path;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(rich_text_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::SetEngineLogSink(&Quiet);
  NullBackEnd backEnd;
  zrn::IWidgetRenderInterface renderInterface(backEnd);
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  manager.SetRenderInterface(&renderInterface);
  manager.LoadImageSet(ImageSetPath().c_str(), false);
  // Back end, render interface, manager and font are declared in the order they depend on each
  // other. Locals are destroyed in reverse, so this font reference goes before the manager the
  // font was given.
  const zrn::RenderFontRef font = zrn::RenderFontRef::Adopt(
      new zrn::IRenderFont("fuzz.fnt", &manager, {}, 256, 256, Font(), 0.0f));
  const std::string text(reinterpret_cast<const char*>(data), size);
  // At 7 a line has room for a single glyph of 6 and is narrower than the image of 30; 300 takes
  // many of them. Only the wide widget is centred.
  for (float width : {7.0f, 300.0f}) {
    zrn::Widget* const widget = manager.CreateWidget(
        &zrn::RichTextWidget::kTypeInfo, nullptr, {0, 0, width, 60},
        zrn::VISIBLE | zrn::EXACTPOS | zrn::EXACTSIZE | (width > 10 ? zrn::CENTER : 0u), 0xFFFFFFFF,
        0);
    auto* const rich = static_cast<zrn::RichTextWidget*>(widget);
    rich->SetRenderFont(font.Get());
    // Only a pointer is passed, so mark-up after the first zero byte of the input is not seen.
    rich->SetTextExact(text.c_str());
    // The height depends on the font and text set above, so the scroll to the middle has to come
    // after both.
    rich->SetContentOffset(rich->GetContentHeight() / 2, true);
    zrn::WidgetQuadBatch batch;
    zrn::WidgetDrawContext context(&renderInterface, &batch);
    rich->Draw(&context);
    widget->Destroy();
  }
  return 0;
}

}  // namespace rich_text_fuzz
