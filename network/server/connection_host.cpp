#include "network/server/connection_host.h"

std::string FormatServerText(const std::string& format, const std::vector<std::string>& arguments) {
  std::string text;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%' || i + 1 == format.size()) {
      text.push_back(c);
      continue;
    }
    const char kind = format[i + 1];
    if (kind == '%') {
      text.push_back('%');
      ++i;
    } else if (kind == 's' || kind == 'd' || kind == 'i' || kind == 'u') {
      if (next < arguments.size()) text += arguments[next];
      ++next;
      ++i;
    } else {
      text.push_back(c);
    }
  }
  return text;
}
