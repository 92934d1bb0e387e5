// The sample car's crew in the running server, over loopback: a player by
// the car is offered its driver's seat under the cursor and takes it, a
// second player rides as its passenger, and a third, far away, sees both
// get in. What the server does not offer is refused and counted with the
// crew unchanged: a get-in from 30 m away, into a seat already taken, a
// request that names another player's person, and a second vehicle
// action in one input step; a player's own updates of the car are refused
// too. A car with a turret comes to a joining player with its turret right
// after it, and its gunner's seat is taken as offered while a turret the
// car does not have is refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "input/user_action_table.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_value_types.h"
#include "network/manager/action_request_text.h"
#include "network/manager/client_input.h"
#include "network/manager/cursor_output_message.h"
#include "network/manager/network_input.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Crew test: mission ready";
constexpr const char* kDriverName = "Crew driver";
constexpr const char* kRiderName = "Crew rider";
constexpr const char* kWatcherName = "Crew watcher";

// The server writes its drop counts every 10 s.
constexpr std::chrono::seconds kDropReport{30};

uint16_t CrewRunPort() { return static_cast<uint16_t>(36000 + (::getpid() % 700) * 24 + 4); }

// The car's generic update and its position update.
constexpr int32_t kUpdateCar = 68;
constexpr int32_t kUpdatePositionCar = 69;

// The client's last record of the class for the object.
const NetworkMessageRef* LastRecord(const HeadlessClient& client, const NetworkId& object, int32_t type) {
  const std::vector<RecordedMessage>& received = client.Received();
  for (auto it = received.rbegin(); it != received.rend(); ++it) {
    if (it->type == type && it->record != nullptr && ObjectMessageId(*it->record) == object) return &it->record;
  }
  return nullptr;
}

std::string OfferedTypes(const HeadlessClient& client) {
  const std::optional<CursorOutputLists> lists = LastOffers(client);
  if (!lists) return "no lists";
  std::string types;
  for (const OfferedAction& offer : lists->targetActions) types += std::to_string(offer.action.type) + " ";
  return types.empty() ? "none" : types;
}

// Points the client's cursor at the object, as a player looking at it.
void PointAt(HeadlessClient& client, const NetworkId& object) {
  InputCursor cursor;
  cursor.object = object;
  client.Client()->Input().CaptureCursor(cursor);
  client.Client()->Input().SendCursorIfChanged();
}

class CrewRun {
 public:
  explicit CrewRun(const fs::path& report)
      : report_(report),
        driver(ClientNamed(kDriverName, "76561190000000274")),
        rider(ClientNamed(kRiderName, "76561190000000275")),
        watcher(ClientNamed(kWatcherName, "76561190000000276")) {}

  bool Pump(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return WaitFor(
        [&] {
          driver.PumpFrame();
          rider.PumpFrame();
          watcher.PumpFrame();
          return done();
        },
        limit);
  }
  std::string Report() const { return TempDir::Read(report_); }
  int Refused() const { return RefusedActions(Report()); }
  int RequestsRefused() const { return DroppedFor(Report(), {"request_refused"}); }

  // The car's driver and cargo as the client's last updates name them.
  static std::vector<NetworkId> CargoOf(const HeadlessClient& client, const NetworkId& car) {
    std::vector<NetworkId> riders;
    const std::optional<NetworkRefArray> cargo =
        LastItem<NetworkRefArray>(client, car, "manCargo", NetworkDataType::RefArray);
    if (!cargo) return riders;
    for (int i = 0; i < cargo->Size(); ++i) {
      if (!NetworkId((*cargo)[i]).IsNull()) riders.push_back(NetworkId((*cargo)[i]));
    }
    return riders;
  }

 private:
  fs::path report_;

 public:
  HeadlessClient driver;
  HeadlessClient rider;
  HeadlessClient watcher;
};

