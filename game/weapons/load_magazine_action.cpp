#include "game/weapons/load_magazine_action.h"

#include "config/param_archive.h"
#include "config/param_entry.h"
#include "core/strings/c_string.h"
#include "entities/action_params.h"
#include "entities/archive_defaults.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_script_events.h"
#include "entities/weapons_state.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_state.h"
#include "exprscript/game_type.h"
#include "objects/object_actions.h"

namespace load_magazine_action {
namespace {

// A class name longer than this names no configured class.
constexpr uint32_t kMaxClassName = 255;

RString NameOf(const WeaponType* weapon) {
  return weapon != nullptr ? weapon->GetClassName() : RString();
}
RString NameOf(const MuzzleType* muzzle) {
  return muzzle != nullptr ? MuzzleName(*muzzle) : RString();
}

int CompareNoCase(const RString& a, const RString& b) {
  return StrICmp(a.GetLength() > 0 ? a.CStr() : "", b.GetLength() > 0 ? b.CStr() : "");
}

NetworkId IdOf(const Object* object, const NetworkId& fallback) {
  return object != nullptr ? object->GetNetworkId() : fallback;
}

Object* Resolved(const NetworkId& id) {
  return id.IsNull() ? nullptr : TheObjectActionRequestWorld().Target(id);
}

}  // namespace
}  // namespace load_magazine_action

namespace lma = load_magazine_action;

RString MuzzleName(const MuzzleType& muzzle) {
  const ParamEntryPtr& cls = muzzle.ConfigClass();
  return cls.IsValid() ? cls->GetName() : RString();
}

MuzzleType* FindMuzzleByName(const WeaponType& weapon, const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  for (int32_t i = 0; i < weapon.MuzzleCount(); ++i) {
    MuzzleType* const muzzle = weapon.Muzzle(i);
    if (muzzle != nullptr && StrICmp(MuzzleName(*muzzle).CStr(), name) == 0) return muzzle;
  }
  return nullptr;
}

Ref<WeaponType> FindDeclaredWeaponType(const char* className) {
  if (className == nullptr || *className == '\0') return Ref<WeaponType>();
  const Ref<EntityType> type = CurrentWeaponItems().FindWeaponType(className);
  // One cast per name read, on a request or a load, never per frame.
  return Ref<WeaponType>(dynamic_cast<WeaponType*>(type.Get()));
}

ActionMagazineAndMuzzle::ActionMagazineAndMuzzle(int32_t type, Object* target, Object* gunner,
                                                 Object* magazine, const WeaponType* weapon,
                                                 const MuzzleType* muzzle)
    : ActionMagazine(type, target, gunner, magazine),
      weapon_(const_cast<WeaponType*>(weapon)),
      muzzle_(const_cast<MuzzleType*>(muzzle)) {}

NetworkId ActionMagazineAndMuzzle::GunnerId() const {
  return lma::IdOf(Gunner(), gunnerId_);
}

void ActionMagazineAndMuzzle::SetNames(const RString& weapon, const RString& muzzle) {
  weapon_ = FindDeclaredWeaponType(weapon.CStr());
  muzzle_ =
      Ref<MuzzleType>(weapon_ != nullptr ? FindMuzzleByName(*weapon_, muzzle.CStr()) : nullptr);
}

std::vector<uint8_t> ActionMagazineAndMuzzle::WriteParams() const {
  std::vector<uint8_t> out;
  WriteNetworkIdParam(out, GunnerId());
  WriteNetworkIdParam(out, SecondId());
  WriteStringParam(out, lma::NameOf(Weapon()));
  WriteStringParam(out, lma::NameOf(Muzzle()));
  return out;
}

