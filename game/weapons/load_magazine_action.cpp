/*
 * Carries a weapon type and a muzzle through the network, saves and scripts as class names, and
 * holds them as pointers in between. The three ways in, ReadParams, Serialize and
 * SetParamsFromScript, all end in SetNames, which finds the weapon type first and then looks for
 * the muzzle among that weapon's own. The gunner and the magazine belong to ActionMagazine, whose
 * part comes first when the action is written, read or compared.
 */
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

// No weapon type is written as an empty name, which FindDeclaredWeaponType reads back as null, so
// "none" survives the round trip.
RString NameOf(const WeaponType* weapon) {
  return weapon != nullptr ? weapon->GetClassName() : RString();
}
RString NameOf(const MuzzleType* muzzle) {
  return muzzle != nullptr ? MuzzleName(*muzzle) : RString();
}

// An empty string is replaced by a literal "", so StrICmp gets a terminated string whatever CStr()
// gives for it; an empty name sorts before any other.
int CompareNoCase(const RString& a, const RString& b) {
  return StrICmp(a.GetLength() > 0 ? a.CStr() : "", b.GetLength() > 0 ? b.CStr() : "");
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
  // The lookup returns a general entity type, so the cast also turns a result that is no weapon
  // type into null.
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

void ActionMagazineAndMuzzle::SetNames(const RString& weapon, const RString& muzzle) {
  // The weapon type must be set first: the muzzle is searched in it, and an unknown weapon name
  // leaves both null even if the muzzle name is valid.
  weapon_ = FindDeclaredWeaponType(weapon.CStr());
  muzzle_ =
      Ref<MuzzleType>(weapon_ != nullptr ? FindMuzzleByName(*weapon_, muzzle.CStr()) : nullptr);
}

std::vector<uint8_t> ActionMagazineAndMuzzle::WriteParams() const {
  std::vector<uint8_t> out;
  WriteObjects(out);
  WriteStringParam(out, lma::NameOf(Weapon()));
  WriteStringParam(out, lma::NameOf(Muzzle()));
  return out;
}

bool ActionMagazineAndMuzzle::ReadParams(std::span<const uint8_t> params) {
  ActionParamReader reader(params);
  RString weapon;
  RString muzzle;
  // The names are read into locals, so bytes that fail to read leave the current weapon type and
  // muzzle as they were. Leftover bytes after the second name fail too.
  if (!ReadObjects(reader) || !ReadStringParam(reader, weapon, lma::kMaxClassName) ||
      !ReadStringParam(reader, muzzle, lma::kMaxClassName) || !reader.Done()) {
    return false;
  }
  SetNames(weapon, muzzle);
  return true;
}

LSError ActionMagazineAndMuzzle::Serialize(ParamArchive& archive) {
  if (const LSError error = ActionMagazine::Serialize(archive); error != LSOK) return error;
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
  // Both names are checked before anything is set, so a wrong type leaves the action unchanged.
  for (const int index : {4, 5}) {
    if (array[index].GetType() != GameString) {
      state.TypeError(GameString, array[index].GetType());
      return false;
    }
  }
  SetObjects(EntityFromValue(array[2]), EntityFromValue(array[3]));
  SetNames(array[4].GetString(), array[5].GetString());
  return true;
}

bool ActionMagazineAndMuzzle::IsEqual(const Action* other) const {
  if (!ActionMagazine::IsEqual(other)) return false;
  // This cast relies on the base comparison having accepted the other action, so it must stay
  // behind it.
  const auto* const theirs = static_cast<const ActionMagazineAndMuzzle*>(other);
  return theirs->Weapon() == Weapon() && theirs->Muzzle() == Muzzle();
}

int ActionMagazineAndMuzzle::Compare(const Action& other) const {
  if (const int order = ActionMagazine::Compare(other)) return order;
  const auto& theirs = static_cast<const ActionMagazineAndMuzzle&>(other);
  // Names are built only when the pointers differ. Different types with names equal but for letter
  // case go on to the muzzles.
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
      new ActionMagazineAndMuzzle(Type(), Target(), nullptr, nullptr, Weapon(), Muzzle());
  CopyObjectsTo(*copy);
  return Ref<Action>(copy);
}