TEST(VehicleCrewProcess, PlayersGetInAsOfferedAndWhatIsNotOfferedIsRefusedWithTheCrewUnchanged) {
  TempDir dir;
  CopySample(dir);
  // The sample car stands at (450, 405) facing north, its driver's get-in
  // point 1.4 m to its left, its passenger's 1.4 m to its right; the
  // watcher stands 30 m north of it.
  PlacePlayersAt(dir,
                 {{kDriverName, 448.6f, 405.0f}, {kRiderName, 451.4f, 405.0f}, {kWatcherName, 450.0f, 435.0f}},
                 kReadyLine);
  const uint16_t basePort = CrewRunPort();
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(basePort));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  CrewRun run(report);
  ASSERT_TRUE(ConnectUntilPlaying(run.driver, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(run.rider, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(run.watcher, *port, std::chrono::seconds(60), report));
  std::optional<NetworkId> car;
  ASSERT_TRUE(run.Pump(std::chrono::seconds(30), [&] {
    car = CreatedOfClass(run.watcher, "Car_Sample");
    for (HeadlessClient* client : {&run.driver, &run.rider, &run.watcher}) {
      if (!client->OwnPerson() || !CreatedOfClass(*client, "Car_Sample")) return false;
    }
    return car.has_value();
  })) << "car " << car.has_value() << "\n"
      << run.Report();
  const NetworkId driverPerson = *run.driver.OwnPerson();
  const NetworkId riderPerson = *run.rider.OwnPerson();
  // Each person is known to the other clients before one names it.
  ASSERT_TRUE(run.Pump(std::chrono::seconds(20), [&] {
    return run.rider.RemoteObject(driverPerson) != nullptr && run.watcher.RemoteObject(driverPerson) != nullptr &&
           run.watcher.RemoteObject(riderPerson) != nullptr;
  }));
  // The vehicle actions go with the players' input steps: those start
  // (from an empty input) before any action is asked.
  run.driver.Controls();
  run.rider.Controls();
  run.watcher.Controls();
  run.Pump(std::chrono::milliseconds(500), [] { return false; });

  // From 30 m away the car offers no seat: the watcher's get-in is refused
  // and counted.
  int refusedBefore = run.Refused();
  EXPECT_GE(run.watcher.PerformAction(vehicle_action::kGetInDriver, *car), 0);
  EXPECT_TRUE(run.Pump(kDropReport, [&] { return run.Refused() > refusedBefore; })) << run.Report();

  // A request that names another player's person is refused whatever it
  // asks.
  const int requestsBefore = run.RequestsRefused();
  InputAction forged;
  forged.type = vehicle_action::kGetInDriver;
  forged.target = *car;
  EXPECT_GE(run.rider.Requests().AskForPlayerAction(WriteActionRequestText(forged),
                                                    run.rider.RemoteObject(driverPerson)->object.Get()),
            0);
  EXPECT_TRUE(run.Pump(kDropReport, [&] { return run.RequestsRefused() > requestsBefore; }))
      << run.Report();
  EXPECT_FALSE(DriverOf(run.watcher, *car)) << UpdatesOf(run.watcher, *car);
  EXPECT_FALSE(DriverOf(run.rider, *car));

  // By the car the driver's seat is offered under the cursor with the
  // display values of its type in "CfgActions" (priority 6.5, the shortcut
  // "Action"), and the action as offered seats the driver's person, on
  // every client.
  PointAt(run.driver, *car);
  std::optional<InputAction> getIn;
  std::optional<OfferedAction> offer;
  ASSERT_TRUE(run.Pump(std::chrono::seconds(20), [&] {
    offer = OfferOn(run.driver, *car, vehicle_action::kGetInDriver);
    if (offer) getIn = offer->action;
    return getIn.has_value();
  })) << "offered " << OfferedTypes(run.driver) << "\n"
      << "person at " << Where(run.driver, driverPerson) << ", car at " << Where(run.driver, *car);
  EXPECT_EQ(offer->priority, 6.5f);
  EXPECT_EQ(offer->shortcut, FindUserActionIndex("Action"));
  EXPECT_GE(offer->shortcut, 0);
  EXPECT_TRUE(offer->show);
  EXPECT_TRUE(offer->hideOnUse);
  EXPECT_EQ(offer->action.target, *car);
  EXPECT_GE(run.driver.PerformAction(getIn->type, getIn->target, getIn->params), 0);
  ASSERT_TRUE(run.Pump(std::chrono::seconds(20),
                       [&] {
                         return DriverOf(run.watcher, *car) == driverPerson &&
                                DriverOf(run.rider, *car) == driverPerson;
                       }))
      << "refused " << run.Refused() << ", updates " << UpdatesOf(run.watcher, *car) << "\n"
      << run.Report();

  // The driver's seat is taken now: the rider's get-in into it is refused
  // and counted, and the driver stays.
  refusedBefore = run.Refused();
  EXPECT_GE(run.rider.PerformAction(vehicle_action::kGetInDriver, *car), 0);
  EXPECT_TRUE(run.Pump(kDropReport, [&] { return run.Refused() > refusedBefore; })) << run.Report();
  run.Pump(std::chrono::milliseconds(500), [] { return false; });
  EXPECT_EQ(DriverOf(run.watcher, *car), driverPerson);
  EXPECT_TRUE(CrewRun::CargoOf(run.watcher, *car).empty());

  // The passenger's seat is offered to the rider, and taken as offered.
  PointAt(run.rider, *car);
  std::optional<InputAction> ride;
  ASSERT_TRUE(run.Pump(std::chrono::seconds(20), [&] {
    ride = OfferedOn(run.rider, *car, vehicle_action::kGetInCargo);
    return ride.has_value();
  })) << "offered " << OfferedTypes(run.rider);
  EXPECT_EQ(OfferedOn(run.rider, *car, vehicle_action::kGetInDriver), std::nullopt);
  // The rider's client sends it twice in one input step: the first is
  // performed, the second refused and counted. The batch goes outside the
  // client's repeated input stream, which is held meanwhile so that a busy
  // server's per-frame input cap does not drop the batch for the stream's
  // newer steps; it is sent again until the rider is seated (a copy of an
  // already replayed step is passed over).
  refusedBefore = run.Refused();
  run.rider.HoldInputSteps(true);
  const auto sendTwiceInOneStep = [&] {
    InputBatch twice;
    twice.step = run.rider.NextInputStep();
    for (int i = 0; i < 2; ++i) {
      InputRecord& record = twice.records.emplace_back();
      record.actionPresent = true;
      record.action = *ride;
    }
    EXPECT_GE(run.rider.SendInputRecords(twice), 0);
  };
  sendTwiceInOneStep();
  auto lastSent = std::chrono::steady_clock::now();
  EXPECT_TRUE(run.Pump(std::chrono::seconds(20), [&] {
    const std::vector<NetworkId> cargo = CrewRun::CargoOf(run.watcher, *car);
    if (std::find(cargo.begin(), cargo.end(), riderPerson) != cargo.end()) return true;
    if (std::chrono::steady_clock::now() - lastSent > std::chrono::seconds(1)) {
      sendTwiceInOneStep();
      lastSent = std::chrono::steady_clock::now();
    }
    return false;
  })) << "refused " << run.Refused() << ", updates " << UpdatesOf(run.watcher, *car);
  run.rider.HoldInputSteps(false);
  EXPECT_TRUE(run.Pump(kDropReport, [&] { return run.Refused() > refusedBefore; })) << run.Report();
  EXPECT_EQ(CrewRun::CargoOf(run.watcher, *car), std::vector<NetworkId>{riderPerson});
  EXPECT_EQ(DriverOf(run.watcher, *car), driverPerson);

  // The car is the server's: the rider's own updates of it are refused and
  // counted and reach no other client. Its generic update names the rider
  // the driver, its position update puts the car 50 m away.
  const int boundsBefore = DroppedFor(run.Report(), {"object_update_out_of_bounds"});
  NetworkMessageRef generic = CreateNetworkMessage(kUpdateCar);
  ASSERT_TRUE(generic);
  if (const NetworkMessageRef* const held = LastRecord(run.rider, *car, kUpdateCar)) generic = *held;
  NetworkMessageRef position = CreateNetworkMessage(kUpdatePositionCar);
  ASSERT_TRUE(position);
  for (NetworkMessage* const record : {generic.Get(), position.Get()}) {
    auto& object = static_cast<NetworkMessageNetworkObject&>(*record);
    object.objectCreator = car->creator;
    object.objectId = car->id;
  }
  *static_cast<NetworkRef*>(MessageItemField(*generic, kUpdateCar, "driver", NetworkDataType::Ref)) = riderPerson.ToRef();
  *static_cast<Vector3*>(MessageItemField(*position, kUpdatePositionCar, "position", NetworkDataType::Vector)) =
      Vector3(500.0f, 0.0f, 405.0f);
  EXPECT_GE(run.rider.Client()->SendMessage(kServerPlayerId, *generic, kUpdateCar, network_send_flag::kGuaranteed), 0);
  EXPECT_GE(
      run.rider.Client()->SendMessage(kServerPlayerId, *position, kUpdatePositionCar, network_send_flag::kGuaranteed),
      0);
  EXPECT_TRUE(run.Pump(kDropReport, [&] {
    return DroppedFor(run.Report(), {"object_update_out_of_bounds"}) >= boundsBefore + 2;
  })) << run.Report();
  EXPECT_EQ(DriverOf(run.watcher, *car), driverPerson);
  const std::optional<Vector3> seen = LastItem<Vector3>(run.watcher, *car, "position", NetworkDataType::Vector);
  if (seen) {
    EXPECT_LT(std::fabs(seen->x - 450.0f), 5.0f) << Where(run.watcher, *car);
  }

  run.driver.Disconnect();
  run.rider.Disconnect();
  run.watcher.Disconnect();
  StopClientsAndServer(server);
}

constexpr const char* kGunnerName = "Turret gunner";
constexpr const char* kTurretWatcherName = "Turret watcher";
constexpr int32_t kCreateVehicleAI = 55;
constexpr int32_t kCreateTurret = 103;
constexpr int32_t kUpdateTurret = 67;

// The index of the client's first message of the type for the object (by
// its own id, or by the vehicle a turret creation names); none without.
std::optional<size_t> FirstOf(const HeadlessClient& client, int32_t type, const NetworkId& object) {
  const std::vector<RecordedMessage>& received = client.Received();
  for (size_t i = 0; i < received.size(); ++i) {
    const RecordedMessage& message = received[i];
    if (message.type != type || message.record == nullptr) continue;
    if (type == kCreateTurret) {
      const auto* const vehicle = Item<NetworkRef>(*message.record, type, "vehicle", NetworkDataType::Ref);
      if (vehicle != nullptr && NetworkId(*vehicle) == object) return i;
    } else if (ObjectMessageId(*message.record) == object) {
      return i;
    }
  }
  return std::nullopt;
}

// An action's turret path as its parameters carry it: the count, then the
// indexes, each a little-endian word.
std::vector<uint8_t> TurretPathParams(std::initializer_list<int32_t> path) {
  std::vector<uint8_t> out;
  const auto put = [&](int32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
  };
  put(static_cast<int32_t>(path.size()));
  for (const int32_t index : path) put(index);
  return out;
}

TEST(VehicleCrewProcess, ATurretCarReachesPlayersTurretAfterVehicleAndItsGunnerIsSeatedAsOffered) {
  TempDir dir;
  CopySample(dir);
  // The turret car stands 10 m east of the sample car; its gunner's get-in
  // point is 1.4 m to its right, where the gunner starts.
  PlacePlayersAt(dir, {{kGunnerName, 461.4f, 412.0f}, {kTurretWatcherName, 468.0f, 412.0f}}, kReadyLine,
                 "crewTurretCar = createVehicle [\"TurretCar_Sample\", [460, 412], [], 0, \"NONE\"];\n"
                 "diag_log format [\"Crew test: a %1 stands by the car\", typeOf crewTurretCar];");
  const uint16_t basePort = static_cast<uint16_t>(CrewRunPort() + 2);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(basePort));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  ASSERT_NE(TempDir::Read(report).find("Crew test: a TurretCar_Sample stands by the car"), std::string::npos)
      << TempDir::Read(report);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient gunner(ClientNamed(kGunnerName, "76561190000000277"));
  HeadlessClient watcher(ClientNamed(kTurretWatcherName, "76561190000000278"));
  ASSERT_TRUE(ConnectUntilPlaying(gunner, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&gunner, &watcher}, limit, done);
  };
  // The car comes as an AI vehicle's creation, then its turret's, which
  // names the car and the turret's path.
  std::optional<NetworkId> car;
  std::optional<size_t> turretCreated;
  ASSERT_TRUE(pump(std::chrono::seconds(30), [&] {
    car = CreatedOfClass(watcher, "TurretCar_Sample");
    if (car) turretCreated = FirstOf(watcher, kCreateTurret, *car);
    return turretCreated && gunner.OwnPerson() && watcher.OwnPerson() && CreatedOfClass(gunner, "TurretCar_Sample");
  })) << "car " << car.has_value() << ", its messages " << (car ? UpdatesOf(watcher, *car) : "") << "\n"
      << TempDir::Read(report);
  const std::optional<size_t> carCreated = FirstOf(watcher, kCreateVehicleAI, *car);
  ASSERT_TRUE(carCreated);
  EXPECT_LT(*carCreated, *turretCreated);
  const RecordedMessage& creation = watcher.Received()[*turretCreated];
  const auto* const path = Item<NetworkIntArray>(*creation.record, kCreateTurret, "path", NetworkDataType::IntArray);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(path->Size(), 1);
  EXPECT_EQ((*path)[0], 0);
  const NetworkId turret = *ObjectMessageId(*creation.record);
  const NetworkId person = *gunner.OwnPerson();
  ASSERT_TRUE(pump(std::chrono::seconds(20), [&] { return watcher.RemoteObject(person) != nullptr; }));
  gunner.Controls();
  watcher.Controls();
  pump(std::chrono::milliseconds(500), [] { return false; });

  const auto seated = [&](const HeadlessClient& client) {
    const std::optional<NetworkRef> held = LastItem<NetworkRef>(client, turret, "gunner", NetworkDataType::Ref);
    return held && NetworkId(*held) == person;
  };

  // A turret the car does not have is refused and counted.
  const int refusedBefore = RefusedActions(TempDir::Read(report));
  EXPECT_GE(gunner.PerformAction(vehicle_action::kGetInTurret, *car, TurretPathParams({5})), 0);
  EXPECT_TRUE(pump(kDropReport, [&] { return RefusedActions(TempDir::Read(report)) > refusedBefore; }))
      << TempDir::Read(report);
  EXPECT_FALSE(seated(watcher));

  // The gunner's seat is offered by the car, and taken as offered: the
  // watcher's turret update names the gunner.
  PointAt(gunner, *car);
  std::optional<InputAction> getIn;
  ASSERT_TRUE(pump(std::chrono::seconds(20), [&] {
    getIn = OfferedOn(gunner, *car, vehicle_action::kGetInTurret);
    return getIn.has_value();
  })) << "offered " << OfferedTypes(gunner) << "\n"
      << "person at " << Where(gunner, person) << ", car at " << Where(gunner, *car);
  EXPECT_GE(gunner.PerformAction(getIn->type, getIn->target, getIn->params), 0);
  EXPECT_TRUE(pump(std::chrono::seconds(20), [&] { return seated(watcher) && seated(gunner); }))
      << "refused " << RefusedActions(TempDir::Read(report)) << ", turret updates " << UpdatesOf(watcher, turret)
      << "\n"
      << TempDir::Read(report);
  EXPECT_TRUE(FirstOf(watcher, kUpdateTurret, turret).has_value());
  EXPECT_FALSE(DriverOf(watcher, *car));

  gunner.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

