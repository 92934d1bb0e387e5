#pragma once
// The explosions of the running server: the effects message to the
// clients through the process's own client, the HitPart handlers and the
// blinding of AI entities. Craters, debris and their sounds stay with the
// stand-in until the effects exist.

#include <optional>
#include <vector>

#include "landscape/explosion_world.h"

class NetworkExplosionWorld : public ExplosionWorld {
 public:
  // While the own client is in game (its state 10) and the game runs
  // (the server's state 6).
  bool IsPlaying() const override;
  void SendExplosionEffects(Object* shooter, Object* hitEntity, const HitInfo& hit, int32_t component,
                            float damageFactor, float effectsFactor) override;
  void Blind(Object& entity, float visibility, const HitInfo& hit, const Vector3& position) override;
  bool HasHitPartHandler(const Object& entity) const override;
  // The first hit point of the entity's type on the component, with the
  // entity's damage of it; none when no hit point has the component.
  std::optional<ComponentHitPoint> HitPointOfComponent(const Object& entity, int32_t component) const override;
  // The entity's "HitPart" event with the hits in the query's order.
  void RaiseHitPart(Object& entity, const std::vector<HitPartInfo>& hits) override;
  // The damage the hit deals raises "Hit" when it is applied.
  void NotifyHit(Object& entity, const HitInfo& hit, int32_t component) override {}
};

// Installs it for the process's Landscape, and the ammunition types'
// values for the hit records.
void InstallNetworkExplosionWorld();
