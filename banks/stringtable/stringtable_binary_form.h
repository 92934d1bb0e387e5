#pragma once
// The binarized form of a string table (little-endian; strings end with a
// zero byte):
//
//   int32 file type 1481460802 ("BLMX")
//   int32 language count L, then L language names
//   int32 offset count M (equal to L), then M int32 file offsets, one per
//         language, of that language's text block
//   int32 key count K, then K keys
//   at each language's offset: int32 text count T (equal to K), then T texts
//         in key order
//
// Only the current language's texts are read; there is no fall-back to
// another language.

#include <cstdint>

#include "core/strings/rstring.h"

class QIStream;
class Stringtable;

inline constexpr int32_t kBinarizedStringtableType = 1481460802;

// Adds every key with its text in the language. A file that is refused
// (wrong type, counts that disagree or exceed the data, the language
// missing) is reported, adds nothing and gives false.
bool ParseStringtableBinarized(QIStream& in, Stringtable& table, const RString& language);
