/*
 * Finds ammunition classes under CfgAmmo by name and keeps, for each one asked for, a small object
 * type and the values read from its config. FindType reads a class on first request and files the
 * record twice, under the lower-cased name and under the type's address. Find uses the second
 * index, so it knows only types that FindType of the same object has handed out. A class is read
 * once, so later changes to its config entry do not show in the kept values.
 */
#include "landscape/config_ammo_values.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "objects/object_type.h"

namespace {

// The hit sound tables by a surface's impact index.
constexpr const char* kHitSoundNames[16] = {
    "hitDefault", "hitGroundSoft", "hitGroundHard", "hitMan",      "hitArmor",         "hitIron",
    "hitBuilding", "hitFoliage",   "hitWood",       "hitGlass",    "hitGlassArmored",  "hitConcrete",
    "hitPlastic",  "hitRubber",    "hitMetal",      "hitMetalplate"};

// The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
// char may hold.
std::string Lower(const char* name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// A missing entry, a class and an array all give 0, so a caller cannot tell an absent value from a
// zero one.
float FloatOf(const ParamEntry& ammo, const char* name) {
  const ParamEntryPtr entry = ammo.FindEntry(name);
  return entry && !entry->IsClass() && !entry->IsArray() ? entry->GetFloat() : 0.0f;
}

std::string TextOf(const ParamEntry& ammo, const char* name) {
  const ParamEntryPtr entry = ammo.FindEntry(name);
  return entry && !entry->IsClass() && !entry->IsArray() ? std::string(entry->GetValueString().CStr())
                                                         : std::string();
}

// The texts of an array, its other items left out.
std::vector<std::string> TextsOf(const ParamEntry& ammo, const char* name) {
  std::vector<std::string> texts;
  const ParamEntryPtr entry = ammo.FindEntry(name);
  if (!entry || !entry->IsArray()) return texts;
  for (int i = 0; i < entry->GetSize(); ++i) {
    const IParamArrayValue& item = entry->GetItem(i);
    // The kept texts close up: an array of a text, a number and a text gives two texts, so
    // positions in the result need not match those in the config.
    if (item.IsTextValue()) texts.emplace_back(item.GetValue().CStr());
  }
  return texts;
}

// Every value is optional: what the class lacks becomes 0, an empty text or an empty list, and the
// read itself does not fail.
AmmoValues ValuesOf(const ParamEntry& ammo) {
  AmmoValues values;
  values.className = ammo.GetName().CStr();
  values.hit = FloatOf(ammo, "hit");
  values.indirectHit = FloatOf(ammo, "indirectHit");
  values.indirectHitRange = FloatOf(ammo, "indirectHitRange");
  values.explosive = FloatOf(ammo, "explosive");
  values.blindingHitRange = FloatOf(ammo, "blindingHitRange");
  values.blindingScript = TextOf(ammo, "blindingScript");
  values.explosionEffects = TextOf(ammo, "explosionEffects");
  values.craterEffects = TextOf(ammo, "craterEffects");
  values.decalClass = TextOf(ammo, "decalClass");
  values.soundSetExplosion = TextOf(ammo, "soundSetExplosion");
  const ParamEntryPtr effects = ammo.FindEntry("HitEffects");
  // The plain entries are kept as name and value pairs in config order; nested classes and arrays
  // are passed over.
  if (effects && effects->IsClass()) {
    for (int i = 0; i < effects->GetEntryCount(); ++i) {
      const ParamEntryPtr impact = effects->GetEntryByIndex(i);
      if (impact && !impact->IsClass() && !impact->IsArray())
        values.hitEffects.emplace_back(impact->GetName().CStr(), impact->GetValueString().CStr());
    }
  }
  // Slot i belongs to the name at i, so slot 4 holds the hitArmor texts. The order of
  // kHitSoundNames is therefore part of the data's meaning, and hitSounds must not have more slots
  // than there are names.
  for (size_t i = 0; i < values.hitSounds.size(); ++i) values.hitSounds[i] = TextsOf(ammo, kHitSoundNames[i]);
  return values;
}

// An ammunition class as a type: its name, nothing to draw. The entity
// types' bank keeps its own types; these live with the source.
class ConfigAmmoType final : public ObjectType {
 public:
  explicit ConfigAmmoType(const RString& name) : name_(name) {}
  const RString& GetClassName() const override { return name_; }
  const RString& GetShapeName() const override { return none_; }
  const RString& GetModelName() const override { return none_; }
  const RString& GetSimulationName() const override { return none_; }
  int32_t GetScope() const override { return 0; }
  const ObjectType* GetParentType() const override { return nullptr; }
  // With no shape to draw there is nothing to count, so the two shape use methods below are empty.
  LODShape* GetShape() const override { return nullptr; }
  void AddShapeUse() override {}
  void ReleaseShapeUse() override {}

 private:
  RString name_;
  // A member because the getters return references, which need a string that lives as long as the
  // type.
  RString none_;
};

}  // namespace

// Holding the reference here keeps the type alive as long as its record, so its address cannot be
// reused by another type and stays a sound key for byType_.
struct ConfigAmmoValues::Known {
  Ref<ObjectType> type;
  AmmoValues values;
};

ConfigAmmoValues::ConfigAmmoValues(const ParamClass& config) : config_(config) {}

// Defined here because destroying the records that byName_ owns needs the complete Known.
ConfigAmmoValues::~ConfigAmmoValues() = default;

// Looks up by address, not by class name, so a type from elsewhere gives null even if it names the
// same ammunition. The result points into the kept record and is not a copy.
const AmmoValues* ConfigAmmoValues::Find(const ObjectType& ammo) const {
  const auto found = byType_.find(&ammo);
  return found != byType_.end() ? &found->second->values : nullptr;
}

Ref<ObjectType> ConfigAmmoValues::FindType(const char* name) const {
  if (name == nullptr || *name == '\0') return nullptr;
  std::string key = Lower(name);
  // Requests that differ only in case share one record and get the same type object back.
  if (const auto found = byName_.find(key); found != byName_.end()) return found->second->type;
  const ParamEntryPtr root = config_.FindEntry("CfgAmmo");
  if (!root || !root->IsClass()) return nullptr;
  const ParamEntryPtr entry = root->FindEntry(name);
  // A failed lookup is not remembered, so asking for an unknown name searches the config again
  // each time.
  if (!entry || !entry->IsClass()) return nullptr;
  auto known = std::make_unique<Known>();
  // The type takes the config's own spelling of the name, not the one the caller used.
  known->type = new ConfigAmmoType(entry->GetName());
  known->values = ValuesOf(*entry);
  Ref<ObjectType> type = known->type;
  // Must come before the next line, which moves the record away and leaves known empty. byType_
  // holds a plain pointer to the record, and byName_ takes over its ownership.
  byType_.emplace(type.Get(), known.get());
  byName_.emplace(std::move(key), std::move(known));
  return type;
}
