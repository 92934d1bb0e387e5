#include "landscape/network_explosion_world.h"

#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_events.h"
#include "entities/entity_object_values.h"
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

const EntityAI* AsEntityAI(const Object& object) {
  return object.IsKindOf(NetworkObjectKind::EntityAI) ? static_cast<const EntityAI*>(&object) : nullptr;
}

GameValue VectorValue(const Vector3& v) {
  GameArrayType xyz;
  xyz.Add(GameValue(v.x));
  xyz.Add(GameValue(v.y));
  xyz.Add(GameValue(v.z));
  return GameValue(xyz);
}

}  // namespace

bool NetworkExplosionWorld::IsPlaying() const {
  // The game runs once the own client is in game (its state 10) and the
  // server's state it holds is the running game (6).
  const NetworkManagerForwarding& manager = NetworkManagerForwarding::Of(GetNetworkManager());
  return manager.GetClientState() == client_state::kPlaying && manager.GetClientGameState() == kRunningGameState;
}

void NetworkExplosionWorld::SendExplosionEffects(Object* shooter, Object* hitEntity, const HitInfo& hit,
                                                 int32_t component, float damageFactor, float effectsFactor) {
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
  NetworkManagerForwarding::Of(GetNetworkManager()).Request([&](ClientRequests& requests) {
    return requests.SendExplosionDamageEffects(shooter, hitEntity, sent);
  });
}

void NetworkExplosionWorld::Blind(Object& entity, float visibility, const HitInfo&, const Vector3&) {
  if (entity.IsKindOf(NetworkObjectKind::EntityAI)) static_cast<EntityAI&>(entity).Blind(visibility);
}

bool NetworkExplosionWorld::HasHitPartHandler(const Object& entity) const {
  const EntityAI* const ai = AsEntityAI(entity);
  return ai != nullptr && ai->Handlers(kHitPartEvent).Count() > 0;
}

std::optional<ComponentHitPoint> NetworkExplosionWorld::HitPointOfComponent(const Object& entity,
                                                                           int32_t component) const {
  const EntityAI* const ai = AsEntityAI(entity);
  const EntityType* const type = ai != nullptr ? ai->GetEntityType() : nullptr;
  if (type == nullptr) return std::nullopt;
  const AutoArray<HitPoint>& hitPoints = type->HitPoints();
  for (int32_t i = 0; i < hitPoints.Size(); ++i) {
    // The hit point's armour stands for it; only a hit point without any
    // reads 0 and is left out.
    if (hitPoints[i].HasComponent(component)) {
      const float inverse = hitPoints[i].InvArmor();
      return ComponentHitPoint{inverse > 0.0f ? 1.0f / inverse : 0.0f, nullptr};
    }
  }
  return std::nullopt;
}

void NetworkExplosionWorld::RaiseHitPart(Object& entity, const std::vector<HitPartRecord>& records) {
  if (!entity.IsKindOf(NetworkObjectKind::EntityAI)) return;
  auto& ai = static_cast<EntityAI&>(entity);
  GameArrayType parts;
  for (const HitPartRecord& record : records) {
    GameArrayType part;
    part.Add(EntityObjectValue(&entity));
    part.Add(EntityObjectValue(record.shooter));
    part.Add(VectorValue(record.position));
    part.Add(VectorValue(record.velocity));
    GameArrayType components;
    components.Add(GameValue(record.component.c_str()));
    part.Add(GameValue(components));
    part.Add(GameValue(record.ammo != nullptr ? record.ammo->GetClassName() : RString()));
    part.Add(VectorValue(record.direction));
    part.Add(GameValue(record.hitValue));
    parts.Add(GameValue(part));
  }
  ai.RunEventHandlers(kHitPartEvent, GameValue(parts));
}

void InstallNetworkExplosionWorld() {
  static NetworkExplosionWorld world;
  InstallExplosionWorld(&world);
}