// A car made while a player plays reaches that player as one made before:
// the car, then its turret.
TEST(VehicleCrewProcess, ATurretCarMadeWhileAPlayerPlaysReachesItTurretAfterVehicle) {
  TempDir dir;
  CopySample(dir);
  PlacePlayersAt(dir, {{kGunnerName, 461.4f, 412.0f}, {kTurretWatcherName, 468.0f, 412.0f}}, kReadyLine);
  // The second player's new character brings the car.
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string marker = std::string("if (_name == \"") + kTurretWatcherName + "\")";
  const size_t at = text.find(marker);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at, std::string("if (_name == \"") + kTurretWatcherName +
                      "\") then { crewTurretCar = createVehicle [\"TurretCar_Sample\", [460, 412], [], 0, \"NONE\"]; "
                      "diag_log \"Crew test: the turret car is made\"; };\n\t");
  std::ofstream(init, std::ios::trunc) << text;
  const uint16_t basePort = static_cast<uint16_t>(CrewRunPort() + 8);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(basePort));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient gunner(ClientNamed(kGunnerName, "76561190000000277"));
  HeadlessClient watcher(ClientNamed(kTurretWatcherName, "76561190000000278"));
  ASSERT_TRUE(ConnectUntilPlaying(gunner, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(WaitFor(
      [&] {
        gunner.PumpFrame();
        return gunner.OwnPerson().has_value();
      },
      std::chrono::seconds(20)));
  ASSERT_FALSE(CreatedOfClass(gunner, "TurretCar_Sample"));
  ASSERT_EQ(watcher.Connect("127.0.0.1", *port), 0);
  std::optional<NetworkId> car;
  std::optional<size_t> turretCreated;
  const bool arrived = WaitFor(
      [&] {
        gunner.PumpFrame();
        watcher.PumpFrame();
        car = CreatedOfClass(gunner, "TurretCar_Sample");
        if (car) turretCreated = FirstOf(gunner, kCreateTurret, *car);
        return turretCreated.has_value();
      },
      std::chrono::seconds(30));
  std::string turrets;
  for (const RecordedMessage& message : gunner.Received()) {
    if (message.type == kCreateTurret) turrets += "103 ";
    if (car && message.record != nullptr && ObjectMessageId(*message.record) == *car) turrets += std::to_string(message.type) + " ";
  }
  ASSERT_TRUE(arrived) << "car " << car.has_value() << ", messages " << turrets << "\n" << TempDir::Read(report);
  const std::optional<size_t> carCreated = FirstOf(gunner, kCreateVehicleAI, *car);
  ASSERT_TRUE(carCreated);
  EXPECT_LT(*carCreated, *turretCreated) << turrets;

  gunner.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

constexpr const char* kLockedRiderName = "Locked rider";

// The copied demo mission plays from a mission file that places a sample
// car locked so at (470, 420) facing north.
void PlaceALockedCar(const TempDir& dir, const char* lock) {
  const fs::path folder = dir.File("mpmissions") / "demo.SampleIsland";
  fs::remove(folder / "mission.sqf");
  // What the removed mission script left for the init script.
  const std::string init = TempDir::Read(folder / "init.sqf");
  std::ofstream(folder / "init.sqf", std::ios::trunc) << "missionValue = 42;\n" << init;
  std::ofstream(folder / "mission.sqm", std::ios::trunc)
      << "version = 11;\nclass Mission\n{\n\taddOns[] = {\"Terrain\"};\n\trandomSeed = 4711;\n"
         "\tclass Intel\n\t{\n\t\tyear = 2010;\n\t};\n\tclass Vehicles\n\t{\n\t\titems = 1;\n"
         "\t\tclass Item0\n\t\t{\n\t\t\tposition[] = {470, 0, 420};\n\t\t\tazimut = 0;\n"
         "\t\t\tspecial = \"NONE\";\n\t\t\tid = 0;\n\t\t\tside = \"EMPTY\";\n"
         "\t\t\tvehicle = \"Car_Sample\";\n\t\t\tlock = \""
      << lock
      << "\";\n\t\t\ttext = \"lockedCar\";\n"
         "\t\t};\n\t};\n};\n";
}

// A lock by its mission name and the state the car then has.
struct LockCase {
  const char* name;
  int32_t state;
};
void PrintTo(const LockCase& c, std::ostream* out) {
  *out << c.name;
}

class LockedCarProcess : public testing::TestWithParam<LockCase> {};

// A car locked for players (lock 3) or locked (lock 2, which the server
// holds against the unit of the player asking) offers a player no seat, and
// a player's get-in is refused and counted with the car left empty.
TEST_P(LockedCarProcess, ALockedCarRefusesAPlayersGetIn) {
  TempDir dir;
  CopySample(dir);
  PlaceALockedCar(dir, GetParam().name);
  PlacePlayersAt(dir, {{kLockedRiderName, 468.6f, 420.0f}}, kReadyLine);
  const uint16_t basePort = static_cast<uint16_t>(CrewRunPort() + 10);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(basePort));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient rider(ClientNamed(kLockedRiderName, "76561190000000279"));
  ASSERT_TRUE(ConnectUntilPlaying(rider, *port, std::chrono::seconds(60), report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&rider}, limit, done);
  };
  // The locked car is the one the mission placed, not the economy's.
  std::optional<NetworkId> car;
  ASSERT_TRUE(pump(std::chrono::seconds(30), [&] {
    for (const RecordedMessage& message : rider.Received()) {
      if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
      const auto* const type = Item<RString>(*message.record, message.type, "type", NetworkDataType::String);
      const std::optional<NetworkId> id = ObjectMessageId(*message.record);
      if (type == nullptr || !id || std::string(type->CStr()) != "Car_Sample") continue;
      const std::optional<int32_t> lock = LastItem<int32_t>(rider, *id, "lock", NetworkDataType::Integer);
      if (lock == GetParam().state) car = *id;
    }
    return car && rider.OwnPerson();
  })) << [&] {
    std::string cars;
    for (const RecordedMessage& message : rider.Received()) {
      if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
      const auto* const type = Item<RString>(*message.record, message.type, "type", NetworkDataType::String);
      if (type == nullptr || std::string(type->CStr()) != "Car_Sample") continue;
      const NetworkId id = *ObjectMessageId(*message.record);
      cars += "car " + Where(rider, id) + " lock " +
              std::to_string(LastItem<int32_t>(rider, id, "lock", NetworkDataType::Integer).value_or(-9)) + "; ";
    }
    return cars;
  }();
  rider.Controls();
  pump(std::chrono::milliseconds(500), [] { return false; });

  // Under the cursor the car offers nothing (no list comes while it stays
  // empty).
  PointAt(rider, *car);
  pump(std::chrono::seconds(2), [] { return false; });
  EXPECT_FALSE(OfferedOn(rider, *car, vehicle_action::kGetInDriver)) << OfferedTypes(rider);
  const int refusedBefore = RefusedActions(TempDir::Read(report));
  EXPECT_GE(rider.PerformAction(vehicle_action::kGetInDriver, *car), 0);
  EXPECT_TRUE(pump(kDropReport, [&] { return RefusedActions(TempDir::Read(report)) > refusedBefore; }))
      << TempDir::Read(report);
  EXPECT_FALSE(DriverOf(rider, *car));

  rider.Disconnect();
  StopClientsAndServer(server);
}

INSTANTIATE_TEST_SUITE_P(Locks, LockedCarProcess,
                         testing::Values(LockCase{"LOCKEDPLAYER", 3}, LockCase{"LOCKED", 2}));

}  // namespace
