#pragma once
// Mission texts that may name a string-table key ("@KEY"): a key of the
// table "global" is kept as a key so that every client shows it in its own
// language; any other key is looked up here, once.

#include <string>

#include "banks/stringtable/localized_string.h"

inline constexpr const char* kGlobalStringTable = "global";

// A text beginning with "@" is looked up by the rest of it: found in
// "global", kind 1 with the key; otherwise kind 0 with the text found
// (empty when no table holds it) and a report line naming the mission
// directory and the text. Any other text stays as it is, kind 0.
LocalizedString LocalizeMissionText(const std::string& text, const std::string& missionDirectory);

// Makes a configured text usable as a printf format with text arguments:
// the first character after each "%", when it is a digit, becomes "s"
// ("%1 of %2" gives "%s of %s"; "%12" gives "%s2"; "100%" stays).
void MakeFormatSafe(RString& text);
