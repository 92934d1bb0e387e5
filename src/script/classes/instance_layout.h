#pragma once
// Script instances that engine code reads or writes at fixed byte offsets.
// Such an instance is used only when its class lays out a member of the
// expected kind at each offset, so a smaller or differently shaped instance
// is refused instead of being read or written past its end.

#include <cstdint>
#include <span>

namespace zrn {

class Class;
class Instance;

enum class FixedFieldKind : uint8_t {
  kInt,       // an int (or bool) member
  kFloat,     // a float member, or a float of a float or vector member
  kString,    // a string member
  kClassRef,  // a class reference member
  kWord,      // any 8-byte value that is not an array: class reference or typename
};

struct FixedField {
  uint32_t offset;  // bytes from the start of the instance
  FixedFieldKind kind;
};

using FixedLayout = std::span<const FixedField>;

// Whether the class (with its bases) has a member of each field's kind
// starting at each field's offset.
bool ClassHasFixedLayout(const Class& cls, FixedLayout layout);
// The same for an instance's class; false for null or a classless instance.
bool InstanceHasFixedLayout(const Instance* instance, FixedLayout layout);

// The member record that starts at that byte offset, or null.
const struct MemberVariable* MemberAtOffset(const Class& cls, uint32_t offset);

}  // namespace zrn
