/*
 * Replaces percent macros in one pass from left to right, copying plain runs and macro values into
 * a length-bounded buffer. Inserted values are not scanned again, so a percent sign inside a label
 * or name stays as it is. The entity overload reads the sender's facts from the installed provider
 * and hands them to the facts overload, which call signs use directly. The provider is one atomic
 * pointer shared by the whole program; it is not owned here and must outlive its use.
 */
#include "world/radio_text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <utility>

#include "banks/stringtable/stringtable_set.h"
#include "entities/entity.h"
#include "world/world.h"

namespace {
namespace radio_text {

const IRadioSenders kNoSenders;
std::atomic<const IRadioSenders*> installedSenders{nullptr};

// Plain ASCII ranges, independent of the locale: a byte of a multi-byte UTF-8 character ends a
// macro name.
bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The macro is written in capitals; the name may be in any case.
bool SameName(std::string_view name, std::string_view macro) {
  if (name.size() != macro.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != macro[i]) return false;
  }
  return true;
}

// The expanded text, cut at kMaxExpandedRadioText bytes without splitting
// a UTF-8 sequence; once full it takes nothing more.
class BoundedText {
 public:
  explicit BoundedText(size_t expected) { text_.reserve(std::min(expected, kMaxExpandedRadioText)); }

  bool Full() const { return full_; }
  void Append(std::string_view piece) {
    if (full_) return;
    const size_t room = kMaxExpandedRadioText - text_.size();
    if (piece.size() <= room) {
      text_.append(piece);
      full_ = text_.size() == kMaxExpandedRadioText;
      return;
    }
    // piece[cut] is the first byte left out and exists because the piece is longer than the room.
    // While it is a continuation byte the cut moves back to the character's lead byte: with room 2
    // and "a" before a three-byte character, only "a" is kept.
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80) --cut;
    text_.append(piece.substr(0, cut));
    // Set even when the cut left a few bytes free, so that a later, shorter piece cannot slip in
    // behind the gap.
    full_ = true;
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  bool full_ = false;
};

void AppendSide(BoundedText& out, const RadioSenderFacts* sender) {
  static constexpr std::array<const char*, 4> kSides = {"STR_EAST", "STR_WEST", "STR_GUERRILA", "STR_CIVILIAN"};
  if (sender == nullptr || sender->side < 0 || sender->side >= static_cast<int32_t>(kSides.size())) {
    out.Append("?");
    return;
  }
  out.Append(LocalizeStringByName(kSides[static_cast<size_t>(sender->side)]).CStr());
}

void AppendMacro(BoundedText& out, std::string_view name, bool stringtable, const CustomChannel* channel,
                 const RadioSenderFacts* sender) {
  // A lone percent sign has an empty name and vanishes: "100% sure" becomes "100 sure".
  if (name.empty() || name.size() > kMaxRadioMacroName) return;
  if (stringtable) {
    // Clients write these names: a missing one writes no report line.
    out.Append(FindLocalizedText(std::string(name).c_str()).CStr());
    return;
  }
  if (SameName(name, "CHANNEL_LABEL")) {
    if (channel != nullptr) out.Append(channel->label.CStr());
  } else if (SameName(name, "UNIT_SIDE")) {
    // Tested before the null check below, because a missing sender still writes "?" here while the
    // other unit macros write nothing.
    AppendSide(out, sender);
  } else if (sender == nullptr) {
    return;
  } else if (SameName(name, "UNIT_NAME")) {
    out.Append(sender->personName);
  } else if (SameName(name, "UNIT_REF")) {
    // Four bytes hold "Unit" and 20 remain, enough for a minus sign and the 19 digits of the
    // longest 64-bit number. Id 42 gives "Unit42"; to_chars writes no terminator, so the length
    // comes from its end pointer.
    char reference[24] = "Unit";
    const auto end = std::to_chars(reference + 4, reference + sizeof reference, sender->objectId).ptr;
    out.Append(std::string_view(reference, static_cast<size_t>(end - reference)));
  } else if (SameName(name, "UNIT_VEH_NAME")) {
    out.Append(sender->vehicleName);
  } else if (SameName(name, "UNIT_VEH_POSITION")) {
    out.Append(sender->vehiclePosition);
  }
}

}  // namespace radio_text
}  // namespace

RadioSenderFacts IRadioSenders::Facts(const Entity& sender) const {
  RadioSenderFacts facts;
  facts.objectId = sender.GetObjectIdValue();
  return facts;
}

const IRadioSenders& TheRadioSenders() {
  // Acquire pairs with the release in the exchange below: a thread that sees the new pointer also
  // sees the object as it was built before installing.
  const IRadioSenders* const senders = radio_text::installedSenders.load(std::memory_order_acquire);
  return senders != nullptr ? *senders : radio_text::kNoSenders;
}

const IRadioSenders* InstallRadioSenders(const IRadioSenders* senders) {
  return radio_text::installedSenders.exchange(senders, std::memory_order_acq_rel);
}

std::string ExpandRadioText(std::string_view text, const CustomChannel* channel, const RadioSenderFacts* sender) {
  // Room for the usual short values beside the text.
  radio_text::BoundedText out(text.size() + 64);
  size_t at = 0;
  while (at < text.size() && !out.Full()) {
    const size_t percent = text.find('%', at);
    if (percent == std::string_view::npos) {
      out.Append(text.substr(at));
      break;
    }
    out.Append(text.substr(at, percent - at));
    at = percent + 1;
    if (at < text.size() && text[at] == '%') {
      out.Append("%");
      ++at;
      continue;
    }
    const bool stringtable = at < text.size() && text[at] == '$';
    if (stringtable) ++at;
    // The longest run of name characters is taken, so "%UNIT_SIDEs" asks for the unknown
    // UNIT_SIDES and expands to nothing, while "%UNIT_SIDE-1" works.
    const size_t nameStart = at;
    while (at < text.size() && radio_text::IsNameCharacter(text[at])) ++at;
    radio_text::AppendMacro(out, text.substr(nameStart, at - nameStart), stringtable, channel, sender);
  }
  return out.Take();
}

std::string ExpandRadioText(std::string_view text, const CustomChannel* channel, const Entity* sender) {
  // The cast picks the facts overload; a bare nullptr would fit both pointer types.
  if (sender == nullptr) return ExpandRadioText(text, channel, static_cast<const RadioSenderFacts*>(nullptr));
  const RadioSenderFacts facts = TheRadioSenders().Facts(*sender);
  return ExpandRadioText(text, channel, &facts);
}

std::string FormatCallSign(const CustomChannel& channel, const RadioSenderFacts* sender) {
  const std::string_view callSign = channel.callSign.CStr();
  return ExpandRadioText(callSign.empty() ? std::string_view("%UNIT_SIDE") : callSign, &channel, sender);
}
