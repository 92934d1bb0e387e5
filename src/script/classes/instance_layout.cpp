/*
 * Tells whether a class lays out members of the right kind at given byte offsets, and finds the
 * member that starts at one offset. A layout passes when every field finds a matching member,
 * searched from the class itself up its base chain. Both queries share one start computation, so
 * offsets are measured from the start of the instance.
 */
#include "src/script/classes/instance_layout.h"

#include "src/script/vm/script_types.h"

namespace zrn {
namespace {

// Member offsets count 4-byte words after the native part: with a native size of 48, a member at
// offset 3 starts at byte 60.
uint32_t StartOf(const Class& cls, const MemberVariable& member) {
  return cls.NativeSize() + member.offset * 4u;
}

// Whether a float may be read at offset inside member: a float member at
// it, or a float of a float or vector member's storage (which follows the
// storage pointer of an array or vector member).
bool HoldsFloatAt(const Class& cls, const MemberVariable& member, uint32_t offset) {
  const uint16_t kind = member.Kind();
  if (kind != kKindFloat && kind != kKindVector) return false;
  const uint32_t start = StartOf(cls, member);
  if (!member.IsStaticArray()) return kind == kKindFloat && start == offset;
  // A vector counts its floats: three per vector.
  const uint32_t floats = member.ElementCount();
  const uint32_t data = start + 8u;
  // With one vector starting at byte 48, data is 56 and the floats sit at 56, 60 and 64. Offset 68
  // is index 3 of 3 and is refused, as is 58, which falls between floats. The lower bound is
  // tested first because the subtraction is unsigned.
  return offset >= data && (offset - data) % 4u == 0 && (offset - data) / 4u < floats;
}

bool FieldFits(const Class& cls, const MemberVariable& member, const FixedField& field) {
  if (!member.IsInstanceMember()) return false;
  if (field.kind == FixedFieldKind::kFloat) return HoldsFloatAt(cls, member, field.offset);
  // An array is refused even at the right offset, since its cell holds a storage pointer, not the
  // value.
  if (StartOf(cls, member) != field.offset || member.IsStaticArray()) return false;
  const uint16_t kind = member.Kind();
  switch (field.kind) {
    case FixedFieldKind::kInt:
      return kind == kKindInt;
    case FixedFieldKind::kString:
      return kind == kKindString;
    case FixedFieldKind::kClassRef:
      return kind == kKindClass;
    case FixedFieldKind::kWord:
      return kind == kKindClass || kind == kKindTypename;
    case FixedFieldKind::kFloat:
      break;
  }
  return false;
}

bool AnyMemberFits(const Class& cls, const FixedField& field) {
  for (const Class* level = &cls; level != nullptr; level = level->BaseClass()) {
    for (const MemberVariable* member : level->Members()) {
      if (member != nullptr && FieldFits(cls, *member, field)) return true;
    }
    // A class that is its own base ends the walk, which would otherwise never finish.
    if (level->BaseClass() == level) break;
  }
  return false;
}

}  // namespace

bool ClassHasFixedLayout(const Class& cls, FixedLayout layout) {
  for (const FixedField& field : layout) {
    if (!AnyMemberFits(cls, field)) return false;
  }
  return true;
}

bool InstanceHasFixedLayout(const Instance* instance, FixedLayout layout) {
  if (instance == nullptr) return false;
  const Class* cls = instance->GetClass();
  return cls != nullptr && ClassHasFixedLayout(*cls, layout);
}

const MemberVariable* MemberAtOffset(const Class& cls, uint32_t offset) {
  for (const Class* level = &cls; level != nullptr; level = level->BaseClass()) {
    for (const MemberVariable* member : level->Members()) {
      if (member != nullptr && member->IsInstanceMember() && !member->IsStaticArray() &&
          StartOf(cls, *member) == offset) {
        return member;
      }
    }
    if (level->BaseClass() == level) break;
  }
  return nullptr;
}

}  // namespace zrn
