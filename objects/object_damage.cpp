// The damage state of an object: hits computed into results, applied at the
// World's postponed-event pass, and the destroyed and repaired transitions.

#include "objects/object_damage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/admin_log.h"
#include "config/class_db.h"
#include "core/diagnostics.h"
#include "network/manager/network_manager.h"
#include "network/transport/session/session_control.h"
#include "objects/object.h"
#include "objects/object_network.h"
#include "objects/object_references.h"

namespace {

// The largest damage a record keeps, and the largest a single hit gives.
constexpr float kMaxStoredDamage = 1000.0f;
// Applies after the armour factor and before any falloff or area share, so that later scaling
// works on the capped value.
constexpr float kMaxHitDamage = 2000.0f;
constexpr size_t kMaxLoggedNameLength = 128;

}  // namespace

// The shorter array is extended with zeros before the loop, so the loop can index by the other's
// length. Adding components {0.1, 0.2, 0.3} to {0.5} gives {0.6, 0.2, 0.3}.
DoDamageResult& DoDamageResult::operator+=(const DoDamageResult& other) {
  damage += other.damage;
  if (componentDamage.size() < other.componentDamage.size()) componentDamage.resize(other.componentDamage.size(), 0.0f);
  for (size_t i = 0; i < other.componentDamage.size(); ++i) componentDamage[i] += other.componentDamage[i];
  return *this;
}

// The links are resolved now and not when the hit was queued, so the shooter can be null here even
// if there was one then. ApplyDoDamage and LogKill accept a null shooter.
void EventApplyDoDamage::Process() {
  Object* const object = object_.Get();
  if (object == nullptr) return;
  object->ApplyDoDamage(result_, shooter_.Get(), ammo_.Get(), hit_);
}

std::string AdminLogName(const std::string& name) {
  std::string printable = PrintableText(name);
  // The cut comes after the replacement, so the limit holds for the text that is returned.
  if (printable.size() > kMaxLoggedNameLength) printable.resize(kMaxLoggedNameLength);
  return printable;
}

// --- the stored value --------------------------------------------------------------------------

float Object::GetDamage() const { return damage_ != nullptr ? damage_->damage : 0.0f; }

// True means the caller must drop the value. The flag limits the report to one per object; further
// bad values are refused silently.
bool Object::RefuseNonFiniteDamage(float value) {
  if (std::isfinite(value)) return false;
  if (!nonFiniteDamageReported_) {
    nonFiniteDamageReported_ = true;
    LstF("Damage that is not a finite number refused for %s", GetDebugName());
  }
  return true;
}

// Stores the value and nothing more: the destroyed flag, the phase and the effects are left to
// SetDamage and ApplyDoDamage, which compare the state before and after. A change below 1e-6 is
// ignored and marks nothing dirty.
void Object::SetDamageRaw(float value) {
  if (RefuseNonFiniteDamage(value)) return;
  if (std::fabs(value - GetDamageClamped()) < 1e-6f) return;
  if (value <= 0.0f) {
    // No record stands for zero damage. The link to the effect entity lives in the record too, so
    // a caller that wants the effect deleted must do it before this.
    damage_.reset();
    return;
  }
  if (damage_ == nullptr) damage_ = std::make_unique<ObjectDamage>();
  damage_->damage = std::min(value, kMaxStoredDamage);
  MarkNetworkDirty(NMCUpdateDamage);
}

// Runs the transition that the new value causes in either direction. The old state is read first,
// because after SetDamageRaw it can no longer be told whether the object was already destroyed.
void Object::SetDamage(float value, bool local) {
  if (RefuseNonFiniteDamage(value)) return;
  const bool wasDestroyed = IsDestroyed();
  // Must precede SetDamageRaw: a value of 0 drops the record, and with it the only link to the
  // effect entity.
  if (wasDestroyed && value < 1.0f) DestroyEffectEntity();
  SetDamageRaw(value);
  // A map object (creator 1) needs a registered network identity before its damage can be sent.
  if (CurrentObjectNetwork().IsServer() && GetNetworkId().creator == 1) CurrentObjectNetwork().CreateLocalObject(*this);
  if (wasDestroyed) {
    // Back below 1.0 from destroyed: the flag is cleared, smoke is allowed again and the collapse
    // is undone by going to phase 0. A destroyed object that stays at 1.0 or above keeps its
    // state, and Destroy does not run again.
    if (GetDamage() < 1.0f) {
      objectFlags_ = static_cast<uint8_t>((objectFlags_ & ~kDestroyed) | kCanSmoke);
      ApplyDestroyPhase(0);
    }
  } else if (IsDestroyed()) {
    // No shooter is known here, so an EntityAI with an id of 0 or above is passed as its own
    // killer; other objects are destroyed with none.
    Object* const killer = IsKindOf(NetworkObjectKind::EntityAI) && GetObjectIdValue() >= 0 ? this : nullptr;
    Destroy(killer, value);
    if (killer != nullptr) ResetStateHistory();
  }
  MarkNetworkDirty(NMCUpdateDamage);
}

