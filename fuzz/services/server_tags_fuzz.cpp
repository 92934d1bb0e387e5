// Arbitrary tag texts and rule answers of listed servers into the server
// browser: the input is the tag text, then after the first zero byte a rule
// name, and after the next one its value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_entry.h"
#include "services/browser/server_browser.h"
#include "services/browser/server_tags.h"
#include "services/browser/session_filter.h"

namespace server_tags_fuzz {

std::string_view NextPart(std::string_view& rest) {
  const size_t zero = rest.find('\0');
  const std::string_view part = rest.substr(0, zero);
  rest = zero == std::string_view::npos ? std::string_view{} : rest.substr(zero + 1);
  return part;
}

extern "C" int VORN_FUZZ_ENTRY(server_tags_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view tags = NextPart(rest);
  const ServerTagValues values = ParseServerTagText(tags);
  if (values.shard.size() > kBrowserTagTextLimit || values.serverTime.size() > kBrowserTagTextLimit ||
      !(values.timeAcceleration >= 0.0f && values.timeAcceleration <= kBrowserMaxTimeAcceleration)) {
    __builtin_trap();
  }
  const std::string_view rule = NextPart(rest);
  const std::string_view value = NextPart(rest);
  PlatformServerBrowser browser;
  SessionEntry entry;
  browser.RulesResponded(rule, value);
  browser.SelectEntry(&entry);
  browser.RulesResponded(rule, value);
  SessionFilter filter;
  filter.Load({{std::string(rule), std::string(value)}});
  return 0;
}

}  // namespace server_tags_fuzz
