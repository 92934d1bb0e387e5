#pragma once
// The texts the options show: string-table keys looked up for the current
// language, and localized formats filled with values. A format's
// conversions are replaced by the given texts in order and never reach a
// formatting call, so a table's text cannot drive one.

#include <initializer_list>
#include <string>
#include <string_view>

// The key's text for the current language; empty when no table has it.
std::string OptionText(const char* key);
// Each conversion of the format ("%d", "%s", "%.0f" ...) in turn replaced
// by the next text ("" once they run out); "%%" is a percent sign.
std::string FillConversions(std::string_view format, std::initializer_list<std::string> texts);
