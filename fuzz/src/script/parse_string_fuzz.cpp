// Arbitrary text through the two script tokenizers: "ParseString" into an
// array of 0 to 64 elements, and "ParseStringEx" called until it answers 0.
// ParseString never stores more than the room; every ParseStringEx token
// shortens the text, so the loop always ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/script/natives/string_tokenizers.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace parse_string_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

zrn::ScriptContext& Context() {
  static zrn::ScriptContext* context = [] {
    SetLogsSilenced(true);
    return new zrn::ScriptContext(zrn::CreateStaticBuffer(1 << 20, false));
  }();
  return *context;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(parse_string_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  zrn::ScriptContext& context = Context();
  const uint32_t room = data[0] % 65;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<const char*> tokens(room, context.EmptyString());
  const int32_t stored = zrn::core_natives::ParseString(context, text.c_str(), tokens.data(), room);
  Check(stored >= 0 && static_cast<uint32_t>(stored) <= room);
  for (const char* token : tokens) {
    Check(token != nullptr);
    Check(std::strlen(token) <= text.size() + 2);
    context.FreeString(token);
  }

  const char* input = context.EmptyString();
  const char* token = context.EmptyString();
  context.AssignString(text.c_str(), &input, true);
  size_t left = std::strlen(input);
  while (zrn::core_natives::ParseStringEx(context, &input, &token) != 0) {
    const size_t now = std::strlen(input);
    Check(now < left);
    left = now;
  }
  context.FreeString(input);
  context.FreeString(token);
  return 0;
}

}  // namespace parse_string_fuzz
