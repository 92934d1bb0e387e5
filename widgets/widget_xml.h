#pragma once
// What the readers of the toolkit's XML files (layouts, image sets, styles)
// share: the log channel of their messages and the cap on attribute texts.

#include <tinyxml.h>

#include <cstdint>
#include <cstring>

namespace zrn {

inline constexpr uint32_t kWidgetLogChannel = 64;
// Longer attribute texts are refused.
inline constexpr size_t kWidgetMaxAttributeText = 64u << 10;

// The attribute's text when present, not empty and within the cap; else null.
inline const char* NonEmptyAttribute(const TiXmlElement& element, const char* name) {
  const char* const value = element.Attribute(name);
  return value != nullptr && *value != '\0' && std::strlen(value) <= kWidgetMaxAttributeText
             ? value
             : nullptr;
}

}  // namespace zrn
