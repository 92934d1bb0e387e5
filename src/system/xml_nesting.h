#pragma once
// TinyXML descends one call per element level, so text from outside is
// checked for its nesting before it is parsed.

#include <cstdint>
#include <string_view>

namespace zrn {

// Whether no element of the text lies deeper than the limit. Comments,
// character data, declarations and quoted attribute values are stepped over.
bool XmlNestsWithin(std::string_view text, uint32_t limit);

}  // namespace zrn
