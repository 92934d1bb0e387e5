// The sample tank, made by the mission's script, in the running server: a
// player gets in as its driver by his own action and drives it over
// loopback with the vehicle input; another playing client's copies of the
// tank's position update (66) follow it and carry its driver's wanted
// thrusts; a player the mission seats as its gunner turns its turret with
// the aim keys, which another client sees in the turret's updates (113);
// the gunner's fire request for the turret's weapon makes the server's
// shot, while a bystander's request for it is counted and fires nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/characters/input_actions.h"
#include "network/formats/network_value_types.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Tank test: mission ready";
constexpr const char* kDriverName = "Tank driver";
constexpr const char* kWatcherName = "Tank watcher";
constexpr int32_t kUpdatePositionTank = 66;
constexpr int32_t kCreateTurret = 103;
constexpr const char* kGunnerName = "Tank gunner";
constexpr const char* kBystanderName = "Tank bystander";
constexpr int32_t kCreateShot = 49;

uint16_t TankRunPort() { return static_cast<uint16_t>(53000 + (::getpid() % 500) * 24 + 6); }

// The mission seats the named player's new character in the test's tank by
// the script command given ("moveInDriver", "moveInGunner").
void SeatPlayerInTank(const TempDir& dir, const char* name, const char* command) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string made = "_character = createVehicle [\"SurvivorM_Sample\", _position, [], 0, \"NONE\"];";
  const size_t at = text.find(made);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + made.size(), std::string("\n\tif (_name == \"") + name + "\") then { _character " + command +
                                    " tankTest; diag_log format [\"Tank test: %1 sits in a %2\", _name, "
                                    "typeOf vehicle _character]; };");
  std::ofstream(init, std::ios::trunc) << text;
}

// The client's turret of the vehicle: the one its creation (103) puts in
// that vehicle.
std::optional<NetworkId> TurretOf(const HeadlessClient& client, const NetworkId& vehicle) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kCreateTurret || message.record == nullptr) continue;
    const auto* const in = Item<NetworkRef>(*message.record, message.type, "vehicle", NetworkDataType::Ref);
    if (in != nullptr && NetworkId(*in) == vehicle) return ObjectMessageId(*message.record);
  }
  return std::nullopt;
}

