#pragma once
// The optional hashed member index of one class, built by OptimizeFind:
// member names (compared without regard to ASCII case) to member positions.

#include <cstdint>

#include "core/containers/map_string_to_class.h"
#include "core/strings/rstring.h"

// One name with its member position.
struct ParamEntryIndexItem {
  RString name;
  int32_t index = -1;
  const char* GetKey() const { return name.CStr(); }
};

template <>
struct IsTriviallyRelocatable<ParamEntryIndexItem> : std::true_type {};

class IParamEntryIndex {
 public:
  virtual ~IParamEntryIndex() = default;
  // The member position, or -1.
  virtual int Find(const char* name) const = 0;
  virtual void Remove(const char* name) = 0;
  // A name that is already present takes the new position.
  virtual void Add(const char* name, int index) = 0;
  virtual void Clear() = 0;
};

class ParamEntryIndex final : public IParamEntryIndex {
 public:
  using Item = ParamEntryIndexItem;

  int Find(const char* name) const override;
  void Remove(const char* name) override { table_.Remove(name); }
  void Add(const char* name, int index) override { table_.Add(Item{RString(name), index}); }
  void Clear() override { table_.Clear(true); }

  void Reserve(int n) { table_.Reserve(n); }
  int NBuckets() const { return table_.NBuckets(); }
  int NItems() const { return table_.NItems(); }

 private:
  MapStringToClass<Item, AutoArray<Item>, MapClassTraitsNoCase<Item>> table_;
};
