/*
 * Sets up the server's records: a player's first check time, a record's link to its object, and a
 * delayed message's weight, decay and position. World data for the last comes through
 * DelayedMessageWorld, whose fallback finds nothing, so the header's defaults then stand.
 */
#include "network/server/server_records.h"

#include <cmath>

#include "core/diagnostics.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/messages/soft_link_tracker.h"
#include "network/server/game_services.h"

namespace {

// Players' regular checks are spread over this much time after the first.
constexpr uint64_t kRegularCheckDelayMs = 40000;

}  // namespace

// The first check falls 40 to 80 seconds after `now`: random 0.5 gives now + 40000 + 20000.
NetworkPlayerInfo::NetworkPlayerInfo(uint32_t player, uint64_t now, float random)
    : player(player),
      playerCopy(player),
      connectTime(now),
      nextRegularCheck(now + kRegularCheckDelayMs +
                       static_cast<uint64_t>(std::lround(random * kRegularCheckDelayMs))) {}

// Starting on the shared null tracker lets Object() dereference object_ without a test.
NetworkObjectInfo::NetworkObjectInfo() : object_(&TrackSoftLinks::Null()) {}

NetworkObjectInfo::~NetworkObjectInfo() = default;

NetworkObject* NetworkObjectInfo::Object() const {
  return object_->Target();
}

// The raw view is not cleared when the object dies, so read it through View(), which asks the
// tracker first.
void NetworkObjectInfo::SetObject(NetworkObject* object) {
  view_ = ReplicationViewOf(object);
  kind_ = view_ != nullptr ? view_->Kind() : ReplicationKind::None;
  if (object == nullptr) {
    object_ = &TrackSoftLinks::Null();
    return;
  }
  object_ = object->GetTracker();
}

DelayedMessageInfo::DelayedMessageInfo(Ref<NetworkMessage> relayed, int32_t messageType,
                                       const NetworkBody& body, int32_t gameTime,
                                       const DelayedMessageWorld& world)
    : message(std::move(relayed)), type(messageType), created(gameTime) {
  // The body is cast by type unchecked, so the caller must pass a body of that very message type.
  switch (type) {
    case ExplosionDamageEffectsMessage::kType: {
      const auto& effects = static_cast<const ExplosionDamageEffectsMessage&>(body);
      const std::optional<DelayedMessageWorld::Ammo> ammo =
          effects.type.IsEmpty() ? std::nullopt : world.FindAmmo(effects.type.CStr());
      if (ammo) {
        const float e = ammo->explosive;
        // Explosive 0.5 and range 2 give (10 - 3) * 0.5 + 3 = 6.5; an empty or unknown ammo type
        // keeps weight 1.
        weight = (e * ammo->indirectHitRange * 10.0f - 3.0f) * e + 3.0f;
      }
      decay = 0.05f;
      position = effects.pos;
      break;
    }
    // These keep weight 1, decay 0.1 and the origin as position.
    case ProjectileDecalMessage::kType:
    case RemoveProjectileDecalsMessage::kType:
    case BowStateMessage::kType:
      break;
    case FireWeaponMessage::kType: {
      const auto& fire = static_cast<const FireWeaponMessage&>(body);
      weight = 2.0f * fire.visible;
      decay = 0.2f;
      position = fire.pos;
      break;
    }
    case AskForPlayerActionMessage::kType:
    case AskForPlayerActionSpecificContextMessage::kType: {
      const NetworkTrackerRef& person =
          type == AskForPlayerActionMessage::kType
              ? static_cast<const AskForPlayerActionMessage&>(body).person
              : static_cast<const AskForPlayerActionSpecificContextMessage&>(body).person;
      weight = 0.7f;
      decay = 0.2f;
      // Without a known position the message stays at the origin.
      if (const std::optional<Vector3> at = world.ObjectPosition(person)) position = *at;
      break;
    }
    default:
      ErrF("Unexpected message type in DelayedMessageInfo");
      break;
  }
}

const DelayedMessageWorld& ServerGameServices::DelayedMessages() const {
  static const DelayedMessageWorld none;
  return delayedMessages != nullptr ? *delayedMessages : none;
}
