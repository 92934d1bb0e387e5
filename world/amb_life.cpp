/*
 * Keeps a cost account of small creatures around the camera and spawns or releases them to fit a
 * budget. The manager builds areas from configuration and passes camera and time to them; each
 * area's refill compares its running cost with the budget, then picks a species by chance and
 * places a creature. Entity hooks come back through the area interface to ask whether a creature
 * may live, how hard it should leave, and to return its cost on deletion. Types, random numbers,
 * ground height and entity creation go through one replaceable services object.
 */
#include "world/amb_life.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <utility>

#include "config/param_archive.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/math/vector3.h"
#include "core/random/random_generator.h"
#include "core/strings/c_string.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/landscape.h"
#include "static_objects/effect_things.h"
#include "world/environment_values.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_input.h"
#include "world/world_preload_checks.h"

namespace amb_life {

AmbLifeServices* installedServices = nullptr;

// The text of a member, empty (with the configuration's "No entry" report)
// when it is missing.
RString MemberText(const ParamEntry& owner, const char* name) { return owner.GetEntry(name)->GetValueString(); }

// Compiles the member's text; a failure is reported with the member's path.
void CompileMember(SimpleExpressionCode& code, const ParamEntry& owner, const char* name) {
  const RString text = MemberText(owner, name);
  if (!CompileEnvExpression(code, text.CStr())) {
    // Whatever the failed compile left is replaced by an empty code, so later evaluations do not
    // run a partial one.
    code = SimpleExpressionCode{};
    LstF("Bad expression in %s", owner.GetContext(name).CStr());
  }
}

Vector3 CameraPosition(const Object* camera) {
  return camera != nullptr ? camera->GetTransform().position : UnsetAmbientCamera();
}

}  // namespace amb_life

// An exact marker, not a real place: the test below compares with == and needs all three
// coordinates to match.
Vector3 UnsetAmbientCamera() { return {FLT_MAX, FLT_MAX, FLT_MAX}; }

bool IsAmbientCameraUnset(const Vector3& camera) {
  return (camera.x == FLT_MAX && camera.y == FLT_MAX && camera.z == FLT_MAX) ||
         (camera.x == -FLT_MAX && camera.y == -FLT_MAX && camera.z == -FLT_MAX);
}

Ref<EntityType> AmbLifeServices::CreateType(const char* className) {
  return Ref<EntityType>(GVehicleTypeBank().New(className));
}

float AmbLifeServices::SurfaceYAboveWater(World& world, float x, float z) {
  const Landscape* const landscape = world.ObjectLandscape();
  return landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr) : 0.0f;
}

Entity* AmbLifeServices::CreateEntityAt(World&, EntityType& type, const Matrix4& transform) {
  // Made as every effect entity is, lit and still: an effect thing joins
  // the World's cloudlets, any other creature its vehicles.
  return CreateEffectEntity(type, transform, Vector3{}, true);
}

float AmbLifeServices::Random() { return RandomFloat(); }

bool AmbLifeServices::TakeDebugSwitch() { return TheWorldInput().GetCheat(1, true); }

AmbLifeServices& TheAmbLifeServices() {
  static AmbLifeServices standIn;
  return amb_life::installedServices != nullptr ? *amb_life::installedServices : standIn;
}

// The pointer is not owned, so the object must outlive its installation; the returned one lets a
// caller restore what was there.
AmbLifeServices* InstallAmbLifeServices(AmbLifeServices* services) {
  return std::exchange(amb_life::installedServices, services);
}

bool IAmbLifeArea::MayLive(Entity& entity, Object* camera) {
  return camera == nullptr || IsInside(amb_life::CameraPosition(camera), entity);
}

float IAmbLifeArea::LeaveFactor(const Entity& entity, const Object* camera) {
  return camera != nullptr ? GetLeaveFactor(amb_life::CameraPosition(camera), entity) : 0.0f;
}

// Without a camera object the area receives the unset position, which is harmless because the
// area's refund does not depend on the camera.
void IAmbLifeArea::OnDelete(Entity& entity, Object* camera) {
  OnEntityDeleted(amb_life::CameraPosition(camera), entity);
}

