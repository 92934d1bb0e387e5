#pragma once
// The sample grenade a player sets off over loopback: the mission makes one
// at his feet and puts it into his hands, his client pulls its pin and lets
// go of it, and the server lights it and explodes it when its fuse has burnt.
// A busy server may drop the input message that carries an action, so each
// one is asked again every second until its effect shows.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "network/manager/inventory_location.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace server_process_test {

inline constexpr int32_t kUpdateItemGrenadeType = 171;
inline constexpr int32_t kUnpinGrenadeAction = 110;
inline constexpr int32_t kUnpinnedGrenadeState = 1;
inline constexpr auto kGrenadeLimit = std::chrono::seconds(60);

// 8 s after the named player's survivor is made (his client plays by then)
// a sample grenade is made at his feet and put into his hands.
inline void ArmWithGrenade(const TempDir& dir, const std::string& playerName) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string anchor = "_id selectPlayer _character;";
  const size_t at = text.find(anchor);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(
      at + anchor.size(),
      "\n\tif (_name == \"" + playerName +
          "\") then { grenadeHolder = _character; [] spawn { sleep 8; heldGrenade = createVehicle "
          "[\"SampleGrenade\", grenadeHolder modelToWorld [0, 1, 0], [], 0, \"NONE\"]; sleep 1; "
          "grenadeHolder takeInHands heldGrenade; }; };");
  std::ofstream(init, std::ios::trunc) << text;
}

// The grenade's last state the client was told of; none before one.
inline std::optional<int32_t> GrenadeState(const HeadlessClient& client, const NetworkId& grenade) {
  std::optional<int32_t> state;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kUpdateItemGrenadeType || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != grenade) continue;
    if (const std::optional<int32_t> seen =
            MessageIntegerItem(*message.record, message.type, "state"))
      state = seen;
  }
  return state;
}

// Asks (a send that answers below 0 when it fails) once a second, pumping
// the client between, until `done`; false when the limit passes first.
inline bool AskUntil(HeadlessClient& client, const std::function<int32_t()>& ask,
                     const std::function<bool()>& done,
                     std::chrono::milliseconds limit = kGrenadeLimit) {
  for (const auto until = std::chrono::steady_clock::now() + limit;
       std::chrono::steady_clock::now() < until;) {
    if (ask() < 0) return false;
    if (PumpClientsUntil({&client}, std::chrono::seconds(1), done)) return true;
  }
  return false;
}

// Waits for the grenade in the client's hands, pulls its pin and lets go
// of it: it is lit once the client is told so, and explodes 4 s later.
// `grenade` is set as soon as the client knows of it.
inline void UnpinAndDropGrenade(HeadlessClient& client, const fs::path& report,
                                std::optional<NetworkId>& grenade) {
  ASSERT_TRUE(PumpClientsUntil({&client}, kGrenadeLimit, [&] {
    grenade = CreatedOfClass(client, "SampleGrenade");
    return grenade && client.OwnPerson();
  })) << TempDir::Read(report);
  const NetworkId person = *client.OwnPerson();
  // The actions go with the player's input steps.
  client.Controls();
  ASSERT_TRUE(PumpClientsUntil({&client}, kGrenadeLimit, [&] {
    const auto place = client.LastInventoryPlace(*grenade);
    return place && place->type == InventoryPlace::kHands && place->parent == person;
  })) << TempDir::Read(report);
  ASSERT_TRUE(AskUntil(
      client, [&] { return client.PerformAction(kUnpinGrenadeAction, *grenade); },
      [&] { return GrenadeState(client, *grenade) >= kUnpinnedGrenadeState; }))
      << TempDir::Read(report);
  ASSERT_TRUE(AskUntil(
      client, [&] { return client.DropItem(*grenade); },
      [&] { return GrenadeState(client, *grenade) > kUnpinnedGrenadeState; }))
      << TempDir::Read(report);
}

}  // namespace server_process_test
