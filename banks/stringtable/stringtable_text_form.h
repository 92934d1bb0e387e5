#pragma once
// The comma-separated form of a string table, read after preprocessing:
// lines before the header are skipped; the header line starts with the field
// "LANGUAGE" followed by the language names of the text columns; every
// further line holds a key and its texts. Lines whose key is empty or
// "COMMENT" are skipped. A field in double quotes may hold commas and line
// breaks, with "" standing for one double quote.

#include "core/strings/rstring.h"

class QIStream;
class Stringtable;

// Fields keep at most this many characters; the rest is dropped.
inline constexpr int kStringtableFieldMax = 4095;

// Adds the keys with the texts of the language's column; without such a
// column (reported) the first text column is used.
void ParseStringtableText(QIStream& in, Stringtable& table, const RString& language);