TEST(TankProcess, ADriversInputDrivesTheTankAndAnotherPlayersCopiesFollowIt) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  // The tank stands 10 m east of the sample car facing north, the driver
  // starts beside it and the watcher 8 m further east, out of its way.
  PlacePlayersAt(dir, {{kDriverName, 458.6f, 412.0f}, {kWatcherName, 468.0f, 412.0f}}, kReadyLine,
                 "tankTest = createVehicle [\"Tank_Sample\", [460, 412], [], 0, \"NONE\"];\n"
                 "diag_log format [\"Tank test: a %1 stands by the car\", typeOf tankTest];");
  const uint16_t basePort = TankRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  ASSERT_NE(TempDir::Read(report).find("Tank test: a Tank_Sample stands by the car"), std::string::npos)
      << TempDir::Read(report);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient driver(ClientNamed(kDriverName, "76561190000000290"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000291"));
  ASSERT_TRUE(ConnectUntilPlaying(driver, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&driver, &watcher}, limit, done, 0.025f);
  };
  const auto pumpFor = [&](std::chrono::milliseconds time) { pumpBoth(time, [] { return false; }); };
  std::optional<NetworkId> tank;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    tank = CreatedOfClass(watcher, "Tank_Sample");
    return tank && driver.OwnPerson() && watcher.OwnPerson() && CreatedOfClass(driver, "Tank_Sample");
  })) << TempDir::Read(report);
  const NetworkId person = *driver.OwnPerson();
  pumpFor(std::chrono::milliseconds(500));

  // The driver gets in by his own action, as a player does.
  EXPECT_GE(driver.PerformAction(vehicle_action::kGetInDriver, *tank), 0);
  // The driver's seat is the player's person.
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(watcher, *tank, "driver", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == person;
  })) << UpdatesOf(watcher, *tank) << " " << Where(watcher, *tank) << "\n" << TempDir::Read(report);
  driver.SetInputStepSeconds(0.025);
  pumpFor(std::chrono::milliseconds(500));

  // Forward input alone starts the engine and drives both tracks.
  const Vector3 start = LastItem<Vector3>(watcher, *tank, "position", NetworkDataType::Vector)
                            .value_or(Vector3(460.0f, 0.0f, 412.0f));
  HeadlessInput& controls = driver.Controls();
  controls.SetAnalog(input_action::kCarForward, 1.0f);
  pumpFor(std::chrono::seconds(6));
  const std::optional<Vector3> driven = LastItem<Vector3>(watcher, *tank, "position", NetworkDataType::Vector);
  ASSERT_TRUE(driven) << UpdatesOf(watcher, *tank);
  EXPECT_GE((*driven - start).Size(), 5.0f)
      << "from " << start.x << ", " << start.z << " to " << driven->x << ", " << driven->z << "\n"
      << UpdatesOf(watcher, *tank);
  // The watcher's copies came as the tank's position update, carrying the
  // driver's wanted thrusts.
  int positions = 0;
  for (const RecordedMessage& message : watcher.Received()) {
    if (message.type == kUpdatePositionTank && message.record != nullptr && ObjectMessageId(*message.record) == *tank) {
      ++positions;
    }
  }
  EXPECT_GT(positions, 3) << UpdatesOf(watcher, *tank);
  const std::optional<float> thrust = LastItem<float>(watcher, *tank, "thrustLWanted", NetworkDataType::Float);
  ASSERT_TRUE(thrust) << UpdatesOf(watcher, *tank);
  EXPECT_GT(*thrust, 0.5f);
  EXPECT_FALSE(LastItem<bool>(watcher, *tank, "engineOff", NetworkDataType::Bool).value_or(true));

  // Let go, the brake holds it and its copies stand still.
  controls.SetAnalog(input_action::kCarForward, 0.0f);
  Vector3 lastSeen = *driven;
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    pumpFor(std::chrono::seconds(1));
    const Vector3 now = LastItem<Vector3>(watcher, *tank, "position", NetworkDataType::Vector).value_or(lastSeen);
    const bool still = (now - lastSeen).Size() < 0.05f;
    lastSeen = now;
    return still;
  })) << "at " << lastSeen.x << ", " << lastSeen.y << ", " << lastSeen.z;

  driver.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

TEST(TankProcess, AGunnersAimKeysTurnTheTurretAndAnotherPlayerSeesItTurn) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  PlacePlayersAt(dir, {{kGunnerName, 458.6f, 412.0f}, {kWatcherName, 468.0f, 412.0f}}, kReadyLine,
                 "tankTest = createVehicle [\"Tank_Sample\", [460, 412], [], 0, \"NONE\"];");
  SeatPlayerInTank(dir, kGunnerName, "moveInGunner");
  const uint16_t basePort = TankRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient gunner(ClientNamed(kGunnerName, "76561190000000292"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000293"));
  ASSERT_TRUE(ConnectUntilPlaying(gunner, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&gunner, &watcher}, limit, done, 0.025f);
  };
  const auto pumpFor = [&](std::chrono::milliseconds time) { pumpBoth(time, [] { return false; }); };
  std::optional<NetworkId> tank;
  std::optional<NetworkId> turret;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    tank = CreatedOfClass(watcher, "Tank_Sample");
    if (tank) turret = TurretOf(watcher, *tank);
    return turret && gunner.OwnPerson() && watcher.OwnPerson();
  })) << TempDir::Read(report);
  const NetworkId person = *gunner.OwnPerson();

  // The gunner's seat is the player's person.
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(watcher, *turret, "gunner", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == person;
  })) << UpdatesOf(watcher, *turret) << "\n" << TempDir::Read(report);
  gunner.SetInputStepSeconds(0.025);
  pumpFor(std::chrono::milliseconds(500));
  const float start = LastItem<float>(watcher, *turret, "yRotWanted", NetworkDataType::Float).value_or(0.0f);
  EXPECT_NEAR(start, 0.0f, 1e-3f) << "nobody aimed the turret yet";

  // Left turns the turret to the left (a positive turn) at its turning
  // speed, 1 rad/s.
  HeadlessInput& controls = gunner.Controls();
  controls.SetAnalog(input_action::kCarAimLeft, 1.0f);
  float seen = start;
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(10), [&] {
    seen = LastItem<float>(watcher, *turret, "yRotWanted", NetworkDataType::Float).value_or(seen);
    return seen > 0.8f;
  })) << "the watcher's turret turned to " << seen << "; updates " << UpdatesOf(watcher, *turret);

  // Let go, the turret stops where it has turned to.
  controls.SetAnalog(input_action::kCarAimLeft, 0.0f);
  pumpFor(std::chrono::seconds(2));
  const float stopped = LastItem<float>(watcher, *turret, "yRotWanted", NetworkDataType::Float).value_or(0.0f);
  pumpFor(std::chrono::seconds(2));
  const float later = LastItem<float>(watcher, *turret, "yRotWanted", NetworkDataType::Float).value_or(0.0f);
  EXPECT_GT(stopped, 0.8f);
  EXPECT_NEAR(later, stopped, 1e-3f);

  gunner.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

