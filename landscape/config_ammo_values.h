#pragma once
// The ammunition types of the configuration's "CfgAmmo" classes as far as
// hits and explosions read them: one type per class, made when its name is
// first asked for and kept, with the values of its class (members of its
// bases included). Until the weapons' own ammunition types exist, this is
// what the running server's explosions take their damage values and names
// from. A name no class has makes nothing and is not kept, so that names
// from the network cannot grow the table.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ref_count.h"
#include "landscape/hit_info.h"

class ParamClass;

class ConfigAmmoValues final : public AmmoValuesSource {
 public:
  // The configuration must outlive this.
  explicit ConfigAmmoValues(const ParamClass& config);
  ~ConfigAmmoValues() override;
  ConfigAmmoValues(const ConfigAmmoValues&) = delete;
  ConfigAmmoValues& operator=(const ConfigAmmoValues&) = delete;

  const AmmoValues* Find(const ObjectType& ammo) const override;
  // Names are compared without regard to case, as configuration names are.
  Ref<ObjectType> FindType(const char* name) const override;

 private:
  struct Known;

  const ParamClass& config_;
  // By lower-case class name, and by type.
  mutable std::unordered_map<std::string, std::unique_ptr<Known>> byName_;
  mutable std::unordered_map<const ObjectType*, const Known*> byType_;
};