AmbLifeArea::AmbLifeArea(World& world, const ParamEntry& areaClass) : world_(world), name_(areaClass.GetName()) {
  // 1.
  radius_ = areaClass.GetEntry("radius")->GetFloat();
  // 2.
  amb_life::CompileMember(costCode_, areaClass, "cost");
  // 4.
  const ParamEntryPtr species = areaClass.FindEntry("Species");
  const int count = species && species->IsClass() ? species->GetEntryCount() : 0;
  AmbLifeServices& services = TheAmbLifeServices();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr member = species->GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    AmbLifeSpecies& added = species_.emplace_back();
    const RString typeName = member->GetName();
    added.type = services.CreateType(typeName.CStr());
    if (added.type == nullptr) {
      // The species stays in the list with a null type, so it keeps its share of the
      // probabilities; SpawnOne drops the choice when it comes up.
      LstF("%s: Cannot create ambient entity type %s", member->GetContext().CStr(), typeName.CStr());
    }
    added.cost = member->GetEntry("cost")->GetFloat();
    amb_life::CompileMember(added.probability, *member, "probability");
    // Gathers each variable once across all species, so a choice evaluates it once however many
    // expressions read it.
    for (int k = 0; k < added.probability.inputs.Size(); ++k) {
      const int variable = added.probability.inputs[k];
      if (std::find(usedVariables_.begin(), usedVariables_.end(), variable) == usedVariables_.end()) {
        usedVariables_.push_back(variable);
      }
    }
  }
  // 5.
  species_.shrink_to_fit();
  usedVariables_.shrink_to_fit();
}

// A creature may outlive the area, so its plain pointer back is cleared here. Links to deleted
// creatures give null, and a creature since handed to another area keeps that one.
AmbLifeArea::~AmbLifeArea() {
  for (const ObjectLink& link : driven_) {
    Entity* const entity = dynamic_cast<Entity*>(link.Get());
    if (entity != nullptr && entity->Ambient() == this) entity->SetAmbient(nullptr);
  }
}

float AmbLifeArea::Budget(const Vector3& camera) const {
  const float budget = EvaluateEnvExpression(costCode_, camera);
  return TheGameGlobals().abundantLife ? budget * kAbundantFactor : budget;
}

void AmbLifeArea::Refill(const Vector3& camera, bool atEdge, int spawns) {
  if (IsAmbientCameraUnset(camera)) return;
  const float budget = Budget(camera);
  // Measured before spawning and kept until the next refill, for GetLeaveFactor: cost 12 against
  // budget 10 gives surplus 2.
  surplus_ = currentCost_ > budget ? currentCost_ - budget : 0.0f;
  for (int made = 0; made < spawns && budget > currentCost_; ++made) {
    if (!SpawnOne(camera, atEdge, budget)) break;
  }
}

// Subtracts the probabilities in turn from one random number until nothing is left. With 0.5 drawn
// and probabilities 0.3 and 0.4, it goes to 0.2, then below zero, so index 1 is chosen. The last
// species takes whatever remains, so its own probability is not evaluated.
void AmbLifeArea::ChooseSpecies(const Vector3& camera) {
  float r = TheAmbLifeServices().Random();
  std::array<float, kEnvVariableCount> values{};
  for (const int variable : usedVariables_) {
    if (variable >= 0 && variable < kEnvVariableCount) values[static_cast<size_t>(variable)] = EnvVariableFunctions[variable](camera);
  }
  const int last = static_cast<int>(species_.size()) - 1;
  chosenSpecies_ = last;
  for (int i = 0; i < last; ++i) {
    float probability = 0.0f;
    EvaluateSimpleExpression(species_[static_cast<size_t>(i)].probability, probability, values.data(), kEnvVariableCount);
    r -= probability;
    if (!(r > 0.0f)) {
      chosenSpecies_ = i;
      break;
    }
  }
}

// A choice that is too dear for the budget or whose model is not ready is kept for the next call,
// so cheaper or readier species do not crowd it out.
bool AmbLifeArea::SpawnOne(const Vector3& camera, bool atEdge, float budget) {
  // 1.
  if (TheGameGlobals().environmentDisabled) return false;
  // 2.
  if (chosenSpecies_ < 0) {
    if (species_.empty()) return false;
    ChooseSpecies(camera);
  }
  const AmbLifeSpecies& species = species_[static_cast<size_t>(chosenSpecies_)];
  // 3.
  if (currentCost_ + species.cost > budget) return false;
  // 4.
  if (species.type == nullptr) {
    chosenSpecies_ = -1;
    return false;
  }
  // The square root below spreads creatures evenly over the disc: a draw of 0.25 gives half the
  // radius, which encloses a quarter of the area. Refills while running use the edge instead.
  AmbLifeServices& services = TheAmbLifeServices();
  // 5.
  const float distance = atEdge ? radius_ : std::sqrt(services.Random()) * radius_;
  // 6.
  if (!services.IsReadyAtDistance(*species.type, distance)) return false;
  // 7.
  chosenSpecies_ = -1;
  const float angle = services.Random() * 2.0f * std::numbers::pi_v<float>;
  const float x = camera.x + std::sin(angle) * distance;
  const float z = camera.z + std::cos(angle) * distance;
  const float y = services.SurfaceYAboveWater(world_, x, z);
  // 8.
  Entity* const entity = services.CreateEntityAt(world_, *species.type, Matrix4{kIdentityMatrix3, {x, y, z}});
  if (entity == nullptr) return false;
  entity->SetAmbient(this);
  currentCost_ += species.cost;
  return true;
}

