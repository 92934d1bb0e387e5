/*
 * Turns XML values into numbers through small helpers that pass null along, from node to element
 * to text to number, so a gap anywhere in the chain ends in the caller's fallback. The two root
 * loaders fill a document the caller owns, under one shared set of depth and size limits.
 */
#include "economy/xml_readers.h"

#include <tinyxml.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "banks/outside_xml.h"
#include "core/diagnostics.h"
#include "economy/mission_paths.h"

namespace {

constexpr outside_xml::Limits kLimits{outside_xml::kMaxDepth, kMaxEconomyXmlBytes};

bool HasValue(const char* text) {
  return text != nullptr && text[0] != '\0';
}

// Only a missing or empty text takes the fallback; "abc" gives 0. Reading in 64 bits first lets
// "3000000000" be held at 2147483647 instead of wrapping.
int32_t ToInt(const char* text, int32_t fallback) {
  if (!HasValue(text)) return fallback;
  const long long value = std::strtoll(text, nullptr, 10);
  constexpr long long kLowest = std::numeric_limits<int32_t>::min();
  constexpr long long kHighest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value < kLowest ? kLowest : value > kHighest ? kHighest : value);
}

float ToFloat(const char* text, float fallback) {
  if (!HasValue(text)) return fallback;
  return static_cast<float>(std::strtod(text, nullptr));
}

const TiXmlElement* AsElement(const TiXmlNode* node) {
  return node != nullptr ? node->ToElement() : nullptr;
}

const TiXmlElement* FirstChild(const TiXmlNode* node, const char* child) {
  return node != nullptr ? node->FirstChildElement(child) : nullptr;
}

const char* AttributeOf(const TiXmlElement* element, const char* name) {
  return element != nullptr ? element->Attribute(name) : nullptr;
}

// TinyXML's GetText answers only when the element's first child is text, so a value that follows a
// comment or a nested element counts as missing.
const char* TextOf(const TiXmlElement* element) {
  return element != nullptr ? element->GetText() : nullptr;
}

}  // namespace

int32_t ReadAttributeInt(const TiXmlNode* node, const char* name, int32_t fallback) {
  return ToInt(AttributeOf(AsElement(node), name), fallback);
}

float ReadAttributeFloat(const TiXmlNode* node, const char* name, float fallback) {
  return ToFloat(AttributeOf(AsElement(node), name), fallback);
}

int32_t ReadChildTextInt(const TiXmlNode* node, const char* child, int32_t fallback) {
  return ToInt(TextOf(FirstChild(node, child)), fallback);
}

float ReadChildTextFloat(const TiXmlNode* node, const char* child, float fallback) {
  return ToFloat(TextOf(FirstChild(node, child)), fallback);
}

int32_t ReadChildAttributeInt(const TiXmlNode* node, const char* child, const char* name,
                              int32_t fallback) {
  return ToInt(AttributeOf(FirstChild(node, child), name), fallback);
}

TiXmlElement* LoadXmlRoot(TiXmlDocument& document, std::string_view path) {
  std::string enginePath(path);
  // A mission path has to become a disk path before parsing; when that fails the answer is null
  // with no line logged.
  if (path.starts_with(kMissionsPrefix)) {
    const std::optional<std::string> disk = MissionDiskPath(path);
    if (!disk) return nullptr;
    enginePath = *disk;
  }
  if (const std::optional<outside_xml::Fault> fault =
          outside_xml::ParseFile(document, enginePath, kLimits)) {
    // A missing file stays silent, so a caller that needs the file has to report the null itself.
    if (!fault->missing) LstF("Can't read %s", outside_xml::Describe(path, *fault).c_str());
    return nullptr;
  }
  // The element belongs to the document: the caller must keep the document alive for as long as it
  // uses the root.
  return document.FirstChildElement();
}

TiXmlElement* ParseXmlRoot(TiXmlDocument& document, const std::string& text,
                           std::string_view fileName) {
  if (const std::optional<outside_xml::Fault> fault = outside_xml::Parse(document, text, kLimits)) {
    LstF("Can't read %s", outside_xml::Describe(fileName, *fault).c_str());
    return nullptr;
  }
  return document.FirstChildElement();
}
