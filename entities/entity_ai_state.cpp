// The inventory entity's smaller state: the noise it makes for the agent
// AI, its coarse grid point, the script variables it synchronises, its
// flag and marker lights, what a server that draws nothing answers of its
// drawing, the economy record's setters, its kill and the immediate send
// of its inventory's state.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "core/diagnostics.h"
#include "core/name_hash_crc.h"
#include "entities/ai_noise.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_events.h"
#include "entities/entity_network.h"
#include "entities/type_creation.h"
#include "models/lod_shape.h"
#include "objects/object_network.h"

namespace entity_ai_state {
namespace {

// A null name becomes an empty string, which SetSynchronizedVariable refuses. The cast to unsigned
// char is needed because tolower is undefined for negative char values.
std::string LowerName(const char* name) {
  std::string lower = name != nullptr ? name : "";
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A model name without an extension gets the default one.
std::string ModelFileName(const char* model) {
  std::string name = model != nullptr ? model : "";
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a folder: "data.v2/flag" becomes "data.v2/flag.p3d",
  // while "flag.p3d" stays as it is. An empty name stays empty instead of becoming a bare
  // extension.
  if (!name.empty() && (dot == std::string::npos || (slash != std::string::npos && dot < slash))) name += ".p3d";
  return name;
}

}  // namespace
}  // namespace entity_ai_state

// --- noise ---------------------------------------------------------------------------------------

float EntityAI::GetMovementNoiseFactor() const {
  const LODShape* const model = GetShape();
  const float size = model != nullptr ? model->boundingSphere * GetVisualState().Scale() : 0.0f;
  float base = MakesOwnNoise() ? 0.75f : 0.1f;
  const float speed = CurrentState().ModelSpeed().z;
  // The speed is signed, so moving backward keeps the base factor. With size 2 the limit is 0.2;
  // at speed 5 the result is 0.6 * 5 / 2 + 1.5 = 3. The cap of 4 keeps the factor at 5.5 or less
  // before the type's share.
  if (speed > 0.1f * size) {
    // A model without size moves at full noise at any forward speed.
    base = (size > 0.0f ? std::min(0.6f * speed / size, 4.0f) : 4.0f) + 1.5f;
  }
  // Without a type the entity makes no noise.
  return base * (aiType_ != nullptr ? aiType_->Values().audible : 0.0f);
}

void EntityAI::MakeMovementNoise(const AINoiseParams& params) {
  TheAINoiseSink().AddNoise(this, GetVisualState().Position(), params, GetMovementNoiseFactor());
}

// Accepts only noises the type lists. Adding one that is already active also answers true but
// stores nothing, so its strength counts once in VisualNoise and a single removal ends it.
bool EntityAI::AddVisualNoise(const char* name) {
  if (aiType_ == nullptr || name == nullptr) return false;
  const uint32_t hash = CalcNameHash(name);
  if (aiType_->ContinuousVisualNoises().count(hash) == 0) return false;
  if (std::find(visualNoiseSources_.begin(), visualNoiseSources_.end(), hash) == visualNoiseSources_.end()) {
    visualNoiseSources_.push_back(hash);
  }
  return true;
}

bool EntityAI::RemoveVisualNoise(const char* name) {
  if (name == nullptr) return false;
  const auto found = std::find(visualNoiseSources_.begin(), visualNoiseSources_.end(), CalcNameHash(name));
  if (found == visualNoiseSources_.end()) return false;
  visualNoiseSources_.erase(found);
  return true;
}

// The strengths are looked up in the type on each call, since the entity keeps only the hashes of
// its active noises. A hash the type does not list adds nothing.
float EntityAI::VisualNoise() const {
  if (aiType_ == nullptr) return 0.0f;
  float sum = 0.0f;
  for (const uint32_t hash : visualNoiseSources_) {
    const auto found = aiType_->ContinuousVisualNoises().find(hash);
    if (found != aiType_->ContinuousVisualNoises().end()) sum += found->second;
  }
  return sum;
}

// --- the grid point ------------------------------------------------------------------------------

float EntityAI::GridCellSize() const {
  const float maxSpeed = aiType_ != nullptr ? aiType_->Values().maxSpeed : 0.0f;
  // The last factor turns km/h into metres per second. A maximum speed of 100 gives a cell of
  // about 91.7, while 10 gives about 9.2 and is raised to 20.
  const float cell = maxSpeed * 0.66f * 5.0f * 0.2777778f;
  // A non-finite speed takes the largest cell.
  return std::isfinite(cell) ? std::clamp(cell, 20.0f, 500.0f) : 500.0f;
}

// The reference stays put until the entity is more than a cell away from it, so small movements do
// not change it. A cell is at least 20, which keeps the fmod divisor from being zero.
void EntityAI::UpdateGridReference() {
  const Vector3 position = GetVisualState().Position();
  const float cell = GridCellSize();
  if (!position.IsFinite() || position.Distance(gridReference_) <= cell) return;
  const auto snap = [cell](float value) {
    // Half a cell is added before the remainder is taken off: with a cell of 20, a coordinate of
    // 47 becomes 57 and then 57 - 17 = 40.
    const float shifted = value + 0.5f * cell;
    return shifted - std::fmod(shifted, cell);
  };
  gridReference_ = Vector3{snap(position.x), snap(position.y), snap(position.z)};
}

// --- synchronised variables ----------------------------------------------------------------------

bool EntityAI::SetSynchronizedVariable(const char* name, float value, const RString& expression) {
  const std::string lower = entity_ai_state::LowerName(name);
  if (lower.empty()) return false;
  for (SynchronizedVariable& variable : synchronizedVariables_) {
    if (lower == variable.name.CStr()) {
      variable.value = value;
      variable.expression = expression;
      // The compiled code belongs to the old expression and must go with it.
      variable.compiledCode.reset();
      MarkNetworkDirty(0);
      return true;
    }
  }
  // Only a new name can meet the limit; known variables were updated above and can still change
  // when the list is full.
  if (synchronizedVariables_.size() >= kMaxSynchronizedVariables) {
    LstF("%s synchronises at most %zu variables: \"%s\" is not synchronised", GetDebugName(),
         kMaxSynchronizedVariables, lower.c_str());
    return false;
  }
  synchronizedVariables_.push_back({RString(lower.c_str()), value, expression, nullptr});
  MarkNetworkDirty(0);
  return true;
}

// The pointer leads into the vector, so adding or replacing variables can invalidate it. The
// search ignores case because the name is lowered first.
const EntityAI::SynchronizedVariable* EntityAI::FindSynchronizedVariable(const char* name) const {
  const std::string lower = entity_ai_state::LowerName(name);
  for (const SynchronizedVariable& variable : synchronizedVariables_) {
    if (lower == variable.name.CStr()) return &variable;
  }
  return nullptr;
}

// All or nothing: a list that is too long leaves the present one untouched. The names must already
// be in lower case, because lookups compare a lowered name with the stored text. Unlike
// SetSynchronizedVariable, this does not mark the entity dirty.
bool EntityAI::ReplaceSynchronizedVariables(std::vector<SynchronizedVariable> variables) {
  if (variables.size() > kMaxSynchronizedVariables) return false;
  synchronizedVariables_ = std::move(variables);
  return true;
}

// --- flag and marker lights ----------------------------------------------------------------------

ProxyFlagEntity* EntityAI::EnsureFlag(const char* typeName, const char* modelName) {
  // An existing flag is returned whatever type or model is asked for, so a different one needs the
  // old flag dropped first.
  if (flag_ != nullptr) return flag_.Get();
  const std::string model = entity_ai_state::ModelFileName(modelName);
  Object* const made = typeName != nullptr && typeName[0] != '\0'
                           ? NewNonAIVehicle(typeName, model.c_str(), false)
                           : nullptr;
  // The kind is checked before the cast, as the type name decides what was created and need not
  // give a flag.
  ProxyFlagEntity* const flag =
      made != nullptr && made->IsKindOf(NetworkObjectKind::ProxyFlag) ? static_cast<ProxyFlagEntity*>(made) : nullptr;
  if (flag == nullptr) {
    // What was made and is no flag goes with the reference taken here.
    const Ref<Object> discarded(made);
    LstF("No flag - %s,%s,%s", GetDebugName(), model.c_str(), typeName != nullptr ? typeName : "");
    ErrF("%s", "No flag");
    return nullptr;
  }
  flag_ = flag;
  return flag;
}

bool EntityAI::AddMarkerLight(LightPositionedColored& light, int32_t blinking, bool nightVision) {
  if (blinking != 0 && blinking != 1) {
    ErrF("Bad light type %d in %s", blinking, aiType_ != nullptr ? aiType_->GetClassName().CStr() : "");
    return false;
  }
  // The index runs from 0 to 3: steady is 0, blinking 1, and night vision adds 2. This is why
  // other blinking values are refused above.
  lights_[(nightVision ? 2 : 0) + blinking].push_back(Ref<LightPositionedColored>(&light));
  hasMarkerLights_ = true;
  // An idle step would not reach UpdateMarkerLights, so the new light has to wake it.
  WakeStep();
  return true;
}


// The flag must fall together with the lists: SimulateBusy reads it to decide whether the lights
// have to be made again when the switch is on.
void EntityAI::ReleaseMarkerLights() {
  for (std::vector<Ref<LightPositionedColored>>& list : lights_) list.clear();
  hasMarkerLights_ = false;
}

// --- drawing -------------------------------------------------------------------------------------

bool EntityAI::IsPointAnimated(int32_t level, int32_t point) const {
  // An item held in an inventory counts as animated at each point, whatever its own model says,
  // and so does an entity whose pilot light is on.
  return Entity::IsPointAnimated(level, point) || InventoryParent() != nullptr || pilotLight_;
}

bool EntityAI::DrawsHiddenSelectionsAsEntity() const {
  return aiType_ == nullptr || aiType_->HiddenSelections().selections.Size() == 0;
}

// Blends toward no rotation: weight 0.25 takes 0.75 of the orientation and 0.25 of the identity.
// Weights of zero or less, and NaN, leave the orientation unchanged.
Matrix3 EntityAI::WeightProxyOrientation(const Matrix3& orientation, float weight) {
  if (!(weight > 0.0f)) return orientation;
  Matrix3 identity;
  identity.SetIdentity();
  if (weight >= 1.0f) return identity;
  Matrix3 blended;
  blended.Scale(orientation, 1.0f - weight);
  Matrix3 toward;
  toward.Scale(identity, weight);
  blended += toward;
  // A weighted sum of two rotations is in general no rotation, so the axes are rebuilt from its
  // direction and up.
  blended.SetDirectionAndUpFromSelf();
  return blended;
}

// --- the economy's record ------------------------------------------------------------------------

EconomyLink* EntityAI::SetEconomySourceKind(int32_t kind) {
  // As in the setters below, nothing is written without an economy record, and the returned
  // pointer is then null, which tells the caller so.
  if (economyLink_ != nullptr) economyLink_->sourceKind = kind;
  return economyLink_.get();
}

EconomyLink* EntityAI::SetEconomyEventSpawnIndex(int32_t index) {
  if (economyLink_ != nullptr) economyLink_->eventSpawnIndex = index;
  return economyLink_.get();
}

EconomyLink* EntityAI::SetEconomyLifetime(float seconds) {
  // A non-finite lifetime is stored as 0, so that NaN or infinity does not enter the countdown.
  if (economyLink_ != nullptr) economyLink_->lifetime = std::isfinite(seconds) ? seconds : 0.0f;
  return economyLink_.get();
}

EconomyLink* EntityAI::SetEconomyLootGroup(WRLoot_Group* group) {
  if (economyLink_ != nullptr) economyLink_->lootGroup = group;
  return economyLink_.get();
}

EconomyLink* EntityAI::SetEconomyZone(InfectedZone* zone) {
  if (economyLink_ != nullptr) economyLink_->zone = zone;
  return economyLink_.get();
}

// --- kill and network ----------------------------------------------------------------------------

void EntityAI::Destroy(Object* killer, float damage) {
  // The event is raised on the server only, and before the base class destroys the entity, so
  // handlers run ahead of that step.
  if (CurrentObjectNetwork().IsServer()) {
    static const int32_t kKilled = EntityEventTypeFromName("Killed");
    OnEventWithObject(kKilled, killer);
  }
  Entity::Destroy(killer, damage);
  // The earlier time is kept, so destroying the entity again does not move its time of death.
  whenDestroyed_ = std::min(whenDestroyed_, Now());
}

// Sends the state of the attached items and the cargo, but not that of the entity itself.
void EntityAI::RefreshInventoryNetwork() {
  EntityNetwork& network = CurrentEntityNetwork();
  for (const EntityAttachment& attachment : attachments_) {
    if (attachment.item != nullptr) network.SendObjectStateNow(*attachment.item);
  }
  if (cargo_ != nullptr) {
    cargo_->AnyItem([&network](EntityAI& item) {
      network.SendObjectStateNow(item);
      return false;
    });
  }
}