void Object::Repair(float amount) {
  // A negative amount passes this test even on an undamaged object, and then adds damage: -0.3 on
  // a whole object stores 0.3.
  if (GetDamageClamped() <= 0.0f && amount >= 0.0f) return;
  if (!std::isfinite(amount)) return;
  if (damage_ == nullptr) damage_ = std::make_unique<ObjectDamage>();
  float left = damage_->damage - amount;
  if (left < 1e-6f) left = 0.0f;
  // The result is held to 1.0 however far the damage had gone beyond it: 3.0 repaired by 0.5
  // becomes 1.0, not 2.5.
  damage_->damage = std::min(left, 1.0f);
  if (damage_->damage <= 0.0f) damage_.reset();
  if (GetDamageClamped() < 0.9f) {
    DestroyEffectEntity();
    objectFlags_ |= kCanSmoke;
  }
  objectFlags_ &= static_cast<uint8_t>(~kDestroyed);
  ApplyDestroyPhase(0);
}

void Object::ResetDamage() {
  damage_.reset();
  objectFlags_ = static_cast<uint8_t>((objectFlags_ & ~kDestroyed) | kCanSmoke);
  ApplyDestroyPhase(0);
}

// An object is left out of a save only when it is not flagged destroyed, may still smoke, has no
// damage and has a negative id. An id of 0 or above is enough to have it saved even when unharmed.
bool Object::NeedsSave() const {
  const bool untouched = !IsDestroyedFlag() && (objectFlags_ & kCanSmoke) != 0 && !(GetDamage() > 0.0f) &&
                         GetObjectIdValue() < 0;
  return !untouched;
}

// Decided by the destroyed flag and not by the damage value. Destroyed trees and tents stop
// colliding; other types keep their collision.
bool Object::HasCollision() const {
  const DestructType type = GetDestructType();
  return !(IsDestroyedFlag() && (type == DestructType::Tree || type == DestructType::Tent));
}

float Object::GetArmor() const { return shape_ != nullptr ? shape_->armor : 200.0f; }

// Armour of 1e-10 or less gives 1e10 instead of a division by zero. An object without a shape has
// armour 200, so 0.005 here.
float Object::GetInvArmor() const {
  const float armor = GetArmor();
  return armor > 1e-10f ? 1.0f / armor : 1e10f;
}

bool Object::CanBeDamaged(const DoDamageResult&, Object*, ObjectType*) const {
  return GetDestructType() != DestructType::NoDestruct;
}

// --- hits --------------------------------------------------------------------------------------

void Object::DoDamage(DoDamageResult& result, const Vector3& position, float damage, float range, ObjectType* ammo,
                      bool useThreshold) {
  // The sign of range picks the model: above 0 the damage falls off with distance, below 0 it is a
  // direct hit of radius |range|. The callers here have already divided damage by the armour, so
  // GetArmor() * damage below gives the factor the value before that division.
  if (RefuseNonFiniteDamage(damage) || RefuseNonFiniteDamage(range)) return;
  // Armour per difficulty only helps players' vehicles and the player's
  // person, which plain objects never are.
  damage *= GetDamageFactor(result, position, GetArmor() * damage, range);
  damage = std::min(damage, kMaxHitDamage);
  const float t = shape_ != nullptr ? shape_->geometrySphere : 0.0f;
  const float m = position.Size();
  if (range > 0.0f) {
    // The falloff is (range / distance)^4, held to 1 within range, taken at three distances: the
    // near surface of the geometry sphere (v), its centre (w) and its far side (z). With t = 2, m
    // = 4 and range = 2, v is 1, w is 16/256 = 0.0625 and z is 16/1296 = 0.012, so the hit gives
    // about 0.355 of damage.
    const float u = std::max(m - t, 0.0f) * std::max(m - t, 0.0f);
    const float r2 = range * range;
    const float r4 = r2 * r2;
    const float v = u > r2 ? r4 / (u * u) : 1.0f;
    const float w = r2 < m * m ? r4 / (m * m * m * m) : 1.0f;
    const float mt2 = (m + t) * (m + t);
    const float z = r2 < mt2 ? r4 / (mt2 * mt2) : 1.0f;
    const float threshold = useThreshold ? 0.001f : 0.0f;
    // The near surface has the largest of the three factors, so testing it alone decides whether
    // the hit counts at all. The factor 0.33 makes the sum roughly a mean.
    if (v * damage > threshold) result.damage += static_cast<float>(0.33 * damage * (w + v + z));
    return;
  }
  // Without a geometry radius a direct value has no area to cover.
  if (!(t > 0.0f)) return;
  float r = std::fabs(range);
  if (range == 0.0f) {
    ErrF("Obsolete direct damage value");
    // With no range given, the radius comes from the damage and is held to t, so the share below
    // is at most 1.
    r = std::min(2.0f * damage, t);
  }
  // The share is the ratio of two circle areas: a radius of 2.7 against a geometry radius of 5.4
  // gives a quarter of the damage.
  result.damage += (r / t) * (r / t) * damage;
}

