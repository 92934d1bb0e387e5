#pragma once
// The one way the product reads an XML file from outside (a mod, the
// mission, the admin): the text is checked before TinyXML parses it.
//
// TinyXML descends one call per element level, walks a multi-byte character
// by the length its lead byte announces and stops at a NUL byte, so a text
// nested too deep, cut inside a character, holding a NUL or beyond the size
// cap is refused with the line and column where the fault lies. A refusal
// and a parser error come back alike: the caller handles both as a damaged
// file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TiXmlDocument;

namespace outside_xml {

// Deeper than any file the product reads nests.
inline constexpr uint32_t kMaxDepth = 256;
// Larger than any file the product reads.
inline constexpr uint64_t kMaxBytes = 64ull << 20;

struct Limits {
  uint32_t maxDepth = kMaxDepth;
  uint64_t maxBytes = kMaxBytes;
};

// Where and why a text was refused or failed to parse. Line and column
// count from 1; 0 when the fault is the whole file (its size, its absence).
struct Fault {
  int line = 0;
  int column = 0;
  std::string reason;
  // The file could not be opened: a caller may take it as absent.
  bool missing = false;
};

// "<file>, line L, column C: <reason>", or "<file>: <reason>" for the whole
// file: the line a caller reports. Without a file name, what follows it.
std::string Describe(std::string_view file, const Fault& fault);

// The refusal of a file of that size, for a caller that reads the file its
// own way: checked before the file is read.
std::optional<Fault> CheckSize(uint64_t size, const Limits& limits = {});

// The first fault of the text by the limits, before any parsing.
std::optional<Fault> CheckText(std::string_view text, const Limits& limits = {});

// Parses the text into the document unless it is refused. No fault means
// the document holds the parsed text (which may have no root element).
std::optional<Fault> Parse(TiXmlDocument& document, std::string_view text,
                           const Limits& limits = {});

// Reads the file at the engine path and parses it; a file over the size cap
// is refused by its size before it is read.
std::optional<Fault> ParseFile(TiXmlDocument& document, std::string_view enginePath,
                               const Limits& limits = {});

}  // namespace outside_xml
