/*
 * Walks the markup from one "<" to the next and counts open elements, giving up as soon as the
 * count passes the limit.
 */
#include "src/system/xml_nesting.h"

namespace zrn {

bool XmlNestsWithin(std::string_view text, uint32_t limit) {
  uint32_t depth = 0;
  size_t i = 0;
  // A missing end mark moves i to the end of the text, which ends the walk.
  const auto skipPast = [&](std::string_view end) {
    const size_t found = text.find(end, i);
    i = found == std::string_view::npos ? text.size() : found + end.size();
  };
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      skipPast("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      skipPast("]]>");
    } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
      skipPast(">");
    } else if (rest.starts_with("</")) {
      if (depth > 0) --depth;
      skipPast(">");
    } else {
      char quote = 0;
      size_t end = i + 1;
      // A ">" inside quotes does not close the tag, as in a="x>y".
      for (; end < text.size(); ++end) {
        const char c = text[end];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      // A self-closing tag adds no level; with limit 2, "<a><b><c>" fails at the third.
      if (end >= text.size() || text[end - 1] != '/') {
        if (++depth > limit) return false;
      }
      i = end + 1;
    }
    if (i >= text.size()) break;
  }
  return true;
}

}  // namespace zrn
