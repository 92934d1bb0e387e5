// Reads arbitrary bytes with the animation text reader: lines until the
// end, skipping a block at each '$' line whose first byte of the name is
// odd, and parsing every '#' line as a variable declaration (written back
// when it parses).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "animation/anim_core.h"
#include "animation/anim_text_reader.h"
#include "animation/anim_text_writer.h"
#include "animation/anim_var_decl.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"

namespace anim_text_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

zrn::AnimCore& Core() {
  static zrn::AnimCore core(nullptr, 0);
  return core;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(anim_text_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const zrn::EngineLogSink previous = zrn::SetEngineLogSink(&DropLine);
  (void)previous;
  zrn::AnimTextReader reader;
  if (!reader.Open(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  std::vector<const char*> list;
  for (int lines = 0; lines < 100000; ++lines) {
    const int32_t type = reader.ReadLine(list);
    if (type == zrn::kAnimTokenEnd && reader.AtEnd()) break;
    if (type == zrn::kAnimTokenBlock && !list.empty() && (list[0][0] & 1) != 0) reader.SkipBlock();
    if (type == zrn::kAnimTokenKey) {
      zrn::AnimVarDecl declaration;
      if (declaration.Parse(list, Core())) {
        std::string text;
        zrn::AnimTextWriter writer(text);
        writer.KeyLine(list[0]);
        declaration.Write(writer, Core());
      }
    }
    float values[4];
    reader.ReadFloats(4, values);
    int32_t number = 0;
    reader.ReadInt(number);
  }
  return 0;
}

}  // namespace anim_text_fuzz
