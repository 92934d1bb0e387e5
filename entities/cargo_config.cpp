/*
 * Fills a CargoConfig from one config class, either the nested "Cargo" class or the entity's own.
 * The grid size and the booleans are reset on every load, while a list that is absent keeps what
 * the struct already held. A second load into the same struct therefore layers over the first for
 * lists, but not for size or booleans.
 */
#include "entities/cargo_config.h"

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "entities/type_config_reads.h"

namespace cargo_config {
namespace {

// A grid no mod may ask for is no grid at all.
bool SizeAllowed(int64_t width, int64_t height) {
  // The 64-bit parameters keep the product from overflowing. Both limits matter: 256 by 256 gives
  // exactly 65536 cells and passes, while 1024 by 1024 passes the side test but not the cell test.
  return width >= 0 && height >= 0 && width <= CargoConfig::kMaxSide && height <= CargoConfig::kMaxSide &&
         width * height <= CargoConfig::kMaxCells;
}

void ReadSize(const ParamEntryPtr& entry, int32_t& width, int32_t& height) {
  // Zeroed first, so a missing, malformed or refused size leaves a 0 by 0 grid, for which HasSpace
  // is false.
  width = 0;
  height = 0;
  const ParamEntryPtr size = entry.GetEntry("itemsCargoSize");
  if (!size->IsArray() || size->GetSize() != 2) return;
  // The array holds columns first, then rows, unlike the row-first order of Cargo's methods.
  const int32_t columns = size->GetItem(0).GetInt();
  const int32_t rows = size->GetItem(1).GetInt();
  if (!SizeAllowed(columns, rows)) {
    LstF("itemsCargoSize {%d, %d} of class '%s' refused: each side must be 0 to %d and the grid at most %d cells",
         columns, rows, entry->GetContext().CStr(), CargoConfig::kMaxSide, CargoConfig::kMaxCells);
    return;
  }
  width = columns;
  height = rows;
}

void ReadList(const ParamEntryPtr& entry, const char* name, AutoArray<RString>& out) {
  const ParamEntryPtr list = entry->FindEntry(name);
  // Returns before the clear: an absent list keeps the old entries, an empty array removes them.
  if (!list || !list->IsArray()) return;
  const int count = list->GetSize();
  out.Clear();
  out.Realloc(count);
  for (int i = 0; i < count; ++i) out.Add(list->GetItem(i).GetValue());
}

void ReadCondition(const ParamEntryPtr& entry, const char* name, TypeCondition& out) {
  const ParamEntryPtr found = entry->FindEntry(name);
  if (found) out.Compile(found->GetValueString());
}

}  // namespace
}  // namespace cargo_config

void CargoConfig::Load(const ParamEntryPtr& cls) {
  const ParamEntryPtr cargo = cls->FindEntry("Cargo");
  // The choice is made once for all keys; a key missing from "Cargo" is not looked up in cls here.
  LoadKeys(cargo && cargo->IsClass() ? cargo : cls);
}

void CargoConfig::LoadKeys(const ParamEntryPtr& entry) {
  using namespace cargo_config;
  ReadSize(entry, width, height);
  // Absent booleans are false, whatever the constructed value.
  ReadBoolDefault(entry, "openable", openable, false);
  ReadBoolDefault(entry, "allowOwnedCargoManipulation", allowOwnedCargoManipulation, false);
  ReadBoolDefault(entry, "cargoReceivesDamage", cargoReceivesDamage, false);
  ReadBoolDefault(entry, "cargoSingleItemMode", cargoSingleItemMode, false);
  TryReadFloat(entry, "cargoReceivedDamageCoeff", cargoReceivedDamageCoeff);
  ReadList(entry, "cargoIncludes", cargoIncludes);
  ReadList(entry, "cargoExcludes", cargoExcludes);
  ReadList(entry, "cargoProxies", cargoProxies);
  ReadList(entry, "cargoKeys", cargoKeys);
  ReadCondition(entry, "conditionCargoIn", conditionCargoIn);
  ReadCondition(entry, "conditionCargoOut", conditionCargoOut);
  ReadCondition(entry, "conditionLock", conditionLock);
  ReadCondition(entry, "conditionUnlock", conditionUnlock);
  TryReadText(entry, "cargoClass", cargoClass);
}