// The velocities the vehicle's shots left with, as the client was told of
// them, of every ammunition or of the one named.
std::vector<Vector3> ShotSpeedsOf(const HeadlessClient& client, const NetworkId& vehicle, const char* ammo = nullptr) {
  std::vector<Vector3> speeds;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kCreateShot || message.record == nullptr) continue;
    const auto* const parent = Item<NetworkRef>(*message.record, message.type, "parent", NetworkDataType::Ref);
    if (parent == nullptr || NetworkId(*parent) != vehicle) continue;
    const auto* const type = Item<RString>(*message.record, message.type, "type", NetworkDataType::String);
    if (ammo != nullptr && (type == nullptr || std::strcmp(type->CStr(), ammo) != 0)) continue;
    const auto* const speed = Item<Vector3>(*message.record, message.type, "createSpeed", NetworkDataType::Vector);
    speeds.push_back(speed != nullptr ? *speed : Vector3(0.0f, 0.0f, 0.0f));
  }
  return speeds;
}

int ShotsFiredBy(const HeadlessClient& client, const NetworkId& vehicle) {
  return static_cast<int>(ShotSpeedsOf(client, vehicle).size());
}

// How far above the horizontal a shot left, in radians.
float Elevation(const Vector3& speed) {
  return std::atan2(speed.y, std::sqrt(speed.x * speed.x + speed.z * speed.z));
}

