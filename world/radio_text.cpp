#include "world/radio_text.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "banks/stringtable/stringtable_set.h"
#include "entities/entity.h"
#include "world/world.h"

namespace {
namespace radio_text {

const IRadioSenders kNoSenders;
std::atomic<const IRadioSenders*> installedSenders{nullptr};

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool SameName(std::string_view name, std::string_view macro) {
  if (name.size() != macro.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != macro[i]) return false;
  }
  return true;
}

std::string SideName(const RadioSenderFacts* sender) {
  static constexpr std::array<const char*, 4> kSides = {"STR_EAST", "STR_WEST", "STR_GUERRILA", "STR_CIVILIAN"};
  if (sender == nullptr || sender->side < 0 || sender->side >= static_cast<int32_t>(kSides.size())) return "?";
  return LocalizeStringByName(kSides[static_cast<size_t>(sender->side)]).CStr();
}

std::string MacroValue(std::string_view name, bool stringtable, const CustomChannel* channel,
                       const RadioSenderFacts* sender) {
  if (name.size() > kMaxRadioMacroName) return {};
  if (stringtable) {
    if (name.empty()) return {};
    // Clients write these names: a missing one writes no report line.
    return FindLocalizedText(std::string(name).c_str()).CStr();
  }
  if (SameName(name, "CHANNEL_LABEL")) return channel != nullptr ? channel->label.CStr() : "";
  if (SameName(name, "UNIT_SIDE")) return SideName(sender);
  if (sender == nullptr) return {};
  if (SameName(name, "UNIT_NAME")) return sender->personName;
  if (SameName(name, "UNIT_REF")) {
    char reference[32];
    std::snprintf(reference, sizeof reference, "Unit%" PRId64, sender->objectId);
    return reference;
  }
  if (SameName(name, "UNIT_VEH_NAME")) return sender->vehicleName;
  if (SameName(name, "UNIT_VEH_POSITION")) return sender->vehiclePosition;
  return {};
}

// Appends what fits of the piece; false once the text is full. A cut never
// splits a UTF-8 sequence.
bool AppendBounded(std::string& out, std::string_view piece) {
  const size_t room = kMaxExpandedRadioText - out.size();
  if (piece.size() <= room) {
    out.append(piece);
    return out.size() < kMaxExpandedRadioText;
  }
  size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80) --cut;
  out.append(piece.substr(0, cut));
  return false;
}

}  // namespace radio_text
}  // namespace

RadioSenderFacts IRadioSenders::Facts(const Entity& sender) const {
  RadioSenderFacts facts;
  facts.objectId = sender.GetObjectIdValue();
  return facts;
}

const IRadioSenders& TheRadioSenders() {
  const IRadioSenders* const senders = radio_text::installedSenders.load(std::memory_order_acquire);
  return senders != nullptr ? *senders : radio_text::kNoSenders;
}

const IRadioSenders* InstallRadioSenders(const IRadioSenders* senders) {
  return radio_text::installedSenders.exchange(senders, std::memory_order_acq_rel);
}

std::string ExpandRadioText(std::string_view text, const CustomChannel* channel, const RadioSenderFacts* sender) {
  using radio_text::AppendBounded;
  std::string out;
  out.reserve(std::min(text.size(), kMaxExpandedRadioText));
  size_t at = 0;
  while (at < text.size()) {
    const size_t percent = text.find('%', at);
    if (!AppendBounded(out, text.substr(at, percent == std::string_view::npos ? std::string_view::npos : percent - at)))
      return out;
    if (percent == std::string_view::npos) break;
    at = percent + 1;
    if (at < text.size() && text[at] == '%') {
      if (!AppendBounded(out, "%")) return out;
      ++at;
      continue;
    }
    const bool stringtable = at < text.size() && text[at] == '$';
    if (stringtable) ++at;
    const size_t nameStart = at;
    while (at < text.size() && radio_text::IsNameCharacter(text[at])) ++at;
    const std::string value =
        radio_text::MacroValue(text.substr(nameStart, at - nameStart), stringtable, channel, sender);
    if (!AppendBounded(out, value)) return out;
  }
  return out;
}

std::string ExpandRadioText(std::string_view text, const CustomChannel* channel, const Entity* sender) {
  if (sender == nullptr) return ExpandRadioText(text, channel, static_cast<const RadioSenderFacts*>(nullptr));
  const RadioSenderFacts facts = TheRadioSenders().Facts(*sender);
  return ExpandRadioText(text, channel, &facts);
}

std::string FormatCallSign(const CustomChannel& channel, const RadioSenderFacts* sender) {
  const std::string_view callSign = channel.callSign.CStr();
  return ExpandRadioText(callSign.empty() ? std::string_view("%UNIT_SIDE") : callSign, &channel, sender);
}
