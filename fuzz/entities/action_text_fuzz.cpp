// Arbitrary configured action texts, converted to string formats and filled
// with up to four parameters cut from the input at zero bytes: a converted
// text keeps no digit after a percent sign, and a filled text is the error
// text, the too-many marker or shorter than the menu's buffer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "entities/action_text.h"
#include "entities/ui_action_type_infos.h"
#include "fuzz/support/fuzz_entry.h"

namespace action_text_fuzz {
namespace {

std::vector<std::string> SplitAtZeros(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size && parts.size() <= 5; ++i) {
    if (data[i] == 0) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  return parts;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(action_text_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = SplitAtZeros(data, size);
  const RString converted = ConvertActionTextForFormat(parts[0].c_str());
  const char* const text = converted.CStr();
  for (const char* at = std::strchr(text, '%'); at != nullptr; at = std::strchr(at + 1, '%')) {
    if (at[1] >= '0' && at[1] <= '9') std::abort();
  }
  std::vector<RString> params;
  for (size_t i = 1; i < parts.size(); ++i) params.emplace_back(parts[i].c_str());
  const RString filled = FormatActionText(text, params);
  const bool marker = std::strcmp(filled.CStr(), kActionTextError) == 0 ||
                      std::strcmp(filled.CStr(), kActionTextTooManyParams) == 0;
  if (!marker && filled.GetLength() >= kActionTextBuffer) std::abort();
  if (params.size() > 3 && std::strcmp(filled.CStr(), kActionTextTooManyParams) != 0) std::abort();
  return 0;
}

}  // namespace action_text_fuzz