// This version has one damage total, so it ignores the shooter and the component index. It also
// passes no threshold, so any positive damage counts.
void Object::DoHit(DoDamageResult& result, const HitContext& hit, float damage, float range, Object*, int32_t) {
  DoDamage(result, hit.position, damage, range, hit.ammo.Get(), false);
}

// Turns an impact into a hit scaled by inverse mass and inverse armour. With inverse mass 0.01,
// damage 100 and armour 200, a is 1 and d is 0.05. Values of 0.01 or less are dropped, which keeps
// slight contacts from adding up.
void Object::ComputeHit(DoDamageResult& result, Object* shooter, float damage, const Vector3& position) {
  const float a = GetInvMass() * damage;
  const float d = GetInvArmor() * a * 10.0f;
  if (!(d > 0.01f)) return;
  const float radius = shape_ != nullptr ? shape_->boundingSphere : 0.0f;
  const HitContext hit{position, nullptr};
  // The range is positive for an object with a shape, so DoDamage takes its falloff branch with
  // 0.3 of the scaled bounding radius.
  DoHit(result, hit, d, 0.3f * (GetVisualState().Scale() * radius), shooter, -1);
}

// Only the server computes and queues the hit. The damage is unchanged on return; it changes when
// the queued event is processed.
void Object::Hit(Object* shooter, float damage, const Vector3& position) {
  if (!CurrentObjectNetwork().IsServer()) return;
  DoDamageResult result;
  ComputeHit(result, shooter, damage, position);
  ApplyDamageResult(result, shooter, nullptr, HitContext{});
}

bool Object::TakesExplosions() const {
  return GetObjectKind() != ObjectKind::Temporary && GetObjectKind() != ObjectKind::Effect;
}

void Object::ExplosionHit(DoDamageResult& result, const HitContext& hit, float energy, float factor, Object* owner,
                          int32_t index) {
  if (!(energy > 0.0f) || !TakesExplosions() || !CanBeDamaged(result, owner, hit.ammo.Get()) || shape_ == nullptr)
    return;
  // The negative range selects the direct branch of DoDamage, with a radius that grows with the
  // square root of the energy: energy 100 gives 2.7.
  DoHit(result, hit, energy * GetInvArmor() * factor, -0.27f * std::sqrt(energy), owner, index);
}

// Unlike ExplosionHit, this hands the caller's range on unchanged, so a positive one gives falloff
// with distance.
void Object::ExplosionDamage(DoDamageResult& result, const HitContext& hit, float damage, float range) {
  if (!TakesExplosions() || !CanBeDamaged(result, nullptr, hit.ammo.Get())) return;
  DoHit(result, hit, damage * GetInvArmor(), range, nullptr, -1);
}

void Object::ApplyDamageResult(const DoDamageResult& result, Object* shooter, ObjectType* ammo, const HitContext& hit) {
  if (!result.HasDamage() || !CanBeDamaged(result, shooter, ammo) || !CurrentObjectNetwork().IsServer()) return;
  // A map object is registered first, so that its damage can be sent.
  if (GetNetworkId().creator == 1) CurrentObjectNetwork().CreateLocalObject(*this);
  // Applying is postponed, so the object may be gone by then; the event holds a link to it and its
  // own copy of the result.
  ApplyDoDamageDelayed(*this, result, shooter, ammo, hit);
}

// Uses the raw setter on purpose of order: ApplyDoDamage must still call OnHit before it runs the
// destruction. Component values are not used here.
void Object::ApplyDamageResultNow(const DoDamageResult& result, Object*, ObjectType*) {
  SetDamageRaw(GetDamage() + result.damage);
}

