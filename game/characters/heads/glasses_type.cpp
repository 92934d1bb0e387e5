/*
 * Loads each glasses type from the configuration on first request and shares it afterwards through
 * one process-wide bank.
 */
#include "game/characters/heads/glasses_type.h"

#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_file.h"

void GlassesType::Load(const RString& name) {
  name_ = name;
  model_ = GlobalConfig().GetEntry("CfgGlasses").GetEntry(name.CStr()).GetEntry("model")->GetValueString();
}

Ref<GlassesType> GlassesTypeBank::Get(const RString& name) {
  // For a new name operator[] inserts an empty Ref, which the test below then fills in place.
  Ref<GlassesType>& type = types_[name.CStr()];
  if (!type) {
    type = Ref<GlassesType>(new GlassesType());
    type->Load(name);
  }
  return type;
}

GlassesTypeBank& TheGlassesTypeBank() {
  static GlassesTypeBank bank;
  return bank;
}
