/*
 * Prepares mission texts for display: one function decides whether a text travels as a key or as
 * finished words, the other defuses numbered format arguments.
 */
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
  // A key of the global table stays a key, without its "@", to be resolved later; a key found
  // elsewhere is turned into its text here.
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

void MakeFormatSafe(RString& text) {
  std::string safe = text.CStr();
  // The bound leaves empty and one-character texts alone. "%1 ready" becomes "%s ready", and "%10"
  // becomes "%s0", as only the first digit is replaced.
  for (size_t i = 0; i + 1 < safe.size(); ++i) {
    if (safe[i] == '%' && safe[i + 1] >= '0' && safe[i + 1] <= '9') safe[i + 1] = 's';
  }
  // A text of its own: the one it came from may be shared.
  text = RString(safe.c_str());
}
