/*
 * Reads a weather class's camera fog and its numbered fog items, replacing what an earlier load
 * left. Items are taken in number order, and the first that is absent, malformed or nearer than
 * the one before ends the reading; those already read are kept.
 */
#include "weather/vol_fog_settings.h"

#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"

namespace {

constexpr int kItemValues = 5;

bool IsNumber(const IParamArrayValue& item) { return item.IsFloatValue() || item.IsIntValue() || item.IsInt64Value(); }

bool IsFiveNumbers(const ParamEntry& entry) {
  if (!entry.IsArray() || entry.GetSize() != kItemValues) return false;
  for (int i = 0; i < kItemValues; ++i) {
    if (!IsNumber(entry.GetItem(i))) return false;
  }
  return true;
}

}  // namespace

void VolFogSettings::Load(const ParamEntry& weatherClass) {
  // Cleared before the early return, so a class without "VolFog" ends with no items and no camera
  // fog.
  items.clear();
  cameraFog = 0;
  const ParamEntryPtr fog = weatherClass.FindEntry("VolFog");
  if (!fog || !fog->IsClass()) return;
  const ParamEntryPtr camera = fog->FindEntry("CameraFog");
  cameraFog = camera ? camera->GetFloat() : 0.0f;
  for (int n = 1; n <= kMaxItems; ++n) {
    const std::string name = "Item" + std::to_string(n);
    const ParamEntryPtr entry = fog->FindEntry(name.c_str());
    // A gap ends the list without a report: with Item1 and Item3 given, only Item1 is loaded.
    if (!entry) return;
    if (!IsFiveNumbers(*entry)) {
      LstF("Invalid VolFogSetting entry %s", name.c_str());
      return;
    }
    VolFogItem item;
    item.distance = entry->GetItem(0).GetFloat();
    for (int i = 0; i < 4; ++i) item.values[static_cast<size_t>(i)] = entry->GetItem(i + 1).GetFloat();
    // Equal distances pass: 100, 100, 50 keeps the first two.
    if (!items.empty() && item.distance < items.back().distance) {
      LstF("VolFogSetting distance of  %s is less than previous", name.c_str());
      return;
    }
    items.push_back(item);
  }
}
