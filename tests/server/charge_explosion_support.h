#pragma once
// A player's charge over loopback: the person the mission handed the
// client, and the charge announced as fired and then reported exploding,
// as a client whose charge went off sends them.

#include <cstdint>
#include <optional>
#include <string>

#include "core/math/vector3.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/manager/client_requests.h"
#include "network/messages/network_bodies.h"
#include "tools/headless_client/headless_client.h"

namespace server_process_test {

// Waits for the person the server selected for the client; none after a minute
// without one.
inline std::optional<NetworkId> WaitForSelectedPerson(HeadlessClient& client) {
  const RecordedMessage* const selected =
      client.WaitFor(NetworkMessageSelectPlayer::kType, [](const RecordedMessage&) { return true; }, 60000);
  if (selected == nullptr) return std::nullopt;
  const auto& selection = dynamic_cast<const NetworkSelectPlayerRecord&>(*selected->record);
  return NetworkId(selection.creator, selection.id);
}

// Announces an "OutpostCharge" fired by the person from (400, 150, 398)
// along +z, then reports it exploding at `at`; false when either request
// could not be sent.
inline bool SendChargeExplosion(HeadlessClient& client, NetworkObject& person, int32_t timestamp,
                                const Vector3& at) {
  ClientRequests requests = client.Requests();
  FiredShot shot;
  shot.pos = {400.0f, 150.0f, 398.0f};
  shot.dir = {0.0f, 0.0f, 1.0f};
  shot.weapon = &person;
  shot.shotTimestamp = timestamp;
  shot.ammoType = "OutpostCharge";
  if (requests.SendFireWeapon(&person, &person, nullptr, shot) < 0) return false;
  ExplosionHit blast;
  blast.ammoType = "OutpostCharge";
  blast.shotTimestamp = timestamp;
  blast.pos = at;
  blast.surfNormal = {0.0f, 1.0f, 0.0f};
  blast.inSpeed = {0.0f, 0.0f, 100.0f};
  blast.energyFactor = 1.0f;
  blast.explosionFactor = 0.3f;
  return requests.SendExplosionDamage(&person, nullptr, nullptr, blast) >= 0;
}

}  // namespace server_process_test