// The gunner's shots also show the turret's ballistics computer: the
// rifle's bullet leaves along the gun, the computed gun's slow round lifted
// by its drop at the turret's set 300 m.
TEST(TankProcess, OnlyTheGunnersFireRequestFiresTheTurretsWeaponAndOthersAreCountedAndFireNothing) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  // The turret holds the sample rifle and the computed gun, each with a
  // loaded magazine.
  PlacePlayersAt(dir, {{kGunnerName, 458.6f, 412.0f}, {kBystanderName, 468.0f, 412.0f}}, kReadyLine,
                 "tankTest = createVehicle [\"Tank_Sample\", [460, 412], [], 0, \"NONE\"];\n"
                 "tankTest addMagazine \"Mag_Sample30\";\n"
                 "tankTest addWeapon \"SampleRifle\";\n"
                 "tankTest addMagazine \"Mag_SampleSlow10\";\n"
                 "tankTest addWeapon \"SampleComputedGun\";\n"
                 "diag_log format [\"Tank test: the turret holds %1\", weapons tankTest];");
  SeatPlayerInTank(dir, kGunnerName, "moveInGunner");
  const uint16_t basePort = TankRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient gunner(ClientNamed(kGunnerName, "76561190000000296"));
  HeadlessClient bystander(ClientNamed(kBystanderName, "76561190000000297"));
  ASSERT_TRUE(ConnectUntilPlaying(gunner, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(bystander, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&gunner, &bystander}, limit, done, 0.025f);
  };
  const auto pumpFor = [&](std::chrono::milliseconds time) { pumpBoth(time, [] { return false; }); };
  std::optional<NetworkId> tank;
  std::optional<NetworkId> turret;
  std::optional<NetworkId> rifle;
  std::optional<NetworkId> computedGun;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    tank = CreatedOfClass(bystander, "Tank_Sample");
    if (tank) turret = TurretOf(bystander, *tank);
    // The turret's own rifle, not one a character carries.
    const std::optional<NetworkRefArray> held =
        turret ? LastItem<NetworkRefArray>(bystander, *turret, "weapons", NetworkDataType::RefArray) : std::nullopt;
    if (held && held->Size() > 1) {
      rifle = NetworkId((*held)[0]);
      computedGun = NetworkId((*held)[1]);
    }
    return turret && rifle && computedGun && gunner.OwnPerson() && bystander.OwnPerson() && gunner.RemoteObject(*tank) != nullptr &&
           bystander.RemoteObject(*tank) != nullptr;
  })) << TempDir::Read(report);
  const NetworkId person = *gunner.OwnPerson();
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(bystander, *turret, "gunner", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == person;
  })) << UpdatesOf(bystander, *turret) << "\n" << TempDir::Read(report);

  // The clients keep no copy of a turret's weapon: the request names it
  // by its id.
  FixedIdObject turretRifle(*rifle);
  FixedIdObject turretComputedGun(*computedGun);
  const auto shotOfWeapon = [&](FixedIdObject& weapon, const char* ammo) {
    FiredShot shot;
    shot.dir = {0.0f, 0.0f, 1.0f};
    shot.weapon = &weapon;
    shot.ammoType = ammo;
    return shot;
  };
  const auto shotOf = [&] { return shotOfWeapon(turretRifle, "SampleBullet"); };
  const auto refusedFor = [&](const char* reason) { return DroppedFor(TempDir::Read(report), {reason}); };

  // The bystander asks for the turret's weapon as its own gunner, then in
  // the gunner's name: both are counted, and no shot leaves. The drop
  // report is written every 10 s.
  ASSERT_NE(bystander.RemoteObject(person), nullptr);
  for (int round = 0; round < 3; ++round) {
    EXPECT_GE(bystander.FireVehicleWeapon(*tank, shotOf()), 0);
    EXPECT_GE(bystander.Requests().SendFireWeapon(bystander.RemoteObject(*tank)->object.Get(),
                                                  bystander.RemoteObject(person)->object.Get(), nullptr,
                                                  shotOf()),
              0);
    pumpFor(std::chrono::milliseconds(300));
  }
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(25), [&] {
    return refusedFor("shot_from_outside_weapon_seat") >= 3 && refusedFor("request_refused") >= 3;
  })) << TempDir::Read(report);
  EXPECT_EQ(ShotsFiredBy(bystander, *tank), 0) << "a bystander's request fired the turret";
  EXPECT_EQ(ShotsFiredBy(gunner, *tank), 0);

  // The gunner's request fires it: the bystander is told of the server's
  // bullet. The magazine may still be on its way into the muzzle at first.
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    EXPECT_GE(gunner.FireVehicleWeapon(*tank, shotOf()), 0);
    pumpFor(std::chrono::milliseconds(500));
    return ShotsFiredBy(bystander, *tank) >= 1;
  })) << UpdatesOf(bystander, *tank) << "\n" << TempDir::Read(report);

  // The computed gun's round leaves lifted: at 100 m/s it falls about 44 m
  // over 300 m, so the gun is raised by about 0.15 rad more than the
  // rifle's bullet left at, whatever the slope the tank stands on.
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    EXPECT_GE(gunner.FireVehicleWeapon(*tank, shotOfWeapon(turretComputedGun, "SampleSlowRound")), 0);
    pumpFor(std::chrono::milliseconds(500));
    return !ShotSpeedsOf(bystander, *tank, "SampleSlowRound").empty();
  })) << UpdatesOf(bystander, *tank) << "\n" << TempDir::Read(report);
  const std::vector<Vector3> bullets = ShotSpeedsOf(bystander, *tank, "SampleBullet");
  const std::vector<Vector3> slowRounds = ShotSpeedsOf(bystander, *tank, "SampleSlowRound");
  ASSERT_FALSE(bullets.empty());
  ASSERT_FALSE(slowRounds.empty());
  const float lift = Elevation(slowRounds.front()) - Elevation(bullets.front());
  EXPECT_GT(lift, 0.1f) << "the computed gun's round left at " << Elevation(slowRounds.front())
                        << " rad, the rifle's bullet at " << Elevation(bullets.front());
  EXPECT_LT(lift, 0.25f);

  gunner.Disconnect();
  bystander.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
