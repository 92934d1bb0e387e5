// The sample car wrecked and drowned in the running server, as playing
// clients see it over loopback: a player gets in as the driver, and the
// mission destroys the car once someone is in; the watching client is told
// of the damage and of the driver's share of it, and sees the wreck at
// rest with the player still inside (players are never put out) and its
// engine smoke. A second car set down in the sea has its engine drowned,
// and it stays off.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace vehicle_damage_process_test {

using namespace server_process_test;

constexpr const char* kReadyLine = "Damage test: mission ready";
constexpr const char* kDriverName = "Wreck driver";
constexpr const char* kWatcherName = "Wreck watcher";
// The damage updates of objects, vehicles and entities.
constexpr int32_t kDamageUpdates[] = {83, 84, 124};

uint16_t DamageRunPort() { return static_cast<uint16_t>(37000 + (::getpid() % 700) * 24 + 20); }

// The driver starts by the car's driver door, the watcher 8 m east of
// the car. Someone getting in has the mission destroy the car 2 s later;
// a second car is set down in the sea south of the island.
void ScriptTheWreckAndTheDrowning(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string positioned = "_position = [_position select 0, _position select 1, 0];";
  const size_t at = text.find(positioned);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + positioned.size(), std::string("\n\tif (_name == \"") + kDriverName +
                                          "\") then { _position = [448.6, 405, 0]; };" + "\n\tif (_name == \"" +
                                          kWatcherName + "\") then { _position = [458, 405, 0]; };");
  text += R"(
[] spawn {
	waitUntil { sleep 0.5; count (nearestObjects [[450, 405], ["Car_Sample"], 30]) > 0 };
	damageCar = (nearestObjects [[450, 405], ["Car_Sample"], 30]) select 0;
	damageCar addEventHandler ["GetIn", { [] spawn { sleep 2; damageCar setDamage 1; diag_log format ["Damage test: car damage %1", damage damageCar]; }; }];
	drownCar = createVehicle ["Car_Sample", [400, 30, 0], [], 0, "NONE"];
	diag_log format ["Damage test: a car in the sea at %1", getPos drownCar];
};
)";
  text += "diag_log \"" + std::string(kReadyLine) + "\";\n";
  std::ofstream(init, std::ios::trunc) << text;
}

template <class T>
const T* Item(NetworkMessage& message, int32_t type, const char* name, NetworkDataType kind) {
  return static_cast<const T*>(MessageItemField(message, type, name, kind));
}

// The object of the class the client was told of within 20 m of (x, z).
std::optional<NetworkId> CreatedOfClassNear(const HeadlessClient& client, const char* className, float x, float z) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type = Item<RString>(*message.record, message.type, "type", NetworkDataType::String);
    if (type == nullptr || std::strcmp(type->CStr(), className) != 0) continue;
    const auto* const at = Item<Vector3>(*message.record, message.type, "position", NetworkDataType::Vector);
    if (at != nullptr && std::fabs(at->x - x) < 20.0f && std::fabs(at->z - z) < 20.0f) {
      return ObjectMessageId(*message.record);
    }
  }
  return std::nullopt;
}

// The last value of the item that the client's updates of the object
// carried (of its damage updates only, when asked).
template <class T>
std::optional<T> LastItem(const HeadlessClient& client, const NetworkId& object, const char* name,
                          NetworkDataType kind, bool damageOnly = false) {
  const std::vector<RecordedMessage>& received = client.Received();
  for (auto it = received.rbegin(); it != received.rend(); ++it) {
    if (it->record == nullptr || IsObjectCreationType(it->type) || ObjectMessageId(*it->record) != object) continue;
    if (damageOnly && std::find(std::begin(kDamageUpdates), std::end(kDamageUpdates), it->type) ==
                          std::end(kDamageUpdates)) {
      continue;
    }
    if (const T* const value = Item<T>(*it->record, it->type, name, kind)) return *value;
  }
  return std::nullopt;
}

std::string UpdatesOf(const HeadlessClient& client, const NetworkId& object) {
  std::string types;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record != nullptr && ObjectMessageId(*message.record) == object) types += std::to_string(message.type) + " ";
  }
  return types;
}

