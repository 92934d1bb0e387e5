#pragma once
// Member arrays in a saved World: a class named after the member with an
// "items" count and one class "Item%d" per element; an empty array is not
// written at all. The tolerant form also reads a class without "items",
// whose entries are then the elements by position whatever their names.
// Loading runs twice: pass 1 sizes the array and creates its elements,
// pass 2 runs over the elements that are there.
//
// A saved game is outside input: the count is taken only when the class
// holds at least that many entries (else "Bad file structure"), and every
// failure comes back as its code.

#include <cstdint>
#include <functional>

#include "banks/streams/load_save_error.h"

class ParamArchive;

struct ItemArrayAccess {
  // The elements there are now.
  std::function<int32_t()> size;
  // Pass 1: the array becomes that many elements (null or empty ones).
  std::function<void(int32_t count)> resize;
  // One element in its class: written, created and read (pass 1), or
  // finished (pass 2).
  std::function<LSError(ParamArchive& item, int32_t index)> element;
  // Pass 1, an element whose class is missing: its default (null); no
  // error. Without it a missing element is "No entry".
  std::function<void(int32_t index)> missing;
  // Pass 2 of a counted array: finishes the element without opening its
  // class, true when it needed nothing from it (optional).
  std::function<bool(int32_t index)> finishWithoutItem;
};

LSError SerializeItemArray(ParamArchive& archive, const char* name, int minVersion, bool tolerant,
                           const ItemArrayAccess& access);

// The "items" count of the named class, 0 when it is missing.
int32_t CountSavedItems(ParamArchive& archive, const char* name);
