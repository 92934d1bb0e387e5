/*
 * Looks up configuration names in two constant tables after lowering their letters. The match is
 * on the whole name, so a list such as "walk|door" is not split but refused. Areas have a second
 * chance as a numbered jump, parsed by ParseJumpNumber, and names that fail pass through
 * ReportInvalid before the fallback is returned.
 */
#include "navmesh/navmesh_names.h"

#include <string>

#include "src/system/engine_log.h"

namespace zrn {
namespace {

struct NamedValue {
  const char* name;
  int32_t value;
};

// The bare "jump" has to be an entry here, since ParseJumpNumber demands a digit.
constexpr NamedValue kAreaNames[] = {
    {"terrain", 1},  {"building", 8}, {"dooropened", 12}, {"doorclosed", 13},
    {"jump", 48},    {"crawl", 15},   {"crouch", 16},     {"ladder", 14},
    {"water", 2},    {"waterdeep", 3}, {"watersea", 4},   {"waterdeepsea", 5},
};

// "jump" is jumpover and jumpdown together, 128 + 256 = 384. "all" sets the disabled bit as well,
// and bits that have no name here.
constexpr NamedValue kFlagNames[] = {
    {"none", 0},       {"walk", 1},        {"disabled", 2},  {"door", 4},
    {"inside", 8},     {"swim", 16},       {"swimsea", 32},  {"ladder", 64},
    {"jumpover", 128}, {"jumpdown", 256},  {"jump", 384},    {"climb", 512},
    {"crawl", 1024},   {"crouch", 2048},   {"all", 0xFFFF},
};

// Only A to Z change, independent of the locale. The length stays the same, so the callers can
// test the limit on the lowered copy.
std::string Lowered(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// The name as the error line shows it: up to the limit, marked when cut.
enum class InvalidName { kArea, kFlag };

void ReportInvalid(InvalidName kind, const std::string& lowered) {
  const int shown = static_cast<int>(lowered.size() > kNavmeshNameMaxLength
                                         ? kNavmeshNameMaxLength
                                         : lowered.size());
  std::string text(lowered.data(), static_cast<size_t>(shown));
  if (lowered.size() > kNavmeshNameMaxLength) text += "...";
  if (kind == InvalidName::kArea) {
    EngineLog(kLogWarning, 32, "Navmesh area type name '%s' is invalid", text.c_str());
  } else {
    EngineLog(kLogWarning, 32, "Navmesh flag name '%s' is invalid", text.c_str());
  }
}

// "jump" followed by a decimal number, as "jump%d" reads it: optional sign,
// then digits; trailing text is ignored.
bool ParseJumpNumber(const std::string& lowered, int32_t& number) {
  if (lowered.compare(0, 4, "jump") != 0) return false;
  size_t at = 4;
  while (at < lowered.size() && (lowered[at] == ' ' || lowered[at] == '\t')) ++at;
  bool negative = false;
  if (at < lowered.size() && (lowered[at] == '-' || lowered[at] == '+')) {
    negative = lowered[at] == '-';
    ++at;
  }
  if (at >= lowered.size() || lowered[at] < '0' || lowered[at] > '9') return false;
  int64_t value = 0;
  for (; at < lowered.size() && lowered[at] >= '0' && lowered[at] <= '9'; ++at) {
    // Growth stops once the value reaches a million, so it ends at 9999999 at most and fits 32
    // bits however many digits follow.
    if (value < 1000000) value = value * 10 + (lowered[at] - '0');
  }
  number = static_cast<int32_t>(negative ? -value : value);
  return true;
}

}  // namespace

int32_t NavmeshAreaFromName(std::string_view name) {
  const std::string lowered = Lowered(name);
  const bool tooLong = lowered.size() > kNavmeshNameMaxLength;
  if (!tooLong) {
    for (const NamedValue& entry : kAreaNames) {
      if (lowered == entry.name) return entry.value;
    }
  }
  if (lowered.find("jump") != std::string::npos) {
    int32_t number = 0;
    // "Jump 3x" gives 48 + 3 = 51 and "jump15" gives 63, the last area. "jump16", "jump-1" and
    // "jumpover" are reported and become 48.
    if (!tooLong && ParseJumpNumber(lowered, number) && number >= 0 &&
        kNavmeshJumpArea + number < kNavmeshAreaCount) {
      return kNavmeshJumpArea + number;
    }
    ReportInvalid(InvalidName::kArea, lowered);
    return kNavmeshJumpArea;
  }
  ReportInvalid(InvalidName::kArea, lowered);
  return 0;
}

uint16_t NavmeshFlagsFromName(std::string_view name) {
  const std::string lowered = Lowered(name);
  if (lowered.size() <= kNavmeshNameMaxLength) {
    for (const NamedValue& entry : kFlagNames) {
      if (lowered == entry.name) return static_cast<uint16_t>(entry.value);
    }
  }
  ReportInvalid(InvalidName::kFlag, lowered);
  return 0;
}

}  // namespace zrn
