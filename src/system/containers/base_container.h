#pragma once
// Property containers: the values of the properties one reflected class
// declares. A property that has no value reads as the default its
// definition declares. Two forms share this interface:
//
// - PropertySet (property_set.h) is sparse: it keeps only the properties
//   set on it, sorted by property index, and inherits the rest from an
//   ancestor set.
// - BaseSource (base_source.h) is dense: one slot per declared property.
//
// The typed operations check the declared type: a getter on a property of
// another kind answers its default argument, or without one the zero value
// of its own kind; a by-name operation with a name the class does not
// declare does the same and indexes nothing. A Ref operation hands out the
// container's own block for writing, created with the kind's initial
// contents when absent (null for another kind).
//
// Containers have no lock: one thread at a time uses one. Only the
// reference counts of containers, nested objects and names are atomic.

#include <cstdint>
#include <string_view>

#include "core/zrn/generic_class.h"
#include "core/zrn/module.h"
#include "src/system/containers/property_kinds.h"

namespace zrn {

using ReflectedClass = GenericClass<BaseVariableDef>;

class CInputStream;
class ContainerSerializeInputAdapter;

// A walk over the properties that have an own value; index -1 at the end.
struct ContainerIterator {
  const BaseContainer* container = nullptr;
  int32_t index = -1;
};

class BaseContainer : public Item {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Item::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BaseContainer"; }

  // Reads container text (container_text.h) through the loader; fileName
  // names it in the error. True when the whole text was read; false after
  // the error "file(line): error: reason", with what was built kept.
  static bool ParseText(ContainerSerializeInputAdapter& loader, CInputStream& stream,
                        const char* fileName = "");
  static bool ParseText(ContainerSerializeInputAdapter& loader, std::string_view text,
                        const char* fileName = "");

  const ReflectedClass* Class() const { return class_; }
  // Throws away every own value when the class changes.
  virtual void SetClass(const ReflectedClass* reflected) = 0;
  // Throws away every own value.
  virtual void Clear() = 0;
  virtual void CopyFrom(const BaseContainer& other) { (void)other; }
  // The value of the property read from its text form.
  virtual void SetFromText(int32_t index, const char* text) = 0;
  // The block in use for the property (a set's own, else its nearest
  // ancestor's), or null.
  virtual const void* GetValuePtr(int32_t index) const = 0;
  virtual bool HasProperty(int32_t index) const = 0;
  virtual bool HasOwnProperty(int32_t index) const = 0;
  // Frees the own value; ancestors keep theirs.
  virtual void ClearProperty(int32_t index) = 0;
  virtual const BaseContainer* GetAncestor() const { return nullptr; }
  void First(ContainerIterator& iterator) const {
    iterator.container = this;
    iterator.index = FirstIndex();
  }
  // The first property with an own value, or -1.
  virtual int32_t FirstIndex() const = 0;
  // The next property after index with an own value, or -1; -1 stays -1.
  virtual int32_t Next(int32_t index) const = 0;
  // Frees every own value.
  virtual void ClearAll() = 0;

  // The declared definition of the property, or null.
  const BaseVariableDef* Definition(int32_t index) const {
    return class_ != nullptr ? class_->Variable(index) : nullptr;
  }
  // The property's index in the class, -1 when it declares no such name.
  int32_t FindIndex(std::string_view name) const {
    return class_ != nullptr ? class_->FindVariable(name) : -1;
  }

  // ---- Typed values --------------------------------------------------------

