/*
 * Reads a magazine's configuration into a type object and makes magazines from it. Loading fixes
 * the plain values and the ammunition at once, but keeps the pile types only as names, which are
 * looked up on first request. The ammunition's shape is used for as long as this type's own shape
 * is, with a flag pairing each use with one release.
 */
#include "game/inventory/magazine_type.h"

#include <strings.h>

#include <algorithm>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "config/readers/float_readers.h"
#include "core/diagnostics.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/magazine.h"
#include "game/weapons/ammunition/ammo_type.h"

namespace magazine_type {
namespace {

RString Text(const ParamEntryPtr& entry, const char* key) { return entry.GetEntry(key)->GetValueString(); }

EntityType* MakeMagazineType(const ParamEntryPtr& entry) { return new MagazineType(entry); }

}  // namespace
}  // namespace magazine_type

MagazineType::MagazineType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}

MagazineType::~MagazineType() = default;

void MagazineType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  namespace mt = magazine_type;
  InventoryItemType::Load(entry, shapeNameOverride);
  picture_ = mt::Text(entry, "picture");
  scope_ = entry.GetEntry("scope")->GetInt();
  libTextDesc_ = entry.GetEntry("Library").GetEntry("libTextDesc")->GetValueString();
  type_ = entry.GetEntry("type")->GetInt();
  // Negative, beyond 32 bits or no number: an empty magazine; more than a
  // magazine holds: as many as it holds.
  const ParamEntryPtr count = entry.GetEntry("count");
  count_ = count->IsError() ? 0 : IntWithin(*entry, *count, "count", 0, 0, INT32_MAX);
  // A count of 5000 is logged and becomes 1000, which also bounds what NewCount can return.
  if (count_ > kMaxCount) {
    LstF("%s: count %d is more than a magazine holds, read as %d", entry->GetContext().CStr(), count_, kMaxCount);
    count_ = kMaxCount;
  }
  // Each optional key gets its default before the lookup, so loading again does not keep a value
  // from the previous load. Here -1 makes a new magazine full.
  initCount_ = -1;
  if (const ParamEntryPtr found = entry->FindEntry("initCount")) initCount_ = found->GetInt();
  value_ = 1.0f;
  if (const ParamEntryPtr found = entry->FindEntry("value")) value_ = found->GetFloat();
  reloadAction_ = mt::Text(entry, "reloadAction");
  // The prefix is matched without regard to case, so "ManActReload" and "manactReload" both leave
  // "Reload"; a name without it is kept whole.
  if (reloadAction_.GetLength() >= 6 && strncasecmp(reloadAction_.CStr(), "ManAct", 6) == 0) {
    reloadAction_ = RString(reloadAction_.CStr() + 6);
  }
  quickReload_ = false;
  if (const ParamEntryPtr found = entry->FindEntry("quickReload")) quickReload_ = found->GetBool();
  useAction_ = false;
  if (const ParamEntryPtr found = entry->FindEntry("useAction")) useAction_ = found->GetBool();
  useActionTitle_ = RString();
  if (const ParamEntryPtr found = entry->FindEntry("useActionTitle")) useActionTitle_ = found->GetValueString();
  simpleHeap_ = entry.GetEntry("simpleHeap")->GetBool();
  modelSpecial_ = mt::Text(entry, "modelSpecial");

  // Cleared first, so an empty name or a failed lookup leaves the type without ammunition instead
  // of with the earlier one.
  ammo_ = Ref<AmmoType>();
  const RString ammoName = mt::Text(entry, "ammo");
  if (ammoName.GetLength() > 0) {
    EntityType* const found = OwnerBank().New(ammoName.CStr());
    // Read once per type at load.
    auto* const ammo = dynamic_cast<AmmoType*>(found);
    // The cast also gives null for a null pointer, so a missing class has to be told apart before
    // one of the wrong kind.
    if (found == nullptr) {
      LstF("No ammo class %s for %s", ammoName.CStr(), entry->GetContext().CStr());
    } else if (ammo == nullptr) {
      LstF("Class %s is not ammo for %s", ammoName.CStr(), entry->GetContext().CStr());
    } else {
      ammo_ = Ref<AmmoType>(ammo);
    }
  }

  ammoItems_.clear();
  const ParamEntryPtr items = entry.GetEntry("ammoItems");
  if (items->IsArray()) {
    for (int i = 0; i < items->GetSize(); ++i) ammoItems_.push_back(items->GetItem(i).GetValue());
  }
  // The new names need a fresh lookup. The plain pointers are cleared before the references that
  // keep their types alive.
  ammoItemsResolved_ = false;
  ammoItemTypes_.clear();
  heldAmmoItemTypes_.clear();

  const RString sound = mt::Text(entry, "soundUse");
  soundUse_ = sound.GetLength() > 0 ? TheActionSoundsBank().New(sound, &OwnerBank().Config()) : Ref<ActionSounds>();
}

void MagazineType::InitShape() {
  InventoryItemType::InitShape();
  // The flag limits this type to one use of the ammunition's shape, however often InitShape runs
  // before DeinitShape.
  if (ammo_ != nullptr && !ammoShapeUsed_) {
    ammo_->AddShapeUse();
    ammoShapeUsed_ = true;
  }
}

void MagazineType::DeinitShape() {
  // Undone in the reverse order of InitShape: the ammunition's shape is released before the base
  // gives up its own. Without a recorded use nothing is released.
  if (ammoShapeUsed_ && ammo_ != nullptr) ammo_->ReleaseShapeUse();
  ammoShapeUsed_ = false;
  InventoryItemType::DeinitShape();
}

Object* MagazineType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "Magazine", nullptr)) return scripted;
  return new Magazine(this);
}

const std::vector<MagazineType*>& MagazineType::ResolveAmmoItems() {
  if (ammoItemsResolved_ || ammoItems_.empty()) return ammoItemTypes_;
  // Set before the lookups, so a call that comes back here while a type is being created gets the
  // list as filled so far instead of starting over. It also means failed names are not tried again
  // until the next Load.
  ammoItemsResolved_ = true;
  // One slot per name, null at first, keeps the indices equal to those of `ammoItems_`; callers
  // must expect null entries.
  ammoItemTypes_.assign(ammoItems_.size(), nullptr);
  for (size_t i = 0; i < ammoItems_.size(); ++i) {
    EntityType* const found = OwnerBank().New(ammoItems_[i].CStr());
    // Resolved once for the life of the type.
    auto* const pile = dynamic_cast<MagazineType*>(found);
    if (pile == nullptr) {
      ErrF("unable to create magazine type %s", ammoItems_[i].CStr());
      continue;
    }
    ammoItemTypes_[i] = pile;
    // The returned list holds plain pointers, so this reference is what keeps another pile type
    // alive for as long as the list names it.
    if (pile != this) heldAmmoItemTypes_.emplace_back(pile);
  }
  return ammoItemTypes_;
}

void RegisterMagazineTypes() { InstallMagazineTypeMaker(&magazine_type::MakeMagazineType); }

// Ammunition should be set before InitShape: the shape use is taken on the type held then, while
// DeinitShape releases it on the type held at that moment.
void MagazineType::SetAmmo(AmmoType* ammo) { ammo_ = ammo; }
