// Arbitrary bytes as a ".fxy" glyph file through FontWithSize's reader, then
// the width of a fixed text in a family of that one size on the server's
// screen. Nothing may crash, leak or read outside the file; a size that
// loaded has at most 512 pages and a finite, non-negative text width.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/diagnostics.h"
#include "engine/engine.h"
#include "engine/fonts/font.h"
#include "engine/null_engine/engine_dummy.h"
#include "fuzz/support/fuzz_entry.h"

namespace fxy_font_fuzz {

EngineDummy& TheEngine() {
  static EngineDummy engine;
  return engine;
}

}  // namespace fxy_font_fuzz

extern "C" int VORN_FUZZ_ENTRY(fxy_font_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  EngineDummy& engine = fxy_font_fuzz::TheEngine();
  const Ref<FontWithSize> loaded(new FontWithSize);
  loaded->LoadData("fuzz/font", data, size, engine.TextBank());
  Font font;
  if (loaded->MaxHeight() > 0) font.AddSize(loaded);
  for (const float textSize : {0.021f, 0.1f, 0.5f}) {
    TextAttributes attributes;
    attributes.size = textSize;
    attributes.font = &font;
    const float width =
        engine.GetTextWidth(attributes, "The quick brown fox, 0123 \xC3\xA9\xE2\x82\xAC!");
    if (!std::isfinite(width) || width < 0.0f) std::abort();
    engine.DrawText({1.0f, 2.0f}, attributes, "Ao ~");
  }
  return 0;
}