bool ActionMagazineAndMuzzle::ReadParams(std::span<const uint8_t> params) {
  ActionParamReader reader(params);
  NetworkId gunner;
  NetworkId magazine;
  RString weapon;
  RString muzzle;
  if (!ReadObjectRef(reader, gunner) || !ReadObjectRef(reader, magazine) ||
      !ReadStringParam(reader, weapon, lma::kMaxClassName) ||
      !ReadStringParam(reader, muzzle, lma::kMaxClassName) || !reader.Done()) {
    return false;
  }
  gunnerId_ = gunner;
  magazineId_ = magazine;
  // The objects the identities name, each kept when of its field's kind.
  Object* const gunnerObject = lma::Resolved(gunner);
  Object* const magazineObject = lma::Resolved(magazine);
  gunner_ = ObjectLink(
      gunnerObject != nullptr && CastToEntityAI(gunnerObject) != nullptr ? gunnerObject : nullptr);
  magazine_ =
      ObjectLink(magazineObject != nullptr && magazineObject->IsKindOf(NetworkObjectKind::Magazine)
                     ? magazineObject
                     : nullptr);
  SetNames(weapon, muzzle);
  return true;
}

LSError ActionMagazineAndMuzzle::Serialize(ParamArchive& archive) {
  if (const LSError error = Action::Serialize(archive); error != LSOK) return error;
  if (const LSError error = SerializeLink(archive, "gunner", gunner_); error != LSOK) return error;
  if (const LSError error = SerializeLink(archive, "magazine", magazine_); error != LSOK)
    return error;
  RString weapon = lma::NameOf(Weapon());
  RString muzzle = lma::NameOf(Muzzle());
  if (const LSError error = SerializeWithDefault(archive, "weapon", weapon); error != LSOK)
    return error;
  if (const LSError error = SerializeWithDefault(archive, "muzzle", muzzle); error != LSOK)
    return error;
  if (archive.IsLoading() && archive.GetPass() == 1) SetNames(weapon, muzzle);
  return LSOK;
}

bool ActionMagazineAndMuzzle::SetParamsFromScript(GameState& state, const GameArrayType& array) {
  if (array.Size() != 6) {
    state.SetError(EvalDim, {array.Size(), 6});
    return false;
  }
  for (const int index : {4, 5}) {
    if (array[index].GetType() != GameString) {
      state.TypeError(GameString, array[index].GetType());
      return false;
    }
  }
  Object* const gunner = EntityFromValue(array[2]);
  Object* const magazine = EntityFromValue(array[3]);
  gunner_ = ObjectLink(gunner != nullptr && CastToEntityAI(gunner) != nullptr ? gunner : nullptr);
  magazine_ = ObjectLink(
      magazine != nullptr && magazine->IsKindOf(NetworkObjectKind::Magazine) ? magazine : nullptr);
  gunnerId_ = NetworkId();
  magazineId_ = NetworkId();
  SetNames(array[4].GetString(), array[5].GetString());
  return true;
}

bool ActionMagazineAndMuzzle::IsEqual(const Action* other) const {
  if (!ActionMagazine::IsEqual(other)) return false;
  const auto* const theirs = static_cast<const ActionMagazineAndMuzzle*>(other);
  return theirs->GunnerId() == GunnerId() && theirs->Weapon() == Weapon() &&
         theirs->Muzzle() == Muzzle();
}

int ActionMagazineAndMuzzle::Compare(const Action& other) const {
  if (const int order = ActionMagazine::Compare(other)) return order;
  const auto& theirs = static_cast<const ActionMagazineAndMuzzle&>(other);
  if (Weapon() != theirs.Weapon()) {
    if (const int order = lma::CompareNoCase(lma::NameOf(Weapon()), lma::NameOf(theirs.Weapon())))
      return order;
  }
  if (Muzzle() != theirs.Muzzle())
    return lma::CompareNoCase(lma::NameOf(Muzzle()), lma::NameOf(theirs.Muzzle()));
  return 0;
}

Ref<Action> ActionMagazineAndMuzzle::Clone() const {
  auto* const copy =
      new ActionMagazineAndMuzzle(Type(), Target(), Gunner(), MagazineObject(), Weapon(), Muzzle());
  copy->gunnerId_ = gunnerId_;
  copy->magazineId_ = magazineId_;
  copy->fromGUI = fromGUI;
  return Ref<Action>(copy);
}
