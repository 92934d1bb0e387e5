/*
 * Answers the relay's questions about ammunition and object positions from the ammunition values
 * and the network objects, with an empty result when the lookup fails.
 */
#include "landscape/delayed_message_world.h"

#include "core/ref_count.h"
#include "landscape/hit_info.h"
#include "network/messages/network_links.h"
#include "network/messages/network_object.h"
#include "objects/object_type.h"

std::optional<DelayedMessageWorld::Ammo> LandscapeDelayedMessageWorld::FindAmmo(const char* name) const {
  // The reference is held until the function returns, so the type stays alive while its values are
  // read.
  const Ref<ObjectType> type = TheAmmoValues().FindType(name);
  const AmmoValues* const values = AmmoValuesOf(type.Get());
  if (values == nullptr) return std::nullopt;
  return Ammo{values->explosive, values->indirectHitRange};
}

std::optional<Vector3> LandscapeDelayedMessageWorld::ObjectPosition(const NetworkTrackerRef& object) const {
  const NetworkObject* const target = object.Get();
  if (target == nullptr) return std::nullopt;
  return target->GetNetworkPosition();
}
