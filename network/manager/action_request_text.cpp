/*
 * Converts an action request to one line of text and back, and tells which action types count as
 * entity requests. The form is '@', then type, creator and id, each followed by ':', then the
 * parameters as hex pairs. Type 19 on target 2, 7 with the bytes 10 and 255 becomes
 * "@19:2:7:0aff". Reading is strict and yields either a complete action or nothing.
 */
#include "network/manager/action_request_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace action_request_text {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The next field up to ':' (or the end), removed from the text.
std::string_view NextField(std::string_view& text, bool last) {
  const size_t end = last ? text.size() : text.find(':');
  if (end == std::string_view::npos) {
    const std::string_view field = text;
    text = {};
    return field;
  }
  const std::string_view field = text.substr(0, end);
  // Drops the ':' along with the field, so "19:2" gives "19" and leaves "2". The last field has no
  // separator to skip.
  text.remove_prefix(last ? end : end + 1);
  return field;
}

template <typename Number>
bool ReadNumber(std::string_view field, Number& out) {
  if (field.empty()) return false;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), out);
  // The whole field must be used up: "12x" stops early and fails, as does a number too large for
  // the type. std::from_chars skips no leading spaces.
  return error == std::errc() && end == field.data() + field.size();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace
}  // namespace action_request_text

// A closed list: a number not named here gives false, so a new type has to be added explicitly.
// Reading a text does not consult this list.
bool IsEntityRequestActionType(int32_t type) {
  switch (type) {
    case 19:   // TakeFlag
    case 20:   // ReturnFlag
    case 9:    // LightOn
    case 10:   // LightOff
    case 59:   // User
    case 60:   // UserType
    case 103:  // TakeItemToHands
    case 104:  // TakeItemToCargo
    case 105:  // TakeItemAsOwned
    case 32:   // HideBody
    case 108:  // PutMagazine
    case 113:  // EmptyMagazine
    case 114:  // ChamberByMagazine
    case 115:  // MoveToMagazine
    case 116:  // SplitMagazine
    case 45:   // LadderUp
    case 46:   // LadderDown
    case 47:   // LadderOnDown
    case 48:   // LadderOnUp
    case 49:   // LadderOff
    case 50:   // FireInflame
    case 51:   // FirePutDown
    case 61:   // OpenHouseDoor
    case 62:   // OpenHouseDoorLocked
    case 63:   // CloseHouseDoor
    case 64:   // LockHouseDoor
    case 65:   // UnlockHouseDoor
    case 87:   // RadioOn
    case 88:   // RadioOff
    case 89:   // RadioVolumeUp
    case 90:   // RadioVolumeDown
    case 91:   // RadioNextChannel
    case 92:   // RadioPrevChannel
    case 93:   // TransmitterOn
    case 94:   // TransmitterOff
    case 95:   // TransmitterNextChannel
    case 96:   // TransmitterPrevChannel
      return true;
    default:
      return false;
  }
}

std::string WriteActionRequestText(const InputAction& action) {
  std::string text = "@" + std::to_string(action.type) + ":" + std::to_string(action.target.creator) + ":" +
                     std::to_string(action.target.id) + ":";
  // Two digits per byte, high half first and zeros kept, so the reader can split the text into
  // pairs. No parameters leave the text ending in ':'.
  for (const uint8_t byte : action.params) {
    text.push_back(action_request_text::kHexDigits[byte >> 4]);
    text.push_back(action_request_text::kHexDigits[byte & 15]);
  }
  return text;
}

bool IsActionRequestText(std::string_view text) { return !text.empty() && text.front() == '@'; }

std::optional<InputAction> ReadActionRequestText(std::string_view text) {
  namespace art = action_request_text;
  if (!IsActionRequestText(text) || text.size() > kMaxActionRequestText) return std::nullopt;
  // Exactly three separators mean that each of the three numbers ends at a ':' and that none is
  // left over in the hex part.
  if (std::count(text.begin(), text.end(), ':') != 3) return std::nullopt;
  text.remove_prefix(1);
  InputAction action;
  if (!art::ReadNumber(art::NextField(text, false), action.type)) return std::nullopt;
  if (!art::ReadNumber(art::NextField(text, false), action.target.creator)) return std::nullopt;
  if (!art::ReadNumber(art::NextField(text, false), action.target.id)) return std::nullopt;
  const std::string_view hex = art::NextField(text, true);
  // An odd digit would leave a byte half filled. An empty part passes and gives no parameters.
  if (hex.size() % 2 != 0) return std::nullopt;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = art::HexValue(hex[i]);
    const int low = art::HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Joins the two halves: 'a' and 'f' give 10 << 4 | 15, which is 175. Upper-case digits are
    // accepted too, though the writer uses lower case.
    action.params.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return action;
}
