#pragma once
// What the resource layer asks of resource names (core/zrn/resource_name_ref.h):
// their extension, equality, order and hash, and the normalised form of a
// path used as a key.

#include <cstdint>
#include <string>

#include "core/zrn/resource_name_ref.h"

namespace zrn {

// The text after the last "."; null for no name, an empty text, a text
// without "." or one whose only "." is its first character.
const char* ResourceNameExtension(const ResourceNameRef* name);
inline const char* ResourceNameExtension(const ResourceName& name) {
  return ResourceNameExtension(name.Get());
}

// 0 when both name the same resource: the same object or the same id;
// otherwise the ASCII case-insensitive comparison of the texts (0 when they
// match, so names differing only in case are equal too).
int ResourceNameEquals(const ResourceNameRef* a, const ResourceNameRef* b);

// Order by id as signed 64-bit values; no name sorts first.
int ResourceNameCompare(const ResourceNameRef* a, const ResourceNameRef* b);

// h = h * 37 + byte over the id's bytes, lowest first, until no set byte
// is left; 0 for id 0.
uint32_t ResourceNameHash(uint64_t id);

// The text with backslashes as "/" and A-Z lower-cased, written over out;
// answers the position in out just after the last "." (npos when none).
size_t NormaliseResourcePath(const char* text, std::string& out);

}  // namespace zrn
