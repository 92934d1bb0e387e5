/*
 * Turns config entries into the values vehicle classes keep: angles in radians, packed colours,
 * move names without their prefix, and lists of numbers, views and optics effects. The list and
 * colour readers answer a missing or mistyped entry with an empty or default value.
 */
#include "vehicles/vehicle_config_reads.h"

#include <algorithm>
#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/strings/c_string.h"
#include "entities/type_config_reads.h"

namespace vehicle_config_reads {
namespace {

uint32_t ColorByte(float component) {
  // A NaN would pass through the clamp and has no defined rounding, so it is caught first;
  // infinities also give 0, not 255.
  if (!std::isfinite(component)) return 0;
  return static_cast<uint32_t>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

}  // namespace
}  // namespace vehicle_config_reads

// The prefix is matched in any case: "ManActDriver" and "manactDriver" both give "Driver", and
// "ManAct" alone gives an empty name.
RString StripManAct(const RString& name) {
  constexpr size_t kPrefix = 6;
  if (name.GetLength() >= kPrefix && StrNICmp(name.CStr(), "ManAct", kPrefix) == 0) {
    return RString(name.CStr() + kPrefix);
  }
  return name;
}

RString RequiredMoveName(const ParamEntryPtr& cls, const char* name) { return StripManAct(RequiredText(cls, name)); }

float RequiredRadians(const ParamEntryPtr& cls, const char* name) {
  return RequiredFloat(cls, name) * kDegreesToRadians;
}

bool TryReadRadians(const ParamEntryPtr& cls, const char* name, float& out) {
  float degrees = 0.0f;
  // On failure out is untouched, so a default the caller put there, already in radians, stands.
  if (!TryReadFloat(cls, name, degrees)) return false;
  out = degrees * kDegreesToRadians;
  return true;
}

PackedColor RequiredPackedColor(const ParamEntryPtr& cls, const char* name) {
  using vehicle_config_reads::ColorByte;
  const ParamEntryPtr found = cls.GetEntry(name);
  ConfigColor color;
  if (found->IsError() || !ReadColor(*found, color)) return PackedColor();
  // Alpha takes the top byte, then red, green and blue: red 1, green 0.5, blue 0, alpha 1 pack to
  // 0xFFFF8000.
  return PackedColor(ColorByte(color.a) << 24 | ColorByte(color.r) << 16 | ColorByte(color.g) << 8 |
                     ColorByte(color.b));
}

AutoArray<int32_t> RequiredInts(const ParamEntryPtr& cls, const char* name) {
  AutoArray<int32_t> values;
  const ParamEntryPtr found = cls.GetEntry(name);
  if (found->IsError() || !found->IsArray()) return values;
  const int count = found->GetSize();
  values.Realloc(count);
  for (int i = 0; i < count; ++i) values.Add(found->GetItem(i).GetInt());
  return values;
}

AutoArray<RString> RequiredMoveNames(const ParamEntryPtr& cls, const char* name) {
  AutoArray<RString> names = RequiredTexts(cls, name);
  for (int i = 0; i < names.Size(); ++i) names[i] = StripManAct(names[i]);
  return names;
}

AutoArray<ViewPars> ReadViewList(const ParamEntryPtr& cls, const char* listName, const char* singleName) {
  AutoArray<ViewPars> views;
  // A list class that is present decides alone, even when it holds no classes and the result is
  // empty; the single entry is read only without it.
  if (const ParamEntryPtr list = cls->FindEntry(listName); list && list->IsClass()) {
    for (int i = 0; i < list->GetEntryCount(); ++i) {
      const ParamEntryPtr member = list->GetEntryByIndex(i);
      if (!member->IsClass()) continue;
      views[views.Emplace()].Load(member);
    }
    return views;
  }
  views[views.Emplace()].Load(cls.GetEntry(singleName));
  return views;
}

ParamEntryPtr ConfigRoot(const ParamEntryPtr& entry) {
  ParamEntryPtr root = entry;
  // The bound ends the climb even if the parents form a loop.
  for (int steps = 0; steps < 1024; ++steps) {
    ParamEntryPtr parent = root->GetParent();
    if (!parent) break;
    root = parent;
  }
  return root;
}

AutoArray<OpticsEffect> ReadOpticsEffects(const ParamEntryPtr& cls, const char* name) {
  AutoArray<OpticsEffect> effects;
  const ParamEntryPtr list = cls.GetEntry(name);
  if (list->IsError() || !list->IsArray()) return effects;
  const ParamEntryPtr root = ConfigRoot(cls)->FindEntry("CfgOpticsEffect");
  const int count = list->GetSize();
  // Sized up front so that effect i belongs to name i; an unknown name leaves a default effect in
  // its place.
  effects.Resize(count);
  for (int i = 0; i < count; ++i) {
    if (!root || !root->IsClass()) continue;
    const ParamEntryPtr effect = root->FindEntry(list->GetItem(i).GetValue().CStr());
    if (effect && effect->IsClass()) effects[i].Load(effect);
  }
  return effects;
}

