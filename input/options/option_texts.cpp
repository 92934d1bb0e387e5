/*
 * Turns string-table keys into display text and fills localized formats by plain scanning, so the
 * table's text is only ever copied, never interpreted by a printf-style call.
 */
#include "input/options/option_texts.h"

#include <cctype>

#include "banks/stringtable/stringtable_set.h"

std::string OptionText(const char* key) {
  const RString text = FindLocalizedText(key);
  return text.CStr() != nullptr ? std::string(text.CStr()) : std::string();
}

std::string FillConversions(std::string_view format, std::initializer_list<std::string> texts) {
  std::string out;
  auto next = texts.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Flags, width and precision, then the conversion letter.
    size_t end = i + 1;
    while (end < format.size() && !std::isalpha(static_cast<unsigned char>(format[end]))) ++end;
    // No letter follows the percent sign, so the rest is kept as written and no text is used up.
    if (end >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    if (next != texts.end()) out += *next++;
    // Stops on the conversion letter, which the loop's increment then skips: "%.0f m" with "50"
    // gives "50 m".
    i = end;
  }
  return out;
}