void Object::ApplyDoDamageDelayed(Object& object, const DoDamageResult& result, Object* shooter, ObjectType* ammo,
                                  const HitContext& hit) {
  CurrentObjectWorld().PostponeEvent(Ref<PostponedObjectEvent>(new EventApplyDoDamage(object, result, shooter, ammo, hit)));
}

void Object::ApplyDoDamage(const DoDamageResult& result, Object* shooter, ObjectType* ammo, const HitContext&) {
  // Read before the damage is added. A further hit on a destroyed object still adds damage and
  // reaches OnHit, but Destroy and the kill log run only for the hit that crosses over.
  const bool wasDestroyed = IsDestroyed();
  ApplyDamageResultNow(result, shooter, ammo);
  OnHit(shooter, result.damage, ammo, wasDestroyed);
  bool justDestroyed = false;
  if (!wasDestroyed && IsDestroyed()) {
    Destroy(shooter, GetDamage());
    justDestroyed = true;
  }
  if (shooter != nullptr && shooter->IsSoldier()) SetLastAttackerId(shooter->PlayerIdText());
  LogKill(shooter, justDestroyed);
}

// Logs only a soldier killed by another soldier. A missing killer and a suicide are left out, as
// are hits on someone already dead.
void Object::LogKill(Object* killer, bool justDestroyed) {
  if (!justDestroyed || killer == nullptr || killer == this || !IsSoldier() || !killer->IsSoldier()) return;
  AdminLogF("Player \"%s\"(id=%s) has been killed by player \"%s\"(id=%s)", AdminLogName(GetPersonName()).c_str(),
            AdminLogName(PlayerIdText()).c_str(), AdminLogName(killer->GetPersonName()).c_str(),
            AdminLogName(killer->PlayerIdText()).c_str());
}

// --- the destruction's effect entity -----------------------------------------------------------

Object* Object::EffectEntity() const { return damage_ != nullptr ? damage_->effect.Get() : nullptr; }

// Needs the damage record, since the link is kept there; without a record there is nothing to
// delete.
void Object::DestroyEffectEntity() {
  if (Object* const effect = EffectEntity()) effect->DeleteAsEffect();
}

// Clearing kCanSmoke makes CanSmoke() false, so a later Destroy starts no second effect until a
// repair or reset sets the flag again.
void Object::AttachEffectEntity(Object& entity) {
  if (damage_ == nullptr) damage_ = std::make_unique<ObjectDamage>();
  damage_->effect = ObjectLink(&entity);
  objectFlags_ &= static_cast<uint8_t>(~kCanSmoke);
}

// --- the saved state ---------------------------------------------------------------------------

namespace {

// The members written only when they differ from their defaults, tested
// for all at once on the first pass of a load: nearly always none is there.
enum DefaultedMember : uint32_t {
  // Each value is both the index into kDefaultedNames and the bit number in present_, so the two
  // lists must keep the same order.
  kStoredCanSmoke,
  kStoredIsDestroyed,
  kStoredDestroyed,
  kStoredDammage,
  kStoredDestroyPhase,
  kDefaultedCount
};
// These strings are the member names in the archive; changing one, even its spelling, makes
// existing saves lose that value.
constexpr const char* kDefaultedNames[kDefaultedCount] = {"canSmoke", "isDestroyed", "destroyed", "dammage",
                                                          "destroyPhase"};

// The defaulted members a load's first pass finds in the archive.
class DefaultedMembers {
 public:
  explicit DefaultedMembers(const ParamArchive& archive)
      : firstPass_(archive.IsLoading() && archive.GetPass() == 1),
        present_(firstPass_ ? archive.ExistingMembers(Names()) : 0) {}

  // A value with a default: not written when equal to it, the default when
  // the member is absent.
  template <class T, class Call>
  LSError Serialize(ParamArchive& archive, DefaultedMember member, T& value, T defaultValue, Call call) const {
    if (archive.IsSaving() && value == defaultValue) return LSOK;
    // Bit n of the mask stands for name n. A mask of binary 01000 means only "dammage" is there,
    // so the other four take their defaults without a lookup.
    if (firstPass_ && (present_ >> member & 1u) == 0) {
      value = defaultValue;
      return LSOK;
    }
    return call(kDefaultedNames[member], value);
  }
  LSError Bool(ParamArchive& archive, DefaultedMember member, bool& value, bool defaultValue) const {
    return Serialize(archive, member, value, defaultValue,
                     [&](const char* n, bool& v) { return archive.SerializeBool(n, v, 1); });
  }
  LSError Float(ParamArchive& archive, DefaultedMember member, float& value, float defaultValue) const {
    return Serialize(archive, member, value, defaultValue,
                     [&](const char* n, float& v) { return archive.SerializeFloat(n, v, 1); });
  }
  LSError Int(ParamArchive& archive, DefaultedMember member, int32_t& value, int32_t defaultValue) const {
    return Serialize(archive, member, value, defaultValue,
                     [&](const char* n, int32_t& v) { return archive.SerializeInt(n, v, 1); });
  }

