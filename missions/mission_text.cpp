#include "missions/mission_text.h"

#include <strings.h>

#include "banks/stringtable/stringtable_set.h"
#include "core/diagnostics.h"

LocalizedString LocalizeMissionText(const std::string& text, const std::string& missionDirectory) {
  LocalizedString result;
  if (text.empty() || text[0] != '@') {
    result.text = RString(text.c_str());
    return result;
  }
  RString table;
  const RString found = LocalizeStringWithTable(text.c_str() + 1, table);
  if (!table.IsNull() && strcasecmp(table.CStr(), kGlobalStringTable) == 0) {
    result.text = RString(text.c_str() + 1);
    result.kind = LocalizedString::kStringtableKey;
    return result;
  }
  LstF("%s: string %s cannot be localized client-side - move to global stringtable",
       missionDirectory.c_str(), text.c_str());
  result.text = found.IsNull() ? RString("") : found;
  return result;
}
