// Call signs and channel labels reach the radio text's expansion from
// scripts and from clients' radio messages: arbitrary bytes split into a
// label, a call sign, a sender's name and a text, expanded and formatted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_entry.h"
#include "world/radio_text.h"
#include "world/world.h"

namespace radio_text_fuzz {

namespace {

// The next piece up to a zero byte (or the end).
std::string_view Take(std::string_view& rest) {
  const size_t end = rest.find('\0');
  const std::string_view piece = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return piece;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(radio_text_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  CustomChannel channel;
  const std::string label(Take(rest));
  const std::string callSign(Take(rest));
  channel.label = RString(label.c_str());
  channel.callSign = RString(callSign.c_str());
  RadioSenderFacts sender;
  sender.personName = std::string(Take(rest));
  sender.vehicleName = std::string(Take(rest));
  sender.side = size > 0 ? static_cast<int32_t>(data[0] % 6) - 1 : 0;
  sender.objectId = static_cast<int64_t>(size) * -7919;
  const std::string text(rest);
  const std::string expanded = ExpandRadioText(text, &channel, &sender);
  if (expanded.size() > kMaxExpandedRadioText) __builtin_trap();
  const std::string formatted = FormatCallSign(channel, &sender);
  if (formatted.size() > kMaxExpandedRadioText) __builtin_trap();
  (void)ExpandRadioText(text, nullptr, static_cast<const RadioSenderFacts*>(nullptr));
  return 0;
}

}  // namespace radio_text_fuzz
