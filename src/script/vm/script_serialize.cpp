// Script members of an instance in the tagged value encoding: a member count,
// then per member its name, the number of elements written and the elements.
// Trailing elements holding the default value are not written.

#include <cstring>
#include <vector>

#include "core/diagnostics.h"
#include "core/math/vector3.h"
#include "src/script/vm/script_context.h"
#include "src/system/serialize_adapters.h"

namespace zrn {
namespace {

// Reduces a member to a run of equally sized elements, so plain values, vectors and static arrays
// share the same loops: element n lies at elements + n * stride.
struct MemberView {
  MemberVariable* member;
  char* elements;   // first element
  uint32_t count;   // elements (vectors count whole vectors)
  uint32_t stride;  // bytes per element
};

MemberView ViewOf(Instance& instance, MemberVariable& member) {
  // Script members lie behind the native part of the object, at offsets counted in 4-byte units:
  // offset 3 is 12 bytes past NativeSize().
  char* address =
      reinterpret_cast<char*>(&instance) + instance.GetClass()->NativeSize() + member.offset * 4u;
  const VarType* type = VarType::GetTypeInfo(member);
  const uint32_t valueSize = type != nullptr ? type->ValueSize() : 4;
  // The cell of a vector holds a pointer to its floats, not the floats. This test has to come
  // before the static array test, because a lone vector is also flagged as an array of three
  // floats; dim2 counts whole vectors, with 0 standing for one.
  if (member.Kind() == kKindVector) {
    return {&member, *reinterpret_cast<char**>(address), member.dim2 == 0 ? 1u : member.dim2, 12};
  }
  if (member.IsStaticArray()) {
    return {&member, *reinterpret_cast<char**>(address), member.ElementCount(), valueSize};
  }
  // A plain value sits in the member's own cell, so this view's elements pointer is never null,
  // unlike the two above.
  return {&member, address, 1, valueSize};
}

bool IsDefault(const MemberView& view, uint32_t n, const char* emptyString) {
  const char* element = view.elements + n * view.stride;
  switch (view.member->Kind()) {
    case kKindString: {
      // Compares the pointer, not the characters: only the context's shared empty string or null
      // counts as default, and an empty text at another address is written.
      const char* text = nullptr;
      std::memcpy(&text, element, sizeof(text));
      return text == emptyString || text == nullptr;
    }
    case kKindVector: {
      float value[3];
      std::memcpy(value, element, sizeof(value));
      return value[0] == 0.0f && value[1] == 0.0f && value[2] == 0.0f;
    }
    case kKindFloat: {
      float value = 0;
      std::memcpy(&value, element, sizeof(value));
      // Compared as a number, so -0.0f counts as default although its bytes are not all zero,
      // while a NaN is kept.
      return value == 0.0f;
    }
    default:
      if (view.member->Kind() > kKindFunc) return true;
      for (uint32_t byte = 0; byte < view.stride; ++byte) {
        if (element[byte] != 0) return false;
      }
      return true;
  }
}

// Trims from the end only, since elements are stored by position: {5, 0, 7, 0} gives 3 and the
// inner zero is written. A result of 0 leaves the whole member out.
uint32_t UsedLength(const MemberView& view, const char* emptyString) {
  uint32_t used = view.count;
  while (used > 0 && IsDefault(view, used - 1, emptyString)) --used;
  return used;
}

// A strong reference cell holds a tracker rather than the object, so the target is fetched through
// it and may be null although the cell is not. Other cells hold the object pointer itself.
const void* ReferenceTarget(const MemberVariable& member, const char* element) {
  void* value = nullptr;
  std::memcpy(&value, element, sizeof(value));
  if (value == nullptr || !VarType::IsStrongClassRef(member)) return value;
  WeakPtrBase* target = static_cast<WeakPtrTracker*>(value)->Target();
  return target == nullptr ? nullptr : dynamic_cast<Instance*>(target);
}

// Counterpart of ReferenceTarget. A strong cell has to receive a tracker; a bare object pointer
// there would later be cast to one.
void StoreReference(const MemberVariable& member, char* element, void* object) {
  if (!VarType::IsStrongClassRef(member)) {
    std::memcpy(element, &object, sizeof(object));
    return;
  }
  auto** cell = reinterpret_cast<WeakPtrTracker**>(element);
  WeakPtrTracker::Get(*cell, WeakAnchorOf(static_cast<Instance*>(object)));
}

}  // namespace

// Answers whether a member takes part at all. A mode other than 0 sends its elements through
// WriteReference and ReadReference whatever their kind; without a delegate every member passes
// with mode 0.
bool ScriptContext::SerializeFilter(const Variable& variable, uint32_t& mode) {
  if (serializeDelegate_ != nullptr) return serializeDelegate_->SerializeFilter(variable, mode);
  mode = 0;
  return true;
}

// Works in two passes because the number of members stands first in the data, and it is known only
// after the filter and the default trimming have run.
void ScriptContext::SerializeMembers(Instance& instance, SerializeOutputAdapter& out) {
  struct Entry {
    MemberView view;
    uint32_t used;
    uint32_t mode;
  };
  std::vector<Entry> entries;
  for (MemberVariable* member : instance.GetClass()->ChainInstanceMembers()) {
    uint32_t mode = 0;
    if (!SerializeFilter(*member, mode)) continue;
    const MemberView view = ViewOf(instance, *member);
    if (view.elements == nullptr) continue;
    const uint32_t used = UsedLength(view, emptyString_);
    if (used > 0) entries.push_back({view, used, mode});
  }
  out.WriteShort(static_cast<int16_t>(entries.size()));
  for (const Entry& entry : entries) {
    const MemberVariable& member = *entry.view.member;
    out.WriteString(member.name);
    // The reader casts this back to uint16_t, so 40000 elements go out as -25536 and come back as
    // 40000.
    out.WriteShort(static_cast<int16_t>(entry.used));
    for (uint32_t n = 0; n < entry.used; ++n) {
      const char* element = entry.view.elements + n * entry.view.stride;
      if (entry.mode != 0) {
        out.WriteReference(entry.mode, ReferenceTarget(member, element));
        continue;
      }
      switch (member.Kind()) {
        case kKindString: {
          const char* text = nullptr;
          std::memcpy(&text, element, sizeof(text));
          out.WriteString(text);
          break;
        }
        case kKindVector: {
          Vector3 value;
          std::memcpy(&value, element, 12);
          out.WriteVector(value);
          break;
        }
        case kKindFloat: {
          float value = 0;
          std::memcpy(&value, element, sizeof(value));
          out.WriteFloat(value);
          break;
        }
        case kKindInt: {
          uint32_t value = 0;
          std::memcpy(&value, element, sizeof(value));
          out.WriteUInt(value);
          break;
        }
        default:
          out.WriteReference(0, ReferenceTarget(member, element));
          break;
      }
    }
  }
}

// Finds members by name, so their order in the data does not matter. Members that are absent, and
// elements past the stored count, keep the values they have, which gives the written state back
// only on an instance that starts with defaults. A failure part way leaves what was read so far in
// place.
bool ScriptContext::DeserializeMembers(Instance& instance, SerializeInputAdapter& in) {
  Class& cls = *instance.GetClass();
  const auto count = static_cast<uint16_t>(in.ReadShort());
  for (uint32_t entry = 0; entry < count && !in.ReadError(); ++entry) {
    const char* name = in.ReadString();
    if (in.ReadError()) return false;
    MemberVariable* member = name != nullptr ? cls.FindVariable(name) : nullptr;
    if (member == nullptr || !member->IsInstanceMember()) {
      // Its data carries no type to skip by: the rest cannot be read.
      WarningMessageF("Cannot deserialize variable '%s' in class '%s'", name != nullptr ? name : "",
                      cls.Name());
      return false;
    }
    uint32_t mode = 0;
    if (!SerializeFilter(*member, mode)) continue;
    const auto stored = static_cast<uint16_t>(in.ReadShort());
    const MemberView view = ViewOf(instance, *member);
    // Element storage has a fixed size, so five stored elements for an array of four end the
    // reading before anything is written to that member.
    if (view.elements == nullptr || stored > view.count) {
      WarningMessageF("Cannot deserialize variable '%s' in class '%s'", member->name, cls.Name());
      return false;
    }
    for (uint32_t n = 0; n < stored; ++n) {
      char* element = view.elements + n * view.stride;
      if (mode != 0) {
        StoreReference(*member, element, in.ReadReference(mode));
        continue;
      }
      switch (member->Kind()) {
        case kKindString: {
          const char* text = in.ReadString();
          SetString(text, member, reinterpret_cast<const char**>(element), false);
          break;
        }
        case kKindVector: {
          const Vector3 value = in.ReadVector();
          std::memcpy(element, &value, 12);
          break;
        }
        case kKindFloat: {
          const float value = in.ReadFloat();
          std::memcpy(element, &value, sizeof(value));
          break;
        }
        case kKindInt: {
          const uint32_t value = in.ReadUInt();
          std::memcpy(element, &value, sizeof(value));
          break;
        }
        case kKindClass:
          StoreReference(*member, element, in.ReadReference(0));
          break;
        default:
          break;
      }
      if (in.ReadError()) return false;
    }
  }
  return !in.ReadError();
}

// An instance without a class has no member list: reading into it fails, while Serialize below
// writes nothing for it, not even a count of zero.
bool Instance::Deserialize(SerializeInputAdapter& in) {
  if (class_ == nullptr) return false;
  return class_->Module()->Context()->DeserializeMembers(*this, in);
}

void Instance::Serialize(SerializeOutputAdapter& out) {
  if (class_ != nullptr) class_->Module()->Context()->SerializeMembers(*this, out);
}

}  // namespace zrn
