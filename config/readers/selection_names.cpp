/*
 * Reads up to two selection names from an entry; array items after the second are ignored, and
 * names not given stay default-constructed.
 */
#include "config/readers/selection_names.h"

#include "config/param_array.h"
#include "config/param_entry.h"

SelectionNames SelectionNamesFromConfig(const ParamEntry& entry) {
  SelectionNames names;
  if (entry.IsArray()) {
    if (entry.GetSize() > 0) names.name = entry.GetItem(0).GetValue();
    if (entry.GetSize() > 1) names.alternative = entry.GetItem(1).GetValue();
  } else if (!entry.IsClass()) {
    names.name = entry.GetValueString();
  }
  return names;
}