std::string Tail(const std::string& text) { return text.substr(text.size() > 6000 ? text.size() - 6000 : 0); }

TEST(VehicleDamageProcess, AWreckedCarHurtsItsDriverAndRestsAndACarInTheSeaDrownsForGood) {
  TempDir dir;
  CopySample(dir);
  ScriptTheWreckAndTheDrowning(dir);
  const uint16_t basePort = DamageRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient driver(ClientNamed(kDriverName, "76561190000000283"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000284"));
  ASSERT_TRUE(ConnectUntilPlaying(driver, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&driver, &watcher}, limit, done);
  };
  std::optional<NetworkId> parked;
  std::optional<NetworkId> inTheSea;
  ASSERT_TRUE(pump(std::chrono::seconds(30), [&] {
    parked = CreatedOfClassNear(watcher, "Car_Sample", 450.0f, 405.0f);
    inTheSea = CreatedOfClassNear(watcher, "Car_Sample", 400.0f, 30.0f);
    return parked && inTheSea && driver.OwnPerson() && CreatedOfClassNear(driver, "Car_Sample", 450.0f, 405.0f);
  })) << "parked " << parked.has_value() << ", in the sea " << inTheSea.has_value() << "\n"
      << Tail(TempDir::Read(report));
  const NetworkId wreck = *parked;
  const NetworkId drowned = *inTheSea;
  const NetworkId person = *driver.OwnPerson();
  // The vehicle actions go with the players' input steps, which start
  // from an empty input first.
  driver.Controls();
  watcher.Controls();
  pump(std::chrono::milliseconds(500), [] { return false; });

  const auto drivenBy = [&](const NetworkId& who) {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(watcher, wreck, "driver", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == who;
  };
  EXPECT_GE(driver.PerformAction(vehicle_action::kGetInDriver, wreck), 0);
  ASSERT_TRUE(pump(std::chrono::seconds(20), [&] { return drivenBy(person); }))
      << "updates " << UpdatesOf(watcher, wreck) << "\n"
      << Tail(TempDir::Read(report));

  // Destroyed: the car's damage update carries 1, and the driver's its
  // share, between half and all of it.
  const auto damageOf = [&](const NetworkId& object) {
    return LastItem<float>(watcher, object, "damage", NetworkDataType::Float, true);
  };
  ASSERT_TRUE(pump(std::chrono::seconds(30), [&] { return damageOf(wreck).value_or(0.0f) >= 1.0f; }))
      << "updates " << UpdatesOf(watcher, wreck) << "\n"
      << Tail(TempDir::Read(report));
  EXPECT_TRUE(pump(std::chrono::seconds(10), [&] { return damageOf(person).value_or(0.0f) >= 0.5f; }))
      << "driver's damage " << damageOf(person).value_or(-1.0f) << ", updates " << UpdatesOf(watcher, person);
  // The wreck smokes from its engine, and the watcher is told of the smoke.
  EXPECT_TRUE(pump(std::chrono::seconds(10), [&] {
    return CreatedOfClassNear(watcher, "#smokesource", 450.0f, 405.0f).has_value();
  })) << Tail(TempDir::Read(report));

  // Past the longest eject delay (7 s) the player is still the driver: only
  // a living crew of the server's own is put out.
  pump(std::chrono::seconds(8), [] { return false; });
  EXPECT_TRUE(drivenBy(person));
  const std::optional<Vector3> speed = LastItem<Vector3>(watcher, wreck, "speed", NetworkDataType::Vector);
  if (speed) {
    EXPECT_LT(std::sqrt(speed->x * speed->x + speed->y * speed->y + speed->z * speed->z), 0.5f) << "at rest";
  }

  // The car in the sea: its engine drowned and off.
  EXPECT_TRUE(pump(std::chrono::seconds(30), [&] {
    return LastItem<bool>(watcher, drowned, "waterDrown", NetworkDataType::Bool).value_or(false);
  })) << "updates " << UpdatesOf(watcher, drowned) << "\n"
      << Tail(TempDir::Read(report));
  EXPECT_TRUE(LastItem<bool>(watcher, drowned, "engineOff", NetworkDataType::Bool).value_or(true));

  driver.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace vehicle_damage_process_test
