/*
 * Translates action type numbers to names and back, using the table kUIActionTypeNames. Names are
 * handed out as plain C strings or as shared RString objects built once from the same table, while
 * the reverse lookup scans it in number order and returns the first match.
 */
#include "entities/ui_action_types.h"

#include <array>

#include "core/strings/c_string.h"

namespace {

// Filled once on first use and never changed, so that every caller shares
// one string per name.
const std::array<RString, kUIActionTypeCount>& SharedNames() {
  static const std::array<RString, kUIActionTypeCount> names = [] {
    std::array<RString, kUIActionTypeCount> filled;
    for (int32_t type = 0; type < kUIActionTypeCount; ++type)
      filled[type] = RString(kUIActionTypeNames[type]);
    return filled;
  }();
  return names;
}

}  // namespace

const char* UIActionTypeName(int32_t type) {
  return type >= 0 && type < kUIActionTypeCount ? kUIActionTypeNames[type] : nullptr;
}

const RString& FindUIActionTypeName(int32_t type) {
  // Static because a reference to it is returned and must outlive the call.
  static const RString empty;
  return type >= 0 && type < kUIActionTypeCount ? SharedNames()[type] : empty;
}

int32_t UIActionTypeByName(const char* name) {
  if (name == nullptr) return -1;
  for (int32_t type = 0; type < kUIActionTypeCount; ++type) {
    if (StrICmp(kUIActionTypeNames[type], name) == 0) return type;
  }
  return -1;
}
