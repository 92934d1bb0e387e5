// What a weapon shows of its state on its model: the fire flash, the
// cartridges seen in the chamber, a loaded magazine's special model, and
// the sources through which the model's animations (drum, bolt, bow
// string, bullets) follow the first muzzle.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "banks/search_paths.h"
#include "entities/animation_source.h"
#include "entities/entity_world.h"
#include "game/inventory/item_suppressor.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"

namespace weapon_display {
namespace {

// Written with `value > 0` so that a NaN, for which every comparison is false, becomes 0 instead
// of reaching an animation.
float Clamped01(float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; }

Time GameTimeNow() { return CurrentEntityWorld().GetGameTime(); }

// The five named sources, interned once and matched by identity.
struct WeaponSourceWords {
  InternedString revolving{"revolving"};
  InternedString reload{"reload"};
  InternedString reloadMagazine{"reloadmagazine"};
  InternedString isEmpty{"isempty"};
  InternedString drawBow{"drawbow"};
};
// Built at the first call, so the interned strings do not depend on the order in which other
// files' static objects are made.
const WeaponSourceWords& WeaponWords() {
  static const WeaponSourceWords words;
  return words;
}

constexpr size_t kBulletPrefixLength = 6;

// The number of a "bullet" + number source; none for another name ("bullet"
// alone included).
std::optional<int32_t> BulletNumber(const InternedString& word) {
  // The length test leaves out the bare word "bullet"; any longer word with that beginning passes,
  // whatever follows.
  if (word.GetLength() <= kBulletPrefixLength || std::strncmp(word.CStr(), "bullet", kBulletPrefixLength) != 0) {
    return std::nullopt;
  }
  // Reads the leading digits: "bullet3" gives 3. With no digits after the prefix the result is 0,
  // which still makes a source, but BulletValue answers 0 for it as for every number below 1.
  const long number = std::strtol(word.CStr() + kBulletPrefixLength, nullptr, 10);
  // `long` has 64 bits on some platforms, so a huge number is held at the 32-bit limit instead of
  // being cut to an unrelated one.
  return static_cast<int32_t>(std::clamp<long>(number, INT32_MIN, INT32_MAX));
}

// A weapon's source: a value of the weapon being animated; 0 on anything
// that is no weapon.
class WeaponValueSource final : public AnimationSource {
 public:
  using Value = float (*)(const Weapon& weapon, int32_t bullet);
  // `value` is a plain function pointer, so the lambdas passed in may capture nothing; the bullet
  // number travels in `bullet_` and is handed back at each call.
  WeaponValueSource(RString name, Value value, int32_t bullet = 0)
      : AnimationSource(std::move(name)), value_(value), bullet_(bullet) {}
  float GetPhase(const ObjectVisualState&, const Entity& entity) const override {
    // A source can be asked about any entity, so the kind is tested before the cast.
    if (!entity.IsKindOf(NetworkObjectKind::Weapon)) return 0.0f;
    return value_(static_cast<const Weapon&>(entity), bullet_);
  }

 private:
  Value value_;
  int32_t bullet_;
};

}  // namespace
}  // namespace weapon_display

// Makes a new source at each call and returns null for a word the weapon does not know. That null
// is what lets WeaponType::GetAnimationSource go on to the item's sources.
Ref<AnimationSource> WeaponAnimationSource(const InternedString& word) {
  namespace wd = weapon_display;
  const wd::WeaponSourceWords& words = wd::WeaponWords();
  using Source = wd::WeaponValueSource;
  const RString name(word.CStr());
  if (word == words.revolving) return Ref<AnimationSource>(new Source(name, [](const Weapon& w, int32_t) { return w.RevolvingValue(); }));
  if (word == words.reload) return Ref<AnimationSource>(new Source(name, [](const Weapon& w, int32_t) { return w.ReloadValue(); }));
  if (word == words.reloadMagazine) {
    return Ref<AnimationSource>(new Source(name, [](const Weapon& w, int32_t) { return w.ReloadMagazineValue(); }));
  }
  if (word == words.isEmpty) return Ref<AnimationSource>(new Source(name, [](const Weapon& w, int32_t) { return w.IsEmptyValue(); }));
  if (word == words.drawBow) return Ref<AnimationSource>(new Source(name, [](const Weapon& w, int32_t) { return w.DrawBowValue(); }));
  // Tried after the fixed names because it has to parse the word; the number found is stored in
  // the source.
  if (const std::optional<int32_t> bullet = wd::BulletNumber(word)) {
    return Ref<AnimationSource>(
        new Source(name, [](const Weapon& w, int32_t n) { return w.BulletValue(n); }, *bullet));
  }
  return Ref<AnimationSource>();
}

