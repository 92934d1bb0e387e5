/*
 * Answers the landscape's questions about an explosion from the running network game and passes
 * the results on to clients and entities. The play state is read from the network manager, and
 * effects go out as a request through the process's own client. Blinding, hit points and HitPart
 * events concern AI entities alone; other objects are passed over or give an empty answer.
 * Ammunition figures come from the ammunition type through AmmoValuesOf. None of this takes part
 * until InstallNetworkExplosionWorld has registered the two objects.
 */
#include "landscape/network_explosion_world.h"

#include <optional>
#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_events.h"
#include "entities/entity_type.h"
#include "entities/hit_point.h"
#include "landscape/hit_info.h"
#include "network/manager/client_requests.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "objects/object.h"

namespace {

constexpr int32_t kHitPartEvent = 19;
// The server's state while the game runs, as its clients hold it.
constexpr int32_t kRunningGameState = 6;

// The kind test is what makes the cast valid; callers must expect null.
const EntityAI* AsEntityAI(const Object& object) {
  return object.IsKindOf(NetworkObjectKind::EntityAI) ? static_cast<const EntityAI*>(&object) : nullptr;
}

// The hit records' ammunition values, as the ammunition types give them.
class AmmoValuesForHitParts final : public HitPartAmmunitionSource {
 public:
  std::optional<HitPartAmmunition> Find(const ObjectType& ammo) const override {
    const AmmoValues* const values = AmmoValuesOf(&ammo);
    if (values == nullptr) return std::nullopt;
    return HitPartAmmunition{values->hit, values->indirectHit, values->indirectHitRange, values->explosive};
  }
};

}  // namespace

bool NetworkExplosionWorld::IsPlaying() const {
  // The game runs once the own client is in game (its state 10) and the
  // server's state it holds is the running game (6).
  const NetworkManagerForwarding& manager = NetworkManagerForwarding::Of(GetNetworkManager());
  return manager.GetClientState() == client_state::kPlaying && manager.GetClientGameState() == kRunningGameState;
}

void NetworkExplosionWorld::SendExplosionEffects(Object* shooter, Object* hitEntity, const HitInfo& hit,
                                                 int32_t component, float damageFactor, float effectsFactor) {
  // The message names its ammunition by class, so a hit without any has nothing to send.
  if (hit.ammo == nullptr) return;
  ExplosionHit sent;
  sent.ammoType = hit.ammo->GetClassName().CStr();
  sent.componentIndex = component;
  sent.pos = hit.position;
  sent.surfNormal = hit.surfaceNormal;
  sent.inSpeed = hit.projectileVelocity;
  sent.outSpeed = hit.hitObjectVelocity;
  sent.energyFactor = damageFactor;
  sent.explosionFactor = effectsFactor;
  // The lambda holds the local message and the arguments by reference, so it is valid only while
  // this function runs.
  NetworkManagerForwarding::Of(GetNetworkManager()).Request([&](ClientRequests& requests) {
    return requests.SendExplosionDamageEffects(shooter, hitEntity, sent);
  });
}

void NetworkExplosionWorld::Blind(Object& entity, float visibility, const HitInfo& hit, const Vector3& position) {
  if (!entity.IsKindOf(NetworkObjectKind::EntityAI)) return;
  ExplosionBlinding blinding;
  // Without ammunition values the blinding keeps its defaults, and the entity is still told.
  if (const AmmoValues* const values = AmmoValuesOf(hit.ammo.Get())) {
    blinding.range = values->blindingHitRange;
    blinding.script = values->blindingScript;
    blinding.ammoClass = values->className;
  }
  static_cast<EntityAI&>(entity).BlindByExplosion(visibility, blinding, position);
}

bool NetworkExplosionWorld::HasHitPartHandler(const Object& entity) const {
  const EntityAI* const ai = AsEntityAI(entity);
  return ai != nullptr && ai->HasEventHandler(kHitPartEvent);
}

std::optional<ComponentHitPoint> NetworkExplosionWorld::HitPointOfComponent(const Object& entity,
                                                                           int32_t component) const {
  const EntityAI* const ai = AsEntityAI(entity);
  const EntityType* const type = ai != nullptr ? ai->GetEntityType() : nullptr;
  if (type == nullptr) return std::nullopt;
  const AutoArray<HitPoint>& hitPoints = type->HitPoints();
  // The first hit point with the component wins; later ones sharing it are not looked at.
  for (int32_t i = 0; i < hitPoints.Size(); ++i) {
    // The hit point's armour stands for it; only a hit point without any
    // reads 0 and is left out.
    if (hitPoints[i].HasComponent(component)) {
      // Turns the stored inverse back into armour: 0.01 gives 100. An inverse of 0 gives 0 instead
      // of a division by zero.
      const float inverse = hitPoints[i].InvArmor();
      return ComponentHitPoint{inverse > 0.0f ? 1.0f / inverse : 0.0f, nullptr};
    }
  }
  return std::nullopt;
}

void NetworkExplosionWorld::RaiseHitPart(Object& entity, const std::vector<HitPartInfo>& hits) {
  if (!entity.IsKindOf(NetworkObjectKind::EntityAI)) return;
  static_cast<EntityAI&>(entity).RaiseHitPartEvent(kHitPartEvent, hits);
}

// The objects are static because their addresses are handed out and must outlive this call.
// Calling again installs the same two.
void InstallNetworkExplosionWorld() {
  static NetworkExplosionWorld world;
  static AmmoValuesForHitParts ammunition;
  InstallExplosionWorld(&world);
  InstallHitPartAmmunition(&ammunition);
}
