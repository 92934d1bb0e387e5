// Arbitrary texts, arguments and a string table through Localize: the input
// is split at zero bytes into the text, up to nine arguments and key/text
// pairs of the table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"
#include "src/system/string_table.h"
#include "widgets/widget_localize.h"

namespace localize_fuzz {

namespace {

void Quiet(uint32_t, uint32_t, const char*) {}

std::u16string Widen(std::string_view text) {
  return std::u16string(text.begin(), text.end());
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(localize_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::SetEngineLogSink(&Quiet);
  std::vector<std::string_view> parts;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at <= input.size();) {
    const size_t end = std::min(input.find('\0', at), input.size());
    parts.push_back(input.substr(at, end - at));
    at = end + 1;
  }
  // The first byte of the input says how many parts are arguments.
  const size_t argumentCount =
      parts.size() > 1 && !parts[0].empty() ? static_cast<unsigned char>(parts[0][0]) % 10 : 0;
  const std::string_view text = parts.size() > 1 ? parts[1] : parts[0];
  std::vector<std::string_view> arguments;
  size_t next = 2;
  for (; next < parts.size() && arguments.size() < argumentCount; ++next) {
    arguments.push_back(parts[next]);
  }
  zrn::StringTable* const table = zrn::CreateStringTable(false);
  const int32_t node = table->AddNode("root", -1);
  for (; next + 1 < parts.size(); next += 2) {
    table->AddNodeRow(node, parts[next], Widen(parts[next + 1]), u"");
  }
  const std::u16string out = zrn::Localize(text, arguments, table);
  if (out.size() > zrn::kLocalizeMaxUnits) __builtin_trap();
  table->Release();
  return 0;
}

}  // namespace localize_fuzz
