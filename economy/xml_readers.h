#pragma once
// The economy's readers of values in its XML files, over TinyXML's document
// model. Each answers its default for a missing node, attribute or child
// and for an empty value; numbers are read as the C library reads them
// (leading blanks skipped, digits up to the first other character, "12abc"
// is 12), integers kept within 32 bits.

#include <cstdint>
#include <string>
#include <string_view>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

int32_t ReadAttributeInt(const TiXmlNode* node, const char* name, int32_t fallback);
float ReadAttributeFloat(const TiXmlNode* node, const char* name, float fallback);
// The text of the first child element of that name.
int32_t ReadChildTextInt(const TiXmlNode* node, const char* child, int32_t fallback);
float ReadChildTextFloat(const TiXmlNode* node, const char* child, float fallback);
// An attribute of the first child element of that name.
int32_t ReadChildAttributeInt(const TiXmlNode* node, const char* child, const char* name,
                              int32_t fallback);

// The longest XML file read.
inline constexpr uint64_t kMaxEconomyXmlBytes = 64ull << 20;

// Loads the document from the file at the engine path (a mission file's
// "MPMissions\" path included) and answers its first child element; null
// when the file cannot be read, is refused (too long, too deep, not UTF-8)
// or does not parse, the last two with a line naming the file, the line and
// the reason.
TiXmlElement* LoadXmlRoot(TiXmlDocument& document, std::string_view path);
// The same for a file's text, the line naming it by fileName.
TiXmlElement* ParseXmlRoot(TiXmlDocument& document, const std::string& text,
                           std::string_view fileName = "XML text");
