#pragma once
// The root of the newer engine's named objects and the type queries of
// entity components. A type descriptor is compared by address: a class
// answers IsKindOf only for its own descriptor.

#include <cstdint>

namespace zrn {

struct TypeInfo {
  const char* name;
};

class BaseItem {
 public:
  BaseItem() = default;
  virtual ~BaseItem() = default;
  BaseItem(const BaseItem&) = delete;
  BaseItem& operator=(const BaseItem&) = delete;

  // The base has no descriptor of its own and is no kind of anything.
  virtual bool IsKindOf(const TypeInfo* type) const { return false; }
  virtual const TypeInfo* GetTypeInfo() const { return nullptr; }
  virtual const char* GetClassName() const { return "BaseItem"; }
};

class EntityComponent : public BaseItem {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "EntityComponent"; }
  // The EntityEvent bits the component asks its entity to receive.
  virtual uint32_t EventMask() const { return 0; }
};

}  // namespace zrn
