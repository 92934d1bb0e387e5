#pragma once
// Creates every folder of a path: everything before the last separator.

#include "core/strings/rstring.h"

// Folders that cannot be created are skipped; the call takes the string over.
void CreatePath(RString path);
