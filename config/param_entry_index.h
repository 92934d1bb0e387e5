#pragma once
// The optional hashed member index of one class, built by OptimizeFind:
// member names (compared without regard to ASCII case) to member positions.

#include <cstddef>
#include <cstdint>

#include "core/strings/rstring.h"

class IParamEntryIndex {
 public:
  virtual ~IParamEntryIndex() = default;
  // The member position, or -1.
  virtual int Find(const char* name) const = 0;
  // The same for a name whose HashName the caller already holds.
  virtual int FindHashed(const char* name, uint32_t hash) const = 0;
  virtual void Remove(const char* name) = 0;
  // A name that is already present takes the new position.
  virtual void Add(const char* name, int index) = 0;
  // The same, keeping a reference to the name's block rather than a copy:
  // the member's own name, which lookups with it then match by identity.
  virtual void Add(const RString& name, int index) = 0;
  // The same for a name the caller knows is absent, with its HashName: one
  // probe for the free slot rather than a lookup first.
  virtual void AddAbsent(const RString& name, uint32_t hash, int index) = 0;
  virtual void Clear() = 0;
  // The heap the index takes.
  virtual size_t GetMemoryUsed() const = 0;
};

// Open addressing with linear probing, kept at most half full so that a
// probe sequence stays a slot or two long. Each slot keeps the name's
// case-folded hash, so that a name is hashed once when it goes in, a probe
// compares whole numbers first, and the same block (an interned name) is
// recognised without comparing characters.
class ParamEntryIndex final : public IParamEntryIndex {
 public:
  ParamEntryIndex() = default;
  ParamEntryIndex(const ParamEntryIndex&) = delete;
  ParamEntryIndex& operator=(const ParamEntryIndex&) = delete;
  ~ParamEntryIndex() override;

  int Find(const char* name) const override;
  int FindHashed(const char* name, uint32_t hash) const override;
  void Remove(const char* name) override;
  void Add(const char* name, int index) override;
  void Add(const RString& name, int index) override;
  void AddAbsent(const RString& name, uint32_t hash, int index) override;
  void Clear() override;
  size_t GetMemoryUsed() const override;

  // Room for n names without growing.
  void Reserve(int n);
  int NSlots() const { return slots_ != nullptr ? static_cast<int>(mask_ + 1) : 0; }
  int NItems() const { return count_; }

  // The hash the index keys a name by.
  static uint32_t HashName(const char* name);

 private:
  struct Slot {
    RString name;
    uint32_t hash = 0;
    int32_t index = -1;  // -1: empty
  };

  int FindSlot(const char* name, uint32_t hash) const;
  void Resize(uint32_t slotCount);
  void Place(Slot&& slot);
  void Insert(const RString& name, uint32_t hash, int index);

  Slot* slots_ = nullptr;
  // Slot count minus one; the count is a power of two or there are no slots.
  uint32_t mask_ = 0;
  int count_ = 0;
};
