#pragma once
// What every configuration lookup returns: the class that holds an entry,
// kept locked (so it cannot be unloaded) while the pair lives, and the entry.
// When the entry is a class, both halves are that class.

#include "config/param_entry.h"

class ParamEntryPtr {
 public:
  ParamEntryPtr() = default;
  ParamEntryPtr(ParamClass* owner, ParamEntry* entry);
  ParamEntryPtr(const ParamEntryPtr& other);
  ParamEntryPtr(ParamEntryPtr&& other) noexcept;
  ParamEntryPtr& operator=(const ParamEntryPtr& other);
  ParamEntryPtr& operator=(ParamEntryPtr&& other) noexcept;
  // Most pairs handed through a read are null or moved from.
  ~ParamEntryPtr() {
    if (owner_ != nullptr) Free();
  }

  bool IsNull() const { return entry_ == nullptr; }
  bool IsValid() const { return entry_ != nullptr; }
  explicit operator bool() const { return entry_ != nullptr; }

  ParamClass* GetClass() const { return owner_; }
  // The entry, or null for the null pair.
  ParamEntry* GetPointer() const { return entry_; }
  // The entry; the null pair answers with the shared error entry, so that a
  // call through an unchecked failed lookup warns instead of crashing.
  ParamEntry* operator->() const;
  ParamEntry& operator*() const { return *operator->(); }

  ParamEntryPtr GetEntry(const char* name) const;
  const IParamArrayValue& GetItem(int index) const;
  ParamEntryPtr GetEntryByIndex(int index) const;
  int GetEntryCount() const;

  void Free();

 private:
  ParamClass* owner_ = nullptr;
  ParamEntry* entry_ = nullptr;
};
