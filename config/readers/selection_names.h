#pragma once
// A model selection named by a configuration entry: a text, or an array of
// the name and an alternative tried when the model has no selection of the
// first.

#include "core/strings/rstring.h"

class ParamEntry;

struct SelectionNames {
  RString name;
  RString alternative;
};

// A text gives the name alone; an array its first two items; a class
// neither.
SelectionNames SelectionNamesFromConfig(const ParamEntry& entry);
