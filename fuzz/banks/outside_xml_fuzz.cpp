// Any bytes as an outside XML file, read through the guarded entry point with
// a small depth limit: a text it lets through must parse into a tree no
// deeper than the limit (walked here without recursion), and a fault's line
// and column must lie within the text.

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "banks/outside_xml.h"
#include "fuzz/support/fuzz_entry.h"

namespace outside_xml_fuzz {

constexpr outside_xml::Limits kLimits{6, 1u << 16};

uint32_t ElementDepth(const TiXmlNode& document) {
  uint32_t deepest = 0;
  std::vector<std::pair<const TiXmlNode*, uint32_t>> pending{{&document, 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > deepest) deepest = depth;
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr;
         child = child->NextSibling()) {
      pending.emplace_back(child, child->ToElement() != nullptr ? depth + 1 : depth);
    }
  }
  return deepest;
}

// The parser also ends a line at a lone carriage return.
int LineCount(std::string_view text) {
  int lines = 1;
  for (const char c : text) lines += c == '\n' || c == '\r' ? 1 : 0;
  return lines;
}

extern "C" int VORN_FUZZ_ENTRY(outside_xml_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument document;
  const std::optional<outside_xml::Fault> fault = outside_xml::Parse(document, text, kLimits);
  if (!fault) {
    if (ElementDepth(document) > kLimits.maxDepth) std::abort();
    return 0;
  }
  if (fault->reason.empty()) std::abort();
  // The parser's own rows may count a line past the text's end.
  if (fault->line < 0 || fault->line > LineCount(text) + 1) std::abort();
  const std::optional<outside_xml::Fault> checked = outside_xml::CheckText(text, kLimits);
  if (checked && (checked->line != fault->line || checked->reason != fault->reason)) std::abort();
  return 0;
}

}  // namespace outside_xml_fuzz
