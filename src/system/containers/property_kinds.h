#pragma once
// How the containers' typed operations see the value block of each kind:
// what a getter answers, what its zero is and what a Ref operation hands
// out for writing.

#include <cstring>

#include "core/zrn/module.h"
#include "core/zrn/property_value.h"
#include "core/zrn/resource_name_ref.h"
#include "core/zrn/short_string.h"

namespace zrn {

class BaseContainer;

template <int32_t Code>
struct PropertyKind;

// Kinds whose block is the value itself, copied out whole.
template <int32_t Code, typename Type>
struct PlainPropertyKind {
  static constexpr int32_t kCode = Code;
  using Value = Type;
  using Ref = Type;
  static Value Read(const void* block) {
    Value value;
    std::memcpy(&value, block, sizeof(Value));
    return value;
  }
  static Value Zero() { return Value{}; }
};

template <>
struct PropertyKind<kPropertyFloat> : PlainPropertyKind<kPropertyFloat, float> {};
template <>
struct PropertyKind<kPropertyInt> : PlainPropertyKind<kPropertyInt, int32_t> {};
template <>
struct PropertyKind<kPropertyVector2> : PlainPropertyKind<kPropertyVector2, PropertyVector2> {};
template <>
struct PropertyKind<kPropertyVector3> : PlainPropertyKind<kPropertyVector3, PropertyVector3> {};
template <>
struct PropertyKind<kPropertyVector4> : PlainPropertyKind<kPropertyVector4, PropertyVector4> {};
template <>
struct PropertyKind<kPropertyColor> : PlainPropertyKind<kPropertyColor, PropertyColor> {};
template <>
struct PropertyKind<kPropertyMatrix34> : PlainPropertyKind<kPropertyMatrix34, PropertyMatrix34> {
};
template <>
struct PropertyKind<kPropertyMatrix44> : PlainPropertyKind<kPropertyMatrix44, PropertyMatrix44> {
};

template <>
struct PropertyKind<kPropertyBool> {
  static constexpr int32_t kCode = kPropertyBool;
  using Value = bool;
  using Ref = uint8_t;
  static Value Read(const void* block) { return *static_cast<const uint8_t*>(block) != 0; }
  static Value Zero() { return false; }
};

// The text pointer stays valid while the value is unchanged.
template <>
struct PropertyKind<kPropertyString> {
  static constexpr int32_t kCode = kPropertyString;
  using Value = const char*;
  using Ref = ShortString;
  static Value Read(const void* block) { return static_cast<const ShortString*>(block)->Chars(); }
  static Value Zero() { return ""; }
};

// The nested container, without a reference of its own.
template <>
struct PropertyKind<kPropertyObject> {
  static constexpr int32_t kCode = kPropertyObject;
  using Value = BaseContainer*;
  // The block holds one reference to the item.
  using Ref = const Item*;
  static Value Read(const void* block);
  static Value Zero() { return nullptr; }
};

// A new counted reference.
template <>
struct PropertyKind<kPropertyResourceName> {
  static constexpr int32_t kCode = kPropertyResourceName;
  using Value = ResourceName;
  // The block holds one reference to the name.
  using Ref = const ResourceNameRef*;
  static Value Read(const void* block) {
    const ResourceNameRef* const name = *static_cast<const ResourceNameRef* const*>(block);
    if (name != nullptr) name->AddRef();
    return ResourceName::Adopt(name);
  }
  static Value Zero() { return ResourceName(); }
};

}  // namespace zrn
