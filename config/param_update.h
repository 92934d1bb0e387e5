#pragma once
// Updates of one configuration tree by another: the global configuration is
// the configuration of every addon merged in the order of their required
// addons, each addon's file updating it class by class (ParamClass::Update).
// The owner list hides entries of addons that are not in a given list.

#include "config/param_entry.h"
#include "core/containers/auto_array.h"
#include "core/strings/interned_string.h"

class ParamClass;
class ParamFile;

// Merges an addon's file into the global file with access checks, then
// gives every entry of the global file the global file to evaluate values.
// False when the addon's file did not merge completely.
bool MergeAddonConfig(ParamFile& global, const ParamFile& addon);

// Sees entries without an owner, entries of the owners listed and, inside a
// class, entries of the class's own owner.
class ParamOwnerList final : public IParamVisibleTest {
 public:
  void Add(const char* owner);
  // Adds the name lower-cased unless the list holds it in any letter case;
  // false when it was there.
  bool AddUnique(const char* owner);
  void Clear() { owners_.Clear(); }
  int Count() const { return owners_.Size(); }
  const char* Name(int index) const { return owners_[index].CStr(); }

  bool IsVisible(const ParamClass& context, const ParamEntry& entry) const override;
  bool IsRootVisible(const ParamClass& root) const override;

 private:
  bool IsOwnerVisible(const RString& owner) const;

  AutoArray<InternedString> owners_;
};
