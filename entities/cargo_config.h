#pragma once
// The cargo rules of an entity type: the size of its cargo grid, which
// item classes may enter, whether the owner may rearrange it, whether its
// contents take damage, and the conditions for putting items in, taking
// them out, locking and unlocking. Read from the class's "Cargo" subclass
// when it has one, else from the class itself.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "entities/type_conditions.h"

struct CargoConfig {
  // The grid a mod may ask for: a side of at most this many cells ...
  static constexpr int32_t kMaxSide = 1024;
  // ... and at most this many cells in all.
  static constexpr int32_t kMaxCells = 65536;

  int32_t width = 0;
  int32_t height = 0;
  bool openable = false;
  bool allowOwnedCargoManipulation = false;
  bool cargoReceivesDamage = true;
  bool cargoSingleItemMode = false;
  float cargoReceivedDamageCoeff = 0.75f;
  AutoArray<RString> cargoIncludes;
  AutoArray<RString> cargoExcludes;
  AutoArray<RString> cargoProxies;
  AutoArray<RString> cargoKeys;
  TypeCondition conditionCargoIn;
  TypeCondition conditionCargoOut;
  TypeCondition conditionLock;
  TypeCondition conditionUnlock;
  RString cargoClass;

  void Load(const ParamEntryPtr& cls);
  // The keys of one class.
  void LoadKeys(const ParamEntryPtr& entry);
  bool HasSpace() const { return width > 0 && height > 0; }
};