 private:
  static const MemberNames& Names() {
    static const MemberNames names(kDefaultedNames, kDefaultedCount);
    return names;
  }

  // Must stay declared before present_, whose initialiser reads it.
  bool firstPass_;
  uint32_t present_;
};

}  // namespace

LSError Object::Serialize(ParamArchive& archive) {
  // Every member is read on the first pass: a later pass of a load changes
  // nothing (below version 1 the id still goes back to its default).
  if (archive.IsLoading() && archive.GetPass() != 1 && archive.GetArVersion() >= 1) return LSOK;
  const bool loadPass = archive.IsLoading() && archive.GetPass() == 1;
  if (const LSError result = SerializeObjectId(*this, archive); result != LSOK) return result;
  // Follows the loaded id, one lower: id 5 gives creation id 4.
  if (loadPass && GetObjectIdValue() >= 0) creationId_ = static_cast<int32_t>(GetObjectIdValue() - 1);
  const DefaultedMembers defaulted(archive);

  bool canSmoke = (objectFlags_ & kCanSmoke) != 0;
  if (const LSError result = defaulted.Bool(archive, kStoredCanSmoke, canSmoke, true); result != LSOK) return result;
  // On saving, the flags are only read; they are written back on the loading pass alone.
  if (loadPass) objectFlags_ = static_cast<uint8_t>(canSmoke ? objectFlags_ | kCanSmoke : objectFlags_ & ~kCanSmoke);
  bool destroyed = IsDestroyedFlag();
  if (const LSError result = defaulted.Bool(archive, kStoredIsDestroyed, destroyed, false); result != LSOK)
    return result;
  if (loadPass) objectFlags_ = static_cast<uint8_t>(destroyed ? objectFlags_ | kDestroyed : objectFlags_ & ~kDestroyed);

  // The factor is 1/255, turning the byte into 0 to 1: phase 128 is saved as about 0.502. The name
  // "destroyed" holds this phase, while "dammage" holds the damage.
  float phase = static_cast<float>(destroyPhase_) * 0.003921569f;
  float damage = GetDamage();
  if (archive.IsSaving() && !std::isfinite(damage)) LstF("Saving infinite damage in %s", GetDebugName());
  if (const LSError result = defaulted.Float(archive, kStoredDestroyed, phase, 0.0f); result != LSOK) return result;
  // A phase that is not finite is ignored. A finite one also sets the destroyed flag, replacing
  // what "isDestroyed" gave above.
  if (loadPass && std::isfinite(phase)) {
    // With a negative id the phase goes through SetDestroyPhase, which also deforms the transform.
    // With an id, only the number and the flag are set and the transform is left alone.
    if (GetObjectIdValue() < 0) {
      SetDestroyPhase(phase);
    } else {
      destroyPhase_ = static_cast<uint8_t>(std::clamp(std::rint(phase * 255.0f), 0.0f, 255.0f));
      objectFlags_ = static_cast<uint8_t>(destroyPhase_ != 0 ? objectFlags_ | kDestroyed : objectFlags_ & ~kDestroyed);
    }
  }
  if (const LSError result = defaulted.Float(archive, kStoredDammage, damage, 0.0f); result != LSOK) return result;
  // The raw setter keeps a load from running Destroy, which would create effects and tell the
  // neighbours again.
  if (loadPass) SetDamageRaw(damage);

  int32_t storedPhase = destroyPhase_;
  if (const LSError result = defaulted.Int(archive, kStoredDestroyPhase, storedPhase, 0); result != LSOK)
    return result;
  if (loadPass) {
    // Clamped before narrowing, so 300 becomes 255 and does not wrap to 44. If this equals the
    // phase already set above, ApplyDestroyPhase returns at once and nothing is deformed twice.
    const auto loaded = static_cast<uint8_t>(std::clamp(storedPhase, 0, 255));
    if (GetObjectIdValue() < 0) {
      ApplyDestroyPhase(loaded);
    } else {
      destroyPhase_ = loaded;
    }
  }
  return LSOK;
}
