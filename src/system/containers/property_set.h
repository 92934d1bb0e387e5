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
  const void* GetValuePtr(int32_t index) const override { return InUse(index); }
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

  // The typed reads by index walk the chain without a virtual call; the
  // others are the container's.
  using BaseContainer::Get;
  template <int32_t Code>
  typename PropertyKind<Code>::Value Get(int32_t index) const {
    return ReadValue<Code>(index, [this](int32_t at) { return InUse(at); });
  }
  template <int32_t Code>
  typename PropertyKind<Code>::Value Get(int32_t index,
                                         typename PropertyKind<Code>::Value fallback) const {
    return ReadValueOr<Code>(index, std::move(fallback), [this](int32_t at) { return InUse(at); });
  }
  VORN_CONTAINER_VALUES()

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

  // Properties below 64 are found by their bit alone: the entries are
  // sorted, so the own entries of lower index are those whose bits lie
  // below, and the position is their count. Higher ones are searched among
  // the entries past the low ones, behind an aliasing filter of their bits.
  // Counted in place: the portable target has no count instruction, and
  // the library's counting function costs a call per lookup.
  static int32_t BitCount(uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int32_t>((bits * 0x0101010101010101u) >> 56);
  }
  static uint64_t MaskBit(uint32_t index) { return uint64_t{1} << (index & 63); }
  // The entry's position, or -1.
  int32_t FindEntry(int32_t index) const {
    const auto wanted = static_cast<uint32_t>(index);
    if (wanted < 64) {
      const uint64_t bit = uint64_t{1} << wanted;
      if ((lowMask_ & bit) == 0) return -1;
      return BitCount(lowMask_ & (bit - 1));
    }
    if (index < 0 || (highMask_ & MaskBit(wanted)) == 0) return -1;
    const size_t at = LowerBound(wanted);
    return at < entries_.size() && entries_[at].index == wanted ? static_cast<int32_t>(at) : -1;
  }
  // Where an entry of the index is or would go: halving without a branch on
  // the comparison, which a lookup's random index mispredicts half the time.
  size_t LowerBound(uint32_t index) const {
    if (index < 64)
      return static_cast<size_t>(BitCount(lowMask_ & ((uint64_t{1} << index) - 1)));
    const auto lowCount = static_cast<size_t>(BitCount(lowMask_));
    if (entries_.size() == lowCount) return lowCount;
    const Entry* const first = entries_.data() + lowCount;
    const Entry* base = first;
    for (size_t left = entries_.size() - lowCount; left > 1;) {
      const size_t half = left / 2;
      base = base[half].index < index ? base + half : base;
      left -= half;
    }
    return static_cast<size_t>(base - entries_.data()) + (base->index < index ? 1 : 0);
  }
  // The own block of the nearest set of the chain that holds one, or null.
  const void* InUse(int32_t index) const {
    for (const PropertySet* link = this; link != nullptr; link = link->ancestor_) {
      const int32_t at = link->FindEntry(index);
      if (at >= 0) return link->entries_[static_cast<size_t>(at)].block;
    }
    return nullptr;
  }
  void AddToMask(uint32_t index) {
    if (index < 64)
      lowMask_ |= uint64_t{1} << index;
    else
      highMask_ |= MaskBit(index);
  }
  void RebuildMask();
  int32_t CodeOf(uint32_t index) const;
  // Stores the block as the property's own value, freeing an old one.
  void Put(int32_t index, void* block);

  const PropertySet* ancestor_ = nullptr;
  std::vector<Entry> entries_;
  // Bit (index) of every own entry below 64: most reads of a chain skip the
  // sets that do not hold the property without searching them.
  uint64_t lowMask_ = 0;
  // Bit (index mod 64) of every own entry of index 64 or more.
  uint64_t highMask_ = 0;
};

}  // namespace zrn
