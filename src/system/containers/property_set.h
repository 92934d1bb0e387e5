#pragma once
// The sparse container: only the properties set on it, as entries sorted by
// property index, and an ancestor set it inherits the rest from. The
// ancestor is not owned: it must outlive every set that inherits from it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "src/system/containers/base_container.h"

namespace zrn {

class PropertySet : public BaseContainer {
 public:
  static const TypeInfo kTypeInfo;

  explicit PropertySet(const ReflectedClass* reflected, std::string_view name = {})
      : BaseContainer(reflected, name) {}
  ~PropertySet() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BaseContainer::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "PropertySet"; }

  // The ancestor link stays.
  void SetClass(const ReflectedClass* reflected) override;
  void Clear() override { ClearAll(); }
  // Copies the other container's own values; this set's class, name and
  // ancestor stay, and values the other inherits are not copied.
  void CopyFrom(const BaseContainer& other) override;
  // A new value read by PropertyValueFromText replaces the own one; codes
  // without a text form (9, 13) change nothing.
  void SetFromText(int32_t index, const char* text) override;
  const void* GetValuePtr(int32_t index) const override;
  bool HasProperty(int32_t index) const override { return GetValuePtr(index) != nullptr; }
  bool HasOwnProperty(int32_t index) const override { return FindEntry(index) >= 0; }
  void ClearProperty(int32_t index) override;
  const BaseContainer* GetAncestor() const override { return ancestor_; }
  int32_t FirstIndex() const override {
    return entries_.empty() ? -1 : static_cast<int32_t>(entries_.front().index);
  }
  int32_t Next(int32_t index) const override;
  void ClearAll() override;
  void* OwnValueRef(int32_t index) override;
  const void* OwnValuePtr(int32_t index) const override;

  // False, the link unchanged, when the chain from the ancestor would lead
  // back to this set.
  bool SetAncestor(const PropertySet* ancestor);
  const PropertySet* Ancestor() const { return ancestor_; }
  uint32_t OwnCount() const { return static_cast<uint32_t>(entries_.size()); }

 private:
  struct Entry {
    uint32_t index;
    void* block;  // owned; freed by the declared code of the property
  };

  static uint64_t MaskBit(uint32_t index) { return uint64_t{1} << (index & 63); }
  // The entry's position, or -1.
  int32_t FindEntry(int32_t index) const {
    if (index < 0 || (ownMask_ & MaskBit(static_cast<uint32_t>(index))) == 0) return -1;
    const auto wanted = static_cast<uint32_t>(index);
    const size_t at = LowerBound(wanted);
    return at < entries_.size() && entries_[at].index == wanted ? static_cast<int32_t>(at) : -1;
  }
  // Where an entry of the index is or would go: halving without a branch on
  // the comparison, which a lookup's random index mispredicts half the time.
  size_t LowerBound(uint32_t index) const {
    if (entries_.empty()) return 0;
    const Entry* base = entries_.data();
    for (size_t left = entries_.size(); left > 1;) {
      const size_t half = left / 2;
      base = base[half].index < index ? base + half : base;
      left -= half;
    }
    return static_cast<size_t>(base - entries_.data()) + (base->index < index ? 1 : 0);
  }
  void RebuildMask();
  int32_t CodeOf(uint32_t index) const;
  // Stores the block as the property's own value, freeing an old one.
  void Put(int32_t index, void* block);

  const PropertySet* ancestor_ = nullptr;
  std::vector<Entry> entries_;
  // Bit (index mod 64) of every own entry: most reads of a chain skip the
  // sets that do not hold the property without searching them.
  uint64_t ownMask_ = 0;
};

}  // namespace zrn
