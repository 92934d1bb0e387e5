// Any bytes as the start of a mission file, scanned for each key the
// mission list reads: the value must come from the first 4096 bytes, hold
// no double quote, be at most 1023 characters long, and read the same from
// a stream as from memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "banks/streams/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "missions/quoted_value.h"

namespace quoted_value_fuzz {

void Check(const uint8_t* data, size_t size, const char* key) {
  const int length = static_cast<int>(std::strlen(key));
  QIStrStream in(data, static_cast<int32_t>(size));
  const std::string value = ReadQuotedValue(in, key, length);
  const auto* const text = reinterpret_cast<const char*>(data);
  if (value != ReadQuotedValueIn(text, size, key, length)) std::abort();
  if (value.size() > kMaxQuotedValueLength || value.find('"') != std::string::npos) std::abort();
  if (value.empty()) return;
  const size_t window = size < kQuotedValueWindow ? size : kQuotedValueWindow;
  if (std::string(text, window).find(value) == std::string::npos) std::abort();
}

}  // namespace quoted_value_fuzz

extern "C" int VORN_FUZZ_ENTRY(quoted_value_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  for (const char* key : {"briefingName", "briefingDescription", "b", "="}) {
    quoted_value_fuzz::Check(data, size, key);
  }
  return 0;
}
