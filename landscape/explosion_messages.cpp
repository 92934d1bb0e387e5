#include "landscape/explosion_messages.h"

#include <atomic>
#include <cmath>

#include "core/diagnostics.h"
#include "landscape/hit_info.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "models/lod_shape.h"
#include "network/manager/network_component.h"
#include "network/manager/network_halves.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_body.h"
#include "objects/object.h"
#include "objects/object_link.h"

namespace {

constexpr int32_t kExplosionDamageEffects = 28;
constexpr int32_t kExplosionDamage = 197;

bool FiniteVector(const Vector3& v) { return v.IsFinite(); }

// A sender can repeat a bad message without end: it is said once.
void ReportDropped(const char* what) {
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true)) LstF("%s with a number that is not finite dropped (said once)", what);
}

Object* ObjectOf(NetworkObject* object) { return object != nullptr ? NetworkObjectToObject(object) : nullptr; }

// How far past its bounding sphere an explosion may lie from an object a
// message names as hit: a fast shot's travel within a frame or two.
constexpr float kNamedHitMargin = 2.0f;

// A message names the objects its shot hit; an object counts only where the
// explosion lies on it, so that no sender can hit an object anywhere on the
// map by naming it.
Object* HitObjectAt(NetworkObject* named, const Vector3& position) {
  Object* const object = ObjectOf(named);
  if (object == nullptr) return nullptr;
  const LODShape* const shape = object->GetShape();
  const ObjectVisualState& state = object->GetVisualState();
  const float radius = shape != nullptr ? state.Scale() * shape->boundingSphere : 0.0f;
  if ((position - state.Position()).Size() <= radius + kNamedHitMargin) return object;
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true)) LstF("An explosion naming an object it does not lie on: the object left out (said once)");
  return nullptr;
}

HitInfo HitOf(const RString& type, const Vector3& position, const Vector3& normal, const Vector3& in,
              const Vector3& out) {
  Cartridge cartridge;
  cartridge.ammo = TheAmmoValues().FindType(type.CStr());
  return HitInfo(cartridge, position, normal, in, out);
}

}  // namespace

bool ApplyExplosionDamage(Landscape& landscape, const ExplosionDamageMessage& body) {
  if (!FiniteVector(body.originDir) || !FiniteVector(body.directHitModelPos) || !FiniteVector(body.pos) || !FiniteVector(body.surfNormal) ||
      !FiniteVector(body.inSpeed) || !FiniteVector(body.outSpeed) || !std::isfinite(body.energyFactor) ||
      !std::isfinite(body.explosionFactor) || !std::isfinite(body.hitDepth)) {
    return false;
  }
  const HitInfo hit = HitOf(body.type, body.pos, body.surfNormal, body.inSpeed, body.outSpeed);
  landscape.ExplosionDamage(ObjectOf(body.owner.Get()), body.originDir, HitObjectAt(body.directHit.Get(), body.pos),
                            body.directHitModelPos, hit, HitObjectAt(body.componentOwner.Get(), body.pos), body.componentIndex,
                            body.energyFactor, body.explosionFactor, body.hitDepth);
  return true;
}

bool ApplyExplosionDamageEffects(Landscape& landscape, const ExplosionDamageEffectsMessage& body) {
  if (!FiniteVector(body.pos) || !FiniteVector(body.surfNormal) || !FiniteVector(body.inSpeed) || !FiniteVector(body.outSpeed) ||
      !std::isfinite(body.energyFactor) || !std::isfinite(body.explosionFactor)) {
    return false;
  }
  const HitInfo hit = HitOf(body.type, body.pos, body.surfNormal, body.inSpeed, body.outSpeed);
  landscape.CreateHitEffects(ObjectOf(body.owner.Get()), HitObjectAt(body.directHit.Get(), body.pos), hit, body.componentIndex,
                             body.energyFactor, body.explosionFactor);
  return true;
}

bool LandscapeClientGame::Apply(ClientGamePart part, int32_t type, NetworkMessage& message) {
  if (part != ClientGamePart::World || (type != kExplosionDamage && type != kExplosionDamageEffects)) {
    return next_.Apply(part, type, message);
  }
  Landscape* const landscape = ServerLandscape();
  if (landscape == nullptr) return true;
  // The objects the message names are this process's client's: read
  // through it, or the shooter and the object hit would read as none.
  NetworkComponent* const client = dynamic_cast<NetworkComponent*>(GetNetworkManager().Client());
  if (type == kExplosionDamage) {
    ExplosionDamageMessage body;
    if (ReadNetworkBody(message, client, body) && !ApplyExplosionDamage(*landscape, body)) {
      ReportDropped("Explosion damage");
    }
    return true;
  }
  ExplosionDamageEffectsMessage body;
  if (ReadNetworkBody(message, client, body) && !ApplyExplosionDamageEffects(*landscape, body)) {
    ReportDropped("Explosion effects");
  }
  return true;
}