// Dead links and an earlier link to the same entity go first, so the list holds one link per
// creature and does not grow with deleted ones.
void AmbLifeArea::OnAttach(Entity& entity) {
  std::erase_if(driven_, [&entity](const ObjectLink& link) {
    const Object* const linked = link.Get();
    return linked == nullptr || linked == &entity;
  });
  driven_.emplace_back(&entity);
}

// No count limit applies here: the loop ends when the budget is used up or a spawn makes nothing.
void AmbLifeArea::Init(const Vector3& camera) {
  Refill(camera, false, INT32_MAX);
  refillTimer_ = 0.0f;
}

void AmbLifeArea::Simulate(const Vector3& camera, float deltaT) {
  refillTimer_ += deltaT;
  if (!(refillTimer_ > kRefillPeriod)) return;
  // Reset to zero, not reduced by the period, so a long frame causes one refill and no catching
  // up.
  refillTimer_ = 0.0f;
  Refill(camera, true, kRefillSpawns);
}

float AmbLifeArea::OnEntityDeleted(const Vector3& camera, Entity& entity) {
  float cost = 1.0f;
  const EntityType* const type = entity.GetEntityType();
  for (const AmbLifeSpecies& species : species_) {
    if (species.type != nullptr && species.type.Get() == type) {
      cost = species.cost;
      break;
    }
  }
  // The cost must match what SpawnOne added, hence the lookup by type; the surplus follows at the
  // next refill.
  currentCost_ -= cost;
  // Given back once: the creature is this area's no more.
  if (entity.Ambient() == this) entity.SetAmbient(nullptr);
  std::erase_if(driven_, [&entity](const ObjectLink& link) {
    const Object* const linked = link.Get();
    return linked == nullptr || linked == &entity;
  });
  return cost;
}

float AmbLifeArea::HorizontalDistance(const Vector3& camera, const Entity& entity) const {
  // The leading :: is needed, since the member of the same name hides the free function.
  return ::HorizontalDistance(camera, entity.GetTransform().position);
}

bool AmbLifeArea::IsInside(const Vector3& camera, const Entity& entity) const {
  if (TheGameGlobals().environmentDisabled) return false;
  // The margin keeps creatures spawned exactly at the edge from being lost at once: with radius 50
  // they live until 55.
  return HorizontalDistance(camera, entity) < kInsideFactor * radius_;
}

float AmbLifeArea::GetLeaveFactor(const Vector3& camera, const Entity& entity) const {
  if (!(surplus_ > 0.0f) || !(currentCost_ > 0.0f)) return 0.0f;
  const float ratio = surplus_ / currentCost_;
  if (static_cast<double>(ratio) < 0.001) return 0.0f;
  const float near = radius_ > 0.0f ? std::min(HorizontalDistance(camera, entity) / radius_, 1.0f) : 1.0f;
  // The larger the surplus, the flatter the curve. With surplus half the cost the exponent is 2,
  // so a creature at half the radius gets 0.25 and one at the edge 1; far creatures are thus
  // pressed to leave first.
  return std::pow(near, 2.0f / ratio - 2.0f);
}

LSError AmbLifeArea::Serialize(ParamArchive& archive) {
  RString name = name_;
  return archive.SerializeString("name", name, 1);
}

void AmbLifeManager::Load(const ParamEntry& ambientClass) {
  // Done before the server check, so a reload there also ends empty.
  Clear();
  if (TheClientPreloadServices().IsDedicatedServer()) return;
  for (int i = 0; i < ambientClass.GetEntryCount(); ++i) {
    const ParamEntryPtr member = ambientClass.GetEntryByIndex(i);
    if (!member || !member->IsClass() || member->FindEntry("position")) continue;
    areas_.emplace_back(new AmbLifeArea(world_, *member));
  }
  areas_.shrink_to_fit();
}

void AmbLifeManager::Clear() {
  areas_.clear();
  areas_.shrink_to_fit();
}

void AmbLifeManager::Init(const Vector3& camera) {
  for (const Ref<IAmbLifeArea>& area : areas_) area->Init(camera);
}

void AmbLifeManager::Simulate(const Vector3& camera, float deltaT) {
  // Read once per call because reading clears the switch. After switching off, the budget falls to
  // a tenth and the next refill turns the excess into surplus.
  if (TheAmbLifeServices().TakeDebugSwitch()) {
    bool& abundant = TheGameGlobals().abundantLife;
    abundant = !abundant;
    ShowEngineMessageF(500, "A lot of life %s", abundant ? "On" : "Off");
  }
  for (const Ref<IAmbLifeArea>& area : areas_) area->Simulate(camera, deltaT);
}

IAmbLifeArea* AmbLifeManager::FindArea(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const Ref<IAmbLifeArea>& area : areas_) {
    if (StrICmp(area->GetName().CStr(), name) == 0) return area.Get();
  }
  return nullptr;
}
