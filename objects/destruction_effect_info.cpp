/*
 * Reads the member classes of a config entry into plain effect records. A value the config leaves
 * out keeps the record's default, so a partly filled class still loads.
 */
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "objects/destruction_entities.h"

DestructionEffectInfo DestructionEffectInfo::Load(const ParamEntry& entry) {
  DestructionEffectInfo info;
  info.className = entry.GetName();
  auto text = [&](const char* name, RString& out) {
    if (const ParamEntryPtr value = entry.FindEntry(name)) out = value->GetValueString();
  };
  auto number = [&](const char* name, float& out) {
    if (const ParamEntryPtr value = entry.FindEntry(name)) out = value->GetFloat();
  };
  text("simulation", info.simulation);
  text("type", info.type);
  text("position", info.position);
  number("intensity", info.intensity);
  number("interval", info.interval);
  number("lifeTime", info.lifeTime);
  return info;
}

void LoadDestructionEffectInfos(const ParamEntry& effects, AutoArray<DestructionEffectInfo>& out) {
  out.Clear();
  for (int i = 0; i < effects.GetEntryCount(); ++i) {
    const ParamEntryPtr member = effects.GetEntryByIndex(i);
    // Plain values among the entries are skipped, so an index in out need not match the entry's
    // index.
    if (member && member->IsClass()) out.Add(DestructionEffectInfo::Load(*member));
  }
  // Trims the spare room that growing by Add can leave.
  out.Realloc(out.Size());
}