  template <int32_t Code>
  typename PropertyKind<Code>::Ref* GetRef(int32_t index) {
    if (!Declares(index, Code)) return nullptr;
    return static_cast<typename PropertyKind<Code>::Ref*>(OwnValueRef(index));
  }
  // The value, else the declared default, else the kind's zero.
  template <int32_t Code>
  typename PropertyKind<Code>::Value Get(int32_t index) const {
    return ReadValue<Code>(index, [this](int32_t at) { return GetValuePtr(at); });
  }
  template <int32_t Code>
  typename PropertyKind<Code>::Value Get(std::string_view name) const {
    return Get<Code>(FindIndex(name));
  }
  // The value when one is set, else the caller's default.
  template <int32_t Code>
  typename PropertyKind<Code>::Value Get(int32_t index,
                                         typename PropertyKind<Code>::Value fallback) const {
    return ReadValueOr<Code>(index, std::move(fallback),
                             [this](int32_t at) { return GetValuePtr(at); });
  }
  template <int32_t Code>
  typename PropertyKind<Code>::Value Get(std::string_view name,
                                         typename PropertyKind<Code>::Value fallback) const {
    return Get<Code>(FindIndex(name), std::move(fallback));
  }

  // ---- Typed arrays (Code is the element kind) -----------------------------

  template <int32_t Code>
  PropertyArray* GetArrayRef(int32_t index) {
    if (!Declares(index, kPropertyArray + Code)) return nullptr;
    return static_cast<PropertyArray*>(OwnValueRef(index));
  }
  template <int32_t Code>
  const PropertyArray* GetArray(int32_t index) const {
    return ArrayInUse(index, kPropertyArray + Code, false);
  }
  template <int32_t Code>
  const PropertyArray* GetArray(std::string_view name) const {
    return ArrayInUse(FindIndex(name), kPropertyArray + Code, true);
  }

// The named accessors of every kind. A container form whose lookup is
// cheaper called directly (PropertySet) states them again over its own Get.
#define VORN_CONTAINER_VALUE(Kind, code)                                                  \
  PropertyKind<code>::Ref* Get##Kind##Ref(int32_t index) { return GetRef<code>(index); } \
  PropertyKind<code>::Value Get##Kind(int32_t index) const { return Get<code>(index); }  \
  PropertyKind<code>::Value Get##Kind(std::string_view name) const {                      \
    return Get<code>(name);                                                               \
  }                                                                                       \
  PropertyKind<code>::Value Get##Kind(int32_t index, PropertyKind<code>::Value fallback)  \
      const {                                                                             \
    return Get<code>(index, std::move(fallback));                                         \
  }                                                                                       \
  PropertyKind<code>::Value Get##Kind(std::string_view name,                              \
                                      PropertyKind<code>::Value fallback) const {         \
    return Get<code>(name, std::move(fallback));                                          \
  }
#define VORN_CONTAINER_VALUES()                       \
  VORN_CONTAINER_VALUE(Float, kPropertyFloat)           \
  VORN_CONTAINER_VALUE(Int, kPropertyInt)               \
  VORN_CONTAINER_VALUE(Bool, kPropertyBool)             \
  VORN_CONTAINER_VALUE(Vector2, kPropertyVector2)       \
  VORN_CONTAINER_VALUE(Vector3, kPropertyVector3)       \
  VORN_CONTAINER_VALUE(Vector4, kPropertyVector4)       \
  VORN_CONTAINER_VALUE(Matrix34, kPropertyMatrix34)     \
  VORN_CONTAINER_VALUE(Matrix44, kPropertyMatrix44)     \
  VORN_CONTAINER_VALUE(Color, kPropertyColor)           \
  VORN_CONTAINER_VALUE(String, kPropertyString)         \
  VORN_CONTAINER_VALUE(Object, kPropertyObject)         \
  VORN_CONTAINER_VALUE(ResourceName, kPropertyResourceName)
  VORN_CONTAINER_VALUES()

