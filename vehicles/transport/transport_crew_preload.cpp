// What drawing a vehicle's level needs loaded first: the crew the level
// shows, each at the level his distance gives (the camera's own person
// at his inside view), with their textures and what they carry, and the
// rounds its weapon proxies show. A server's models are loaded whole:
// there every answer is "ready".

#include "entities/entity_visual_state.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "entities/proxy_objects.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/landscape.h"
#include "landscape/preload.h"
#include "models/lod_shape.h"
#include "objects/object_scene.h"
#include "vehicles/crew_functors.h"
#include "vehicles/crew_person_view.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"

namespace transport_crew_preload {
namespace {

constexpr int32_t kNoLevel = 127;
constexpr float kTurnedOutLimit = 0.1f;
constexpr int32_t kWeaponProxyKind = 6;

bool IsInsideViewLevel(const LODShape& model, int32_t level) {
  for (const float resolution : {1200.0f, 1100.0f, 1000.0f}) {
    if (model.LevelMatches(level, resolution)) return true;
  }
  return false;
}

// The model's level for the squared distance loaded with its textures;
// a model too far to be drawn needs nothing.
bool LevelReady(LODShape& model, int32_t level, float squaredDistance) {
  if (level == kNoLevel) return true;
  if (level < 0 || level >= model.levelCount || !model.CheckLevelLoaded(level, true)) return false;
  Shape* const shape = model.LevelShape(level);
  return shape == nullptr || TexturesLeftToLoad(*shape, squaredDistance) == 0;
}

}  // namespace
}  // namespace transport_crew_preload

bool Transport::PreloadProxies(int32_t level, float squaredDistance, bool withTextures) const {
  using namespace transport_crew_preload;
  bool ready = EntityAIFull::PreloadProxies(level, squaredDistance, withTextures);
  const LODShape* const model = GetShape();
  const TransportType& type = Type();
  if (model == nullptr || level < 0 || level >= model->levelCount || level >= type.levelProxies.Size()) return ready;
  const CrewLevelProxies& record = type.levelProxies[level];
  const bool outside = !IsInsideViewLevel(*model, level);
  if (const Person* const driver = Driver(); driver != nullptr && record.driver.IsPlaced() &&
                                               (!outside || TransportState().driverHidden <= kTurnedOutLimit)) {
    ready = PreloadCrewPerson(*driver, squaredDistance, outside) && ready;
  }
  PreloadGunner gunners(ready, level, squaredDistance, outside);
  // The walk changes nothing; it is written for the functors that do.
  Transport& walkable = const_cast<Transport&>(*this);
  walkable.ForEachTurretVisualState(walkable.TransportState(), gunners);
  for (int32_t seat = 0; seat < CargoSeatCount(); ++seat) {
    const Person* const rider = CargoItem(seat).man.Get();
    if (rider == nullptr) continue;
    // The riders the level places come first; the first it does not
    // ends the seats it shows.
    if (seat >= record.cargo.Size() || !record.cargo[seat].IsPlaced()) break;
    ready = PreloadCrewPerson(*rider, squaredDistance, outside) && ready;
  }
  return AreWeaponProxyModelsLoaded(level, squaredDistance) && ready;
}

bool Transport::PreloadCrewPerson(const Person& person, float squaredDistance, bool outside) const {
  using namespace transport_crew_preload;
  LODShape* const model = person.GetShape();
  if (model == nullptr) return true;
  int32_t level = -1;
  if (!outside && CurrentEntityWorld().GetCameraObject() == &person) {
    const int32_t own = CurrentCrewPersonView().InsideViewLevel(person);
    if (own >= 0 && own < model->levelCount) {
      level = own;
      squaredDistance = 0.0f;
    }
  }
  if (level < 0) level = SelectPreloadLevel(*model, squaredDistance, 1.0f);
  if (level == kNoLevel) return true;
  return LevelReady(*model, level, squaredDistance) && person.PreloadProxies(level, squaredDistance, true);
}

bool Transport::AreWeaponProxyModelsLoaded(int32_t level, float squaredDistance) const {
  using namespace transport_crew_preload;
  const ProxyRecords& records = Type().LevelProxies();
  bool ready = true;
  for (int32_t i = 0; i < records.Count(level); ++i) {
    const ProxyObjectTyped& proxy = records.Get(level, i);
    if (proxy.kind != kWeaponProxyKind) continue;
    // The lookup reads the magazines only, though it is not written for a
    // const vehicle.
    const LODShape* const round = const_cast<Transport*>(this)->GetMagazineProxyShape(proxy.id);
    if (round == nullptr) continue;
    LODShape& loading = const_cast<LODShape&>(*round);
    ready = LevelReady(loading, SelectPreloadLevel(loading, squaredDistance, 1.0f), squaredDistance) && ready;
  }
  return ready;
}

bool Transport::AreWeaponProxiesReady(const TurretContextEx&, const WeaponModePtr& mode) const {
  Vector3 camera;
  // A vehicle no camera sees shows nothing.
  if (!mode.IsValid() || !CurrentObjectScene().CameraPosition(camera)) return true;
  const auto* const ammo = dynamic_cast<const AmmoType*>(GetNextAmmo(mode).ammo.Get());
  if (ammo == nullptr) return true;
  if (ammo->simulationKind != AmmoSimulation::kBullet && ammo->simulationKind != AmmoSimulation::kSpread) return true;
  return AreWeaponProxyModelsLoaded(0, (camera - CurrentState().Position()).SquaredSize());
}

void Transport::PreloadInsideView(CrewPositionKind kind) {
  LODShape* const model = GetShape();
  const int32_t level = GetInsideViewLevel(kind);
  if (model == nullptr || level < 0 || level >= model->levelCount || !model->CheckLevelLoaded(level, false)) return;
  // Asking for what is left requests it.
  if (Shape* const shape = model->LevelShape(level)) TexturesLeftToLoad(*shape, 0.0f);
}
