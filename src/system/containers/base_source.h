#pragma once
// The dense container: one value slot per declared property (null: unset)
// and no ancestor.

#include <cstdint>
#include <string_view>
#include <vector>

#include "src/system/containers/base_container.h"

namespace zrn {

class BaseSource : public BaseContainer {
 public:
  static const TypeInfo kTypeInfo;

  explicit BaseSource(const ReflectedClass* reflected, std::string_view name = {});
  ~BaseSource() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BaseContainer::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BaseSource"; }

  void SetClass(const ReflectedClass* reflected) override;
  void Clear() override;
  // Takes the other's name and class and every value it has in use, its
  // inherited ones too.
  void CopyFrom(const BaseContainer& other) override;
  // Writes the text into the slot by the declared kind: Float and Int take
  // a choice's name or a number, Bool "1" or "true" in any case.
  void SetFromText(int32_t index, const char* text) override;
  const void* GetValuePtr(int32_t index) const override { return OwnValuePtr(index); }
  bool HasProperty(int32_t index) const override { return OwnValuePtr(index) != nullptr; }
  bool HasOwnProperty(int32_t index) const override { return OwnValuePtr(index) != nullptr; }
  void ClearProperty(int32_t index) override;
  int32_t FirstIndex() const override { return Next(-1, true); }
  int32_t Next(int32_t index) const override { return Next(index, false); }
  // Frees every value; the slots stay, empty, so any later operation is
  // safe.
  void ClearAll() override;
  void* OwnValueRef(int32_t index) override;
  const void* OwnValuePtr(int32_t index) const override {
    return IsSlot(index) ? slots_[static_cast<size_t>(index)] : nullptr;
  }

  uint32_t SlotCount() const { return static_cast<uint32_t>(slots_.size()); }

 protected:
  const PropertyArray* ArrayInUse(int32_t index, int32_t code, bool byName) const override;

 private:
  bool IsSlot(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < slots_.size();
  }
  void MakeSlots();
  int32_t Next(int32_t index, bool fromStart) const;

  // Owned blocks, freed by the declared code of their property.
  std::vector<void*> slots_;
};

}  // namespace zrn