Ref<AnimationSource> WeaponType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  // The weapon's names come first, so an item source of the same name is hidden on a weapon.
  if (Ref<AnimationSource> own = WeaponAnimationSource(word)) return own;
  return InventoryItemType::GetAnimationSource(animation, word);
}

// --- source values ---

float Weapon::RevolvingValue() const {
  const Muzzle* const muzzle = GetMuzzle(0);
  if (muzzle == nullptr || muzzle->type == nullptr) return 0.0f;
  const MuzzleType& type = *muzzle->type;
  // `y` is the number of positions in a full turn and `c` the position reached; the result is
  // their quotient. A magazine adds its capacity to `y` and its rounds to `c`.
  float y = static_cast<float>(type.chamberSize);
  const float r = weapon_display::Clamped01(muzzle->reload);
  float c = 0.0f;
  if ((type.ejectType & kEjectRevolving) != 0) {
    // A drum counts down from its size: 6 chambers at cycle 2 give c = 4 and a value of 4/6. Cycle
    // 0 would give a full turn, which is the same place as 0, so it is set to 0.
    c = y - static_cast<float>(muzzle->chamber.cycle);
    if (c == y) c = 0.0f;
  } else {
    // While the reload countdown runs, one chambered round is left out of the count; `f` below
    // puts up to one position back.
    c = static_cast<float>(muzzle->chamber.Count()) - (r > 0.0f ? 1.0f : 0.0f);
  }
  if (const Magazine* const magazine = GetMagazineOfMuzzle(0)) {
    // With one round in a chamber of 1 and 20 in a magazine of 30, at rest, c is 21 and y is 31,
    // so the value is about 0.68.
    c += static_cast<float>(magazine->GetAmmoCount());
    if (magazine->Type() != nullptr) y += static_cast<float>(magazine->Type()->Count());
  }
  // No chamber and no magazine: no drum to turn (a division by 0 otherwise).
  if (y == 0.0f) return 0.0f;
  const Time now = weapon_display::GameTimeNow();
  if (now < muzzle->drumSpinUntil) {
    // `s` is the spin time left in seconds. The extra turn of 6 * s * s positions shrinks to 0 as
    // the time runs out, so the drum slows down onto its true position. With y = 6, c = 4 and half
    // a second left, 1.5 is added and c is 5.5; fmod wraps larger sums back below y.
    const float s = static_cast<float>(muzzle->drumSpinUntil.Milliseconds() - now.Milliseconds()) * 0.001f;
    c = std::fmod(6.0f * s * s + c, y);
  }
  float f = 0.0f;
  if (r > type.drumReloadEnd) {
    // Falls from 1 to 0 as the countdown goes from drumReloadStart to drumReloadEnd: with 0.8 and
    // 0.2, r = 0.5 gives 0.5. The division is reached only with r strictly between the two, so the
    // divisor is above 0.
    f = r >= type.drumReloadStart ? 1.0f : (r - type.drumReloadEnd) / (type.drumReloadStart - type.drumReloadEnd);
  }
  return (f + c) / y;
}

float Weapon::ReloadValue() const {
  const Muzzle* const muzzle = GetMuzzle(0);
  return muzzle != nullptr ? weapon_display::Clamped01(muzzle->reload) : 0.0f;
}

float Weapon::ReloadMagazineValue() const {
  const Muzzle* const muzzle = GetMuzzle(0);
  if (muzzle == nullptr) return 0.0f;
  const float t = muzzle->reloadActionPhase;
  const Magazine* const magazine = GetMagazineOfMuzzle(0);
  if (magazine == nullptr) return t;
  // The part of the magazine's reload still to go. The test for the total avoids a division by 0
  // when no reload time was set.
  const float part =
      magazine->reloadMagazineTotal > 0.0f ? magazine->reloadMagazine / magazine->reloadMagazineTotal : 0.0f;
  // A phase of 0.3 with 2 of 4 seconds left gives 0.8; the sum is held at 1.
  return std::min(t + part, 1.0f);
}

float Weapon::IsEmptyValue() const {
  const Muzzle* const muzzle = GetMuzzle(0);
  // A single chambered cartridge settles it, whatever the magazine holds.
  if (muzzle == nullptr || muzzle->chamber.Count() > 0) return 0.0f;
  const Magazine* const magazine = GetMagazineOfMuzzle(0);
  // The three tests together are the condition of the ?: operator. With an empty chamber the
  // answer is 0 only when a magazine with rounds is in the slot and no reload action is running.
  return magazine == nullptr || muzzle->reloadActionPhase > 0.0f || magazine->GetAmmoCount() == 0 ? 1.0f : 0.0f;
}

float Weapon::DrawBowValue() const {
  const Muzzle* const muzzle = GetMuzzle(0);
  return muzzle != nullptr ? weapon_display::Clamped01(muzzle->bowDraw) : 0.0f;
}

