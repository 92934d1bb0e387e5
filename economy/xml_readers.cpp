#include "economy/xml_readers.h"

#include <tinyxml.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "economy/mission_paths.h"
#include "platform/file.h"
#include "src/system/utf8.h"
#include "src/system/xml_nesting.h"

namespace {

// Deeper than any economy file nests.
constexpr uint32_t kMaxXmlDepth = 256;

bool HasValue(const char* text) {
  return text != nullptr && text[0] != '\0';
}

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

const char* TextOf(const TiXmlElement* element) {
  return element != nullptr ? element->GetText() : nullptr;
}

// The file's bytes, through the file layer; none when it cannot be read or
// is longer than the cap.
bool ReadFileText(std::string_view path, std::string& text) {
  std::string enginePath(path);
  if (path.starts_with(kMissionsPrefix)) {
    const std::optional<std::string> disk = MissionDiskPath(path);
    if (!disk) return false;
    enginePath = *disk;
  }
  const platform::ReadOnlyFile file = platform::ReadOnlyFile::Open(enginePath);
  if (!file.IsOpen() || file.Size() > kMaxEconomyXmlBytes) return false;
  text.resize(static_cast<size_t>(file.Size()));
  return file.ReadAt(text.data(), 0, text.size()) == text.size();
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
  std::string text;
  if (!ReadFileText(path, text)) return nullptr;
  return ParseXmlRoot(document, text);
}

TiXmlElement* ParseXmlRoot(TiXmlDocument& document, const std::string& text) {
  // The reader walks a multi-byte character by the length its first byte
  // announces and descends once per level: neither may run away.
  if (text.size() > kMaxEconomyXmlBytes || !zrn::IsWholeUtf8(text) ||
      text.find('\0') != std::string::npos || !zrn::XmlNestsWithin(text, kMaxXmlDepth)) {
    return nullptr;
  }
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) return nullptr;
  return document.FirstChildElement();
}
