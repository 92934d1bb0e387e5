#include "network/server/network_debug.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "core/diagnostics.h"
#include "network/server/format_line.h"
#include "core/strings/text_match.h"

namespace {

constexpr const char* kSwitchNames[] = {"TotalSent", "UserSent",  "Console",
                                        "UserInfo",  "UserQueue", "JIPQueue"};

// The text up to its first blank, and what follows that blank.
std::pair<std::string_view, std::string_view> SplitFirstWord(std::string_view text) {
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {text, {}};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

std::string_view TrimLeadingBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The whole text as a number; an empty text counts as 0.
bool ParseWholeNumber(std::string_view text, double& value) {
  if (text.empty()) {
    value = 0.0;
    return true;
  }
  const std::string copy(text);
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  return end != copy.c_str() && *end == '\0' && std::isfinite(value);
}

// Leading decimal digits; 0 without any. Saturates instead of overflowing.
int64_t LeadingInteger(std::string_view text) {
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<int64_t>(value * 10 + (c - '0'), int64_t{0x7FFFFFFF} * 8);
  }
  return value;
}

}  // namespace

int32_t FindNetworkDebugSwitch(std::string_view name) {
  for (size_t i = 0; i < std::size(kSwitchNames); ++i) {
    if (EqualsIgnoringAsciiCase(name, kSwitchNames[i])) return static_cast<int32_t>(i);
  }
  return -1;
}

bool NetworkDebugSwitches::IsOn(NetworkDebugSwitch which) const {
  return std::find(enabled_.begin(), enabled_.end(), static_cast<int32_t>(which)) != enabled_.end();
}

void NetworkDebugSwitches::ClearAll() {
  enabled_.clear();
  nextOutput_ = kNever;
}

bool NetworkDebugSwitches::TakeDue(uint32_t now, bool administratorPresent) {
  if (now < nextOutput_) return false;
  if (!administratorPresent || interval_ < 0.001f) {
    nextOutput_ = kNever;
  } else {
    nextOutput_ += static_cast<uint32_t>(std::lround(interval_ * 1000.0f));
  }
  return true;
}

void NetworkDebugSwitches::Command(std::string_view text, uint32_t now, const Session& session,
                                   const std::function<void(const std::string&)>& emit) {
  const auto [first, rest] = SplitFirstWord(text);
  if (EqualsIgnoringAsciiCase(first, "limitOut")) {
    const int64_t bits = LeadingInteger(SplitFirstWord(rest).first);
    const auto bytes = static_cast<int32_t>((bits + 7) / 8);
    if (session.limitOutgoing && session.limitOutgoing(bytes)) {
      emit(FormatLine("Outgoing bandwidth limited to %d B/s (%d bps) per client", bytes,
                  static_cast<int32_t>(std::min<int64_t>(int64_t{bytes} * 8, 0x7FFFFFFF))));
    }
    return;
  }
  if (EqualsIgnoringAsciiCase(first, "jipPerf")) {
    std::string statistics;
    if (session.initStatistics && session.initStatistics(statistics)) emit(statistics);
    return;
  }
  double number = 0.0;
  if (ParseWholeNumber(text, number)) {
    interval_ = static_cast<float>(std::clamp<double>(number, kMinInterval, kMaxInterval));
    emit(FormatLine("Debug: Interval %g", static_cast<double>(interval_)));
    return;
  }
  if (EqualsIgnoringAsciiCase(text, "off")) {
    ClearAll();
    emit("Debug: All off");
    return;
  }
  const int32_t which = FindNetworkDebugSwitch(first);
  if (which < 0) return;
  const auto at = std::find(enabled_.begin(), enabled_.end(), which);
  if (EqualsIgnoringAsciiCase(TrimLeadingBlanks(rest), "off")) {
    if (at != enabled_.end()) enabled_.erase(at);
    emit("Debug: " + std::string(first) + " off");
    return;
  }
  if (at == enabled_.end()) enabled_.push_back(which);
  emit("Debug: " + std::string(first));
  if (interval_ <= 0.0f) interval_ = kDefaultInterval;
  const uint32_t due = now + static_cast<uint32_t>(std::lround(interval_ * 1000.0f));
  nextOutput_ = std::min(nextOutput_, due);
}
