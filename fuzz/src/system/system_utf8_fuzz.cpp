// Decodes arbitrary bytes as UTF-8 over an exact length, encodes the result
// back and checks that the round trip reproduces the decoded prefix.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/zrn/short_string.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/utf8.h"
#include "src/system/wide_string.h"

namespace system_utf8_fuzz {

extern "C" int VORN_FUZZ_ENTRY(system_utf8_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A heap copy without terminator: any read past the end is caught.
  std::vector<char> bytes(data, data + size);
  std::vector<char16_t> wide(size + 1);
  const uint32_t units =
      zrn::Utf8ToWideN(wide.data(), bytes.data(), bytes.size(), static_cast<uint32_t>(wide.size()));
  if (units > size || wide[units] != 0) std::abort();

  std::vector<char> encoded(size_t{units} * 3 + 1);
  const uint32_t written =
      zrn::WideToUtf8(encoded.data(), wide.data(), static_cast<uint32_t>(encoded.size()));
  // Every decoded unit came from a valid sequence, so encoding gives back the
  // input's decoded prefix byte for byte.
  if (written > size || std::memcmp(encoded.data(), bytes.data(), written) != 0) std::abort();

  // The terminated forms agree with the counted one up to the first zero byte.
  std::vector<char> terminated(bytes);
  terminated.push_back(0);
  zrn::WideString string;
  const uint32_t stringUnits = zrn::Utf8ToWideString(string, terminated.data());
  if (stringUnits > units) std::abort();
  zrn::ShortString back;
  zrn::AppendWideAsUtf8(back, string.Units());
  if (back.Length() > size || std::memcmp(back.Chars(), bytes.data(), back.Length()) != 0)
    std::abort();
  return 0;
}

}  // namespace system_utf8_fuzz