#define VORN_CONTAINER_ARRAY(Kind, code)                                                   \
  PropertyArray* Get##Kind##ArrayRef(int32_t index) { return GetArrayRef<code>(index); }   \
  const PropertyArray* Get##Kind##Array(int32_t index) const { return GetArray<code>(index); } \
  const PropertyArray* Get##Kind##Array(std::string_view name) const {                     \
    return GetArray<code>(name);                                                           \
  }
  VORN_CONTAINER_ARRAY(Float, kPropertyFloat)
  VORN_CONTAINER_ARRAY(Int, kPropertyInt)
  VORN_CONTAINER_ARRAY(Bool, kPropertyBool)
  VORN_CONTAINER_ARRAY(Vector2, kPropertyVector2)
  VORN_CONTAINER_ARRAY(Vector3, kPropertyVector3)
  VORN_CONTAINER_ARRAY(Vector4, kPropertyVector4)
  VORN_CONTAINER_ARRAY(Matrix34, kPropertyMatrix34)
  VORN_CONTAINER_ARRAY(Matrix44, kPropertyMatrix44)
  VORN_CONTAINER_ARRAY(Color, kPropertyColor)
  VORN_CONTAINER_ARRAY(String, kPropertyString)
  VORN_CONTAINER_ARRAY(Object, kPropertyObject)
#undef VORN_CONTAINER_ARRAY

  // The container's own block of the property, created with the initial
  // contents when absent; null for codes without storage.
  virtual void* OwnValueRef(int32_t index) = 0;
  // The own block, or null.
  virtual const void* OwnValuePtr(int32_t index) const = 0;

 protected:
  BaseContainer(const ReflectedClass* reflected, std::string_view name)
      : Item(name), class_(reflected) {}

  bool Declares(int32_t index, int32_t code) const {
    return class_ != nullptr && class_->TypeCode(index) == code;
  }
  // The typed reads over a lookup of the block in use.
  template <int32_t Code, typename LookUp>
  typename PropertyKind<Code>::Value ReadValue(int32_t index, LookUp lookUp) const {
    if (!Declares(index, Code)) return PropertyKind<Code>::Zero();
    const void* block = lookUp(index);
    if (block == nullptr) block = Definition(index)->DefaultValue();
    return block != nullptr ? PropertyKind<Code>::Read(block) : PropertyKind<Code>::Zero();
  }
  template <int32_t Code, typename LookUp>
  typename PropertyKind<Code>::Value ReadValueOr(int32_t index,
                                                 typename PropertyKind<Code>::Value fallback,
                                                 LookUp lookUp) const {
    const void* const block = Declares(index, Code) ? lookUp(index) : nullptr;
    return block != nullptr ? PropertyKind<Code>::Read(block) : std::move(fallback);
  }
  // The array in use, or null; a dense container answers an unset array's
  // declared default by index.
  virtual const PropertyArray* ArrayInUse(int32_t index, int32_t code, bool byName) const;

  const ReflectedClass* class_;
};

inline BaseContainer* PropertyKind<kPropertyObject>::Read(const void* block) {
  const Item* const item = *static_cast<const Item* const*>(block);
  return static_cast<BaseContainer*>(const_cast<Item*>(item));
}

// The array of that code in use for the named property: the container's
// own, else the nearest ancestor's; null when the class does not declare
// the name with that code or no container in the chain sets it.
const PropertyArray* FindPropertyArray(const BaseContainer& container, std::string_view name,
                                       int32_t arrayCode);

#define VORN_FIND_ARRAY(Kind, code)                                                    \
  inline const PropertyArray* Find##Kind##Array(const BaseContainer& container,        \
                                                std::string_view name) {               \
    return FindPropertyArray(container, name, kPropertyArray + (code));                \
  }
VORN_FIND_ARRAY(Float, kPropertyFloat)
VORN_FIND_ARRAY(Vector2, kPropertyVector2)
VORN_FIND_ARRAY(Vector3, kPropertyVector3)
VORN_FIND_ARRAY(Vector4, kPropertyVector4)
VORN_FIND_ARRAY(Matrix44, kPropertyMatrix44)
VORN_FIND_ARRAY(Matrix34, kPropertyMatrix34)
VORN_FIND_ARRAY(Color, kPropertyColor)
VORN_FIND_ARRAY(Int, kPropertyInt)
VORN_FIND_ARRAY(Bool, kPropertyBool)
VORN_FIND_ARRAY(String, kPropertyString)
VORN_FIND_ARRAY(Object, kPropertyObject)
#undef VORN_FIND_ARRAY

}  // namespace zrn