float Weapon::BulletValue(int32_t bullet) const {
  const Muzzle* const muzzle = GetMuzzle(0);
  // Compared with the cartridges present, not with the chamber's size, so numbers past the last
  // cartridge give 0 and the index below stays inside the list.
  if (muzzle == nullptr || bullet < 1 || bullet > muzzle->chamber.Count()) return 0.0f;
  const Cartridge& cartridge = muzzle->chamber.items[bullet - 1];
  if (cartridge.ammo == nullptr) return 0.0f;
  // Three results let the model tell the cases apart: 0 for no round, 0.5 for a cartridge with a
  // negative value, 1 for the others.
  return cartridge.value >= 0.0f ? 1.0f : 0.5f;
}

// --- the model ---

int32_t Weapon::ShownFireFlash() const {
  if (fireFlashIndex < 0) return -1;
  for (const EntityAttachment& attachment : Attachments()) {
    const ItemSuppressor* const suppressor = CastToItemSuppressor(attachment.item.Get());
    // One intact suppressor anywhere among the attachments hides the flash; a ruined one does not.
    if (suppressor != nullptr && !suppressor->IsDestroyed()) return -1;
  }
  return fireFlashIndex;
}

void Weapon::UpdateShapeFromMagazine() {
  // Dropped first, so each early return below leaves the type's model showing.
  magazineModel_ = Ref<LODShape>();
  // Follows the selected muzzle, while the animation sources read the first one. ShownModel only
  // reads the result, so this has to run again whenever the selection, the magazine or its round
  // count changes.
  const Magazine* const magazine = GetMagazineOfMuzzle(currentMuzzle);
  if (magazine == nullptr || magazine->Type() == nullptr || magazine->GetAmmoCount() < 1) return;
  const RString& special = magazine->Type()->ModelSpecial();
  if (special.IsEmpty()) return;
  magazineModel_ = Ref<LODShape>(GShapeBank().New(NormalizeModelName(special.CStr()).CStr(), 0));
}

LODShape* Weapon::ShownModel() const {
  if (magazineModel_ != nullptr) return magazineModel_.Get();
  return weaponType_ != nullptr ? weaponType_->GetShape() : nullptr;
}

void Weapon::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  InventoryItem::Animate(context, level, shadowPass, parent);
  // The magazine's special model brings no flash selection of the weapon's.
  if (weaponType_ == nullptr || magazineModel_ != nullptr) return;
  const LODShape* const model = weaponType_->GetShape();
  if (model == nullptr) return;
  const AnimationSection& flash = weaponType_->FireSection();
  // Each call either shows or hides the flash in this level, so the outcome does not rest on what
  // an earlier call left.
  if (const int32_t shown = ShownFireFlash(); shown >= 0) {
    flash.UnhideLevel(context, *model, level);
    flash.SelectMaterialLevel(context, *model, level, shown);
  } else {
    flash.HideLevel(context, *model, level);
  }
}

bool Weapon::HasProxyContent() const {
  return std::any_of(muzzles_.begin(), muzzles_.end(), [](const Muzzle& muzzle) { return muzzle.chamber.Count() > 0; });
}

Object* Weapon::GetProxyCartridge(int32_t n) {
  int32_t k = n - 1;
  if (k < 0) return nullptr;
  const Cartridge* cartridge = nullptr;
  for (const Muzzle& muzzle : muzzles_) {
    // Each muzzle takes up as many numbers as its chamber has room for, filled or not. With sizes
    // 2 and 6, n = 4 starts as k = 3 and becomes 1 in the second muzzle, its second cartridge.
    const int32_t size = muzzle.type != nullptr ? muzzle.type->chamberSize : 0;
    if (k < size) {
      // An unfilled position gives no cartridge and ends the search; it must not run on into the
      // next muzzle's rounds.
      if (k < muzzle.chamber.Count()) cartridge = &muzzle.chamber.items[k];
      break;
    }
    k -= size;
  }
  const auto* const ammo = cartridge != nullptr ? dynamic_cast<const AmmoType*>(cartridge->ammo.Get()) : nullptr;
  LODShape* const model = ammo != nullptr ? ammo->proxyShape.Get() : nullptr;
  if (model == nullptr) return nullptr;
  // One object serves all cartridges and is replaced when the model differs. A caller should use
  // the returned pointer before asking for the next cartridge, since that call may release it.
  if (cartridgeProxyObject != nullptr && cartridgeProxyObject->GetShape() == model) return cartridgeProxyObject.Get();
  cartridgeProxyObject = Ref<Object>(new Object(model, CreationRecord{}, false));
  return cartridgeProxyObject.Get();
}
