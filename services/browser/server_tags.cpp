/*
 * Cuts a server's tag text into tokens and walks them with one index that moves on only when a
 * step matches. A token no step takes holds the index in place, so the steps after it test that
 * same token and it ends up as the server time. RuleNumber also serves the saved filter settings.
 */
#include "services/browser/server_tags.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The pieces are views into the caller's text, which must outlive them. Empty pieces are kept:
// "a,,b" gives three and an empty text gives one. The loop runs while start equals the size, so a
// trailing comma still yields its empty last token.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    tokens.push_back(text.substr(start, end - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return tokens;
}

float AccelerationNumber(std::string_view text) {
  // strtod needs a terminated text; tokens are at most the tag limit long.
  const std::string terminated(text);
  const double value = std::strtod(terminated.c_str(), nullptr);
  // NaN compares false with both bounds and would pass through the clamp, so it is turned into 0
  // first. Text without a number also gives 0, and "inf" gives the maximum.
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(
      std::clamp(value, 0.0, static_cast<double>(kBrowserMaxTimeAcceleration)));
}

}  // namespace

int32_t RuleNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t value = 0;
  // One past the largest int32, so that "-2147483648" keeps its full magnitude before the sign is
  // applied. Capping after every digit also stops a long run of digits from overflowing the 64-bit
  // value.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    value = std::min(value * 10 + (text[at] - '0'), kLimit);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

ServerTagValues ParseServerTagText(std::string_view text) {
  ServerTagValues values;
  const std::vector<std::string_view> tokens =
      SplitAtCommas(text.substr(0, std::min(text.size(), kBrowserTagTextLimit)));
  size_t next = 0;
  const auto takeExactly = [&](std::string_view name, bool& flag) {
    if (next < tokens.size() && EqualsIgnoringCase(tokens[next], name)) {
      flag = true;
      ++next;
    }
  };
  // Prefixes match case-sensitively, unlike the whole-word flags. The returned pointer stays valid
  // because tokens does not change after the split.
  const auto takePrefixed = [&](std::string_view prefix) -> const std::string_view* {
    if (next < tokens.size() && tokens[next].starts_with(prefix)) return &tokens[next++];
    return nullptr;
  };
  takeExactly("no3rd", values.thirdPersonDisabled);
  takeExactly("external", values.external);
  takeExactly("privHive", values.privateHive);
  if (const std::string_view* token = takePrefixed("shard")) values.shard = token->substr(5);
  if (const std::string_view* token = takePrefixed("lqs")) {
    values.loginQueueLength = RuleNumber(token->substr(3));
  }
  if (const std::string_view* token = takePrefixed("etm")) {
    values.timeAcceleration = AccelerationNumber(token->substr(3));
  }
  // "no3rd,lqs3,12:30" sets the flag, a queue of 3 and the time "12:30". In "external,no3rd" the
  // no3rd step has already passed, so "no3rd" becomes the time. Further tokens are ignored.
  if (next < tokens.size()) values.serverTime = tokens[next];
  return values;
}
