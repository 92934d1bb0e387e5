#include "banks/outside_xml.h"

#include <tinyxml.h>

#include <string>

#include "platform/file.h"

namespace outside_xml {
namespace {

Fault FaultAt(std::string_view text, size_t offset, std::string reason) {
  Fault fault;
  fault.line = 1;
  fault.column = 1;
  // Lines end as the parser ends them: at "\n", "\r\n" or a lone "\r".
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    const bool lineEnd =
        text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
    if (lineEnd) {
      ++fault.line;
      fault.column = 1;
    } else if (text[i] != '\r') {
      ++fault.column;
    }
  }
  fault.reason = std::move(reason);
  return fault;
}

// The bytes of the sequence the lead byte opens; 0 for a byte no sequence
// starts with.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The offset of the first byte that is a NUL or not part of a whole UTF-8
// sequence.
std::optional<Fault> FirstBadByte(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return FaultAt(text, i, "a NUL byte");
    const size_t length = SequenceLength(lead);
    bool whole = length != 0 && i + length <= text.size();
    for (size_t k = 1; whole && k < length; ++k)
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!whole) return FaultAt(text, i, "not valid UTF-8 text");
    i += length;
  }
  return std::nullopt;
}

// Whether the byte after '<' opens an element as the parser sees it (a
// letter, '_' or any byte of a multi-byte character); after any other byte
// the parser skips to the next '>'.
bool OpensElement(char next) {
  const auto byte = static_cast<unsigned char>(next);
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' ||
         byte >= 0x7F;
}

// The offset of the start tag that nests deeper than the limit, in one pass
// without recursion. Comments, character data, declarations and quoted
// attribute values are stepped over as the parser steps over them.
std::optional<size_t> FirstTooDeep(std::string_view text, uint32_t limit) {
  uint32_t depth = 0;
  size_t i = 0;
  // The end is looked for after the opening marker, as the parser does:
  // "<!-->" opens a comment, it does not close one.
  const auto skipPast = [&](std::string_view end, size_t opening = 1) {
    const size_t found = text.find(end, i + opening);
    i = found == std::string_view::npos ? text.size() : found + end.size();
  };
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      skipPast("-->", 4);
    } else if (rest.starts_with("<![CDATA[")) {
      skipPast("]]>", 9);
    } else if (rest.starts_with("</")) {
      if (depth > 0) --depth;
      skipPast(">");
    } else if (rest.size() < 2 || !OpensElement(rest[1])) {
      skipPast(">");
    } else {
      const size_t start = i;
      char quote = 0;
      size_t end = i + 1;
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
      if (end >= text.size()) break;
      // An empty element is a level too, though it opens none below it.
      if (depth + 1 > limit) return start;
      if (text[end - 1] != '/') ++depth;
      i = end + 1;
    }
    if (i >= text.size()) break;
  }
  return std::nullopt;
}

}  // namespace

std::string Describe(std::string_view file, const Fault& fault) {
  std::string line(file);
  if (fault.line > 0) {
    if (!line.empty()) line += ", ";
    line += "line " + std::to_string(fault.line) + ", column " + std::to_string(fault.column);
  }
  if (!line.empty()) line += ": ";
  line += fault.reason;
  return line;
}

std::optional<Fault> CheckSize(uint64_t size, const Limits& limits) {
  if (size <= limits.maxBytes) return std::nullopt;
  Fault fault;
  fault.reason =
      std::to_string(size) + " bytes, over the cap of " + std::to_string(limits.maxBytes);
  return fault;
}

std::optional<Fault> CheckText(std::string_view text, const Limits& limits) {
  if (std::optional<Fault> large = CheckSize(text.size(), limits)) return large;
  if (std::optional<Fault> bad = FirstBadByte(text)) return bad;
  if (const std::optional<size_t> deep = FirstTooDeep(text, limits.maxDepth)) {
    return FaultAt(text, *deep,
                   "elements nested deeper than " + std::to_string(limits.maxDepth) + " levels");
  }
  return std::nullopt;
}

std::optional<Fault> Parse(TiXmlDocument& document, std::string_view text, const Limits& limits) {
  if (std::optional<Fault> refused = CheckText(text, limits)) return refused;
  const std::string terminated(text);
  document.Parse(terminated.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (!document.Error()) return std::nullopt;
  Fault fault;
  fault.line = document.ErrorRow();
  fault.column = document.ErrorCol();
  fault.reason = document.ErrorDesc() != nullptr ? document.ErrorDesc() : "not XML";
  return fault;
}

std::optional<Fault> ParseFile(TiXmlDocument& document, std::string_view enginePath,
                               const Limits& limits) {
  const platform::ReadOnlyFile file = platform::ReadOnlyFile::Open(enginePath);
  Fault fault;
  if (!file.IsOpen()) {
    fault.reason = "cannot be opened";
    fault.missing = true;
    return fault;
  }
  if (std::optional<Fault> large = CheckSize(file.Size(), limits)) return large;
  std::string text(static_cast<size_t>(file.Size()), '\0');
  if (file.ReadAt(text.data(), 0, text.size()) != text.size()) {
    fault.reason = "cannot be read";
    return fault;
  }
  return Parse(document, text, limits);
}

}  // namespace outside_xml
