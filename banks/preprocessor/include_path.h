#pragma once
// Where an include directive's name leads, seen from the file that holds it.

#include <optional>

#include "core/strings/rstring.h"

// The path of the included file: a name beginning with "\" or "/" is taken
// from the data root (without that character), any other name from the
// includer's folder. Names from a file must stay inside the data roots: an
// empty name, a drive ("C:") or UNC ("\\server") form, and a ".." that climbs
// above the start of the path give nothing.
std::optional<RString> ResolveIncludePath(const char* includer, const char* name);
