// Feeds arbitrary bytes as an economy XML file: the document is parsed as a
// mission file would be, and every value reader walks what parsed.

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "economy/xml_readers.h"
#include "fuzz/support/fuzz_entry.h"

namespace xml_readers_fuzz {

// Reads every value of the element and its children, as the economy's
// readers of types, events and spawn points do, to a bounded depth.
void ReadValues(const TiXmlElement* element, int depth) {
  for (; element != nullptr; element = element->NextSiblingElement()) {
    (void)ReadAttributeInt(element, "nominal", 0);
    (void)ReadAttributeFloat(element, "x", 0.0f);
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
      (void)ReadAttributeInt(element, a->Name(), -1);
      (void)ReadAttributeFloat(element, a->Name(), -1.0f);
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      (void)ReadChildTextInt(element, child->Value(), -1);
      (void)ReadChildTextFloat(element, child->Value(), -1.0f);
      const TiXmlAttribute* first = child->FirstAttribute();
      if (first != nullptr) (void)ReadChildAttributeInt(element, child->Value(), first->Name(), -1);
    }
    if (depth < 8) ReadValues(element->FirstChildElement(), depth + 1);
  }
}

extern "C" int VORN_FUZZ_ENTRY(xml_readers_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument document;
  const TiXmlElement* root = ParseXmlRoot(document, text);
  if (root != nullptr) ReadValues(root, 0);
  return 0;
}

}  // namespace xml_readers_fuzz
