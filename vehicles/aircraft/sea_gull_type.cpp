/*
 * Reads a sea gull type from its config entry and makes the birds and visual states that belong to
 * it. Load cleans the numbers and works out the braking distance, and it also settles whether the
 * type has moves. InitShape depends on that: only with a moves name does it fetch the moves and
 * take a reference on the model's skeleton, which DeinitShape gives back. Registration ties the
 * class name "seagull" to this type.
 */
#include "vehicles/aircraft/sea_gull_type.h"

#include <algorithm>
#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "entities/entity_creation.h"
#include "entities/type_config_reads.h"
#include "game/characters/moves/moves_type_man.h"
#include "models/lod_shape.h"
#include "vehicles/aircraft/sea_gull.h"
#include "vehicles/aircraft/sea_gull_visual_state.h"

namespace sea_gull_type {
namespace {

// Outside input: a value that is no number reads as 0.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

Vector3 FiniteVector(const ParamEntryPtr& entry, const char* key) {
  Vector3 value(0.0f, 0.0f, 0.0f);
  const ParamEntryPtr found = entry ? entry->FindEntry(key) : ParamEntryPtr();
  if (!found) {
    // Reached for a missing key and for a null entry alike. The call's result is dropped, and the
    // vector stays zero.
    RequiredFloat(entry, key);
    return value;
  }
  ReadVector(*found, value);
  return Vector3(Finite(value.x), Finite(value.y), Finite(value.z));
}

// The wave's name: the first item of the sound's parameters.
RString SoundName(const ParamEntryPtr& entry, const char* key) {
  const ParamEntryPtr found = entry ? entry->FindEntry(key) : ParamEntryPtr();
  if (!found) {
    RequiredText(entry, key);
    return RString();
  }
  // A sound may be plain text, which is the name itself, or an array with the name first. An empty
  // array gives an empty name.
  if (!found->IsArray()) return found->GetValueString();
  return found->GetSize() > 0 ? found->GetItem(0).GetValue() : RString();
}

}  // namespace
}  // namespace sea_gull_type

SeaGullType::SeaGullType(const ParamEntryPtr& entry, int32_t variantCode) : EntityType(entry, variantCode) {}

void SeaGullType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using namespace sea_gull_type;
  EntityType::Load(entry, shapeNameOverride);
  minHeight = Finite(RequiredFloat(entry, "minHeight"));
  avgHeight = Finite(RequiredFloat(entry, "avgHeight"));
  maxHeight = Finite(RequiredFloat(entry, "maxHeight"));
  maxSpeed = Finite(RequiredFloat(entry, "maxSpeed"));
  minSpeed = Finite(RequiredFloat(entry, "minSpeed"));
  straightDistance = Finite(RequiredFloat(entry, "straightDistance"));
  acceleration = Finite(RequiredFloat(entry, "acceleration"));
  turning = Finite(RequiredFloat(entry, "turning"));
  airFriction2 = FiniteVector(entry, "airFriction2");
  airFriction1 = FiniteVector(entry, "airFriction1");
  airFriction0 = FiniteVector(entry, "airFriction0");
  canBeShot = RequiredBool(entry, "canBeShot");
  singSound = SoundName(entry, "singSound");
  flySound = SoundName(entry, "flySound");
  // Cleared first so that loading again keeps nothing of an earlier entry. Only an array fills
  // them: a sound given as plain text sets the name above and leaves these at their defaults.
  singSoundPars = SoundPars();
  flySoundPars = SoundPars();
  const auto readSound = [&entry](const char* key, SoundPars& pars) {
    const ParamEntryPtr found = entry ? entry->FindEntry(key) : ParamEntryPtr();
    if (found && found->IsArray()) pars.Load(*found);
  };
  readSound("singSound", singSoundPars);
  readSound("flySound", flySoundPars);
  // Optional, unlike the values above: without it the name stays empty, and the type isn't marked
  // as animated.
  moves = RString();
  if (entry) TryReadText(entry, "Moves", moves);
  // A bird that cannot accelerate brakes at once.
  brakeDistance = acceleration > 0.0f ? maxSpeed * maxSpeed * 0.5f / acceleration * 0.035f : 0.0f;
  // Finite inputs can still overflow when the speed is squared. In the usual case, speed 20 and
  // acceleration 7 give 400 * 0.5 / 7 * 0.035 = 1.
  if (!std::isfinite(brakeDistance)) brakeDistance = 0.0f;
  if (!moves.IsEmpty()) SetAnimated(2);
}

void SeaGullType::InitShape() {
  EntityType::InitShape();
  // Without a name movesType stays unset, which StepMoves, SwitchAction and AnimateBones each test
  // for before they use it.
  if (moves.IsEmpty()) return;
  movesType = TheMovesTypeBank().Get(moves.CStr());
  // Remembers whether a skeleton reference was really obtained, so that DeinitShape releases only
  // what was taken here.
  if (LODShape* const model = GetShape(); model != nullptr) bindsSkeleton_ = model->AddRefSkeleton() != nullptr;
}

void SeaGullType::DeinitShape() {
  EntityType::DeinitShape();
  if (LODShape* const model = GetShape(); model != nullptr && bindsSkeleton_) model->ReleaseSkeletonRef();
  // Cleared so that a second call doesn't release the skeleton again.
  bindsSkeleton_ = false;
  movesType.Free();
}

Object* SeaGullType::CreateEntity(bool flag) { return new SeaGullAuto(this); }

Ref<ObjectVisualState> SeaGullType::CreateVisualState() const {
  // The bird's moves code casts its states to SeaGullVisualState without a check, so a state of
  // another class must not be made here.
  return Ref<ObjectVisualState>(new SeaGullVisualState(this));
}

const FSMConditionFactory& SeaGullType::GetFSMConditionFactory() const { return SeaGullFSMConditions(); }
const FSMActionFactory& SeaGullType::GetFSMActionInFactory() const { return SeaGullFSMActionsIn(); }
const FSMActionFactory& SeaGullType::GetFSMActionOutFactory() const { return SeaGullFSMActionsOut(); }

void RegisterSeaGullType() {
  const auto make = [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
    return static_cast<EntityType*>(new SeaGullType(entry));
  };
  VehicleTypeClasses().Register("seagull", make);
  NonAIVehicleTypeClasses().Register("seagull", make);
}
