// Destroyed objects on the running server, as a player's client sees them:
// a fuel depot destroyed by the mission leaves destruction effects whose
// creation carries the five factors, its fuel goes off at once and damages
// the pump beside it, the blast leaves a crater announced with its time
// left, which a client builds the same, and a destroyed plain house
// collapses with its creation message.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/strings/rstring.h"
#include "effects/smoke/crater.h"
#include "effects/smoke/crater_messages.h"
#include "network/messages/network_transfer.h"
#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr int32_t kCreateCraterType = 51;
constexpr int32_t kCreateObjectDestructedType = 54;
constexpr int32_t kCreateDestructionEffectsType = 100;
constexpr const char* kPlacedLine = "Effects test: placed";
constexpr const char* kDestroyedLine = "Effects test: destroyed";

uint16_t EffectsRunPort() { return static_cast<uint16_t>(41000 + (::getpid() % 700) * 24 + 8); }

// The depot with a pump 3 m from it and a plain house 40 m away, all
// before the sample house; the player is put between them. Once the
// player plays, the mission destroys the depot and the house.
void PlaceDepotAndHouse(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string selected = "_id selectPlayer _character;";
  const size_t at = text.find(selected);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + selected.size(),
              "\n\t_character setPos (demoHouse modelToWorld [20, -30, 0]); effectsTestPlaying = true;");
  text += "\neffectsDepot = createVehicle [\"SampleFuelDepot\", demoHouse modelToWorld [30, -30, 0], [], 0, \"NONE\"];"
          "\neffectsPump = createVehicle [\"OutpostPump\", effectsDepot modelToWorld [3, 0, 0], [], 0, \"CAN_COLLIDE\"];"
          "\neffectsShed = createVehicle [\"SampleShed\", demoHouse modelToWorld [-10, -40, 0], [], 0, \"NONE\"];"
          "\neffectsPump addEventHandler [\"Hit\", \"diag_log format [\"\"Effects test: pump hit %1\"\", _this select 2]\"];"
          "\ndiag_log \"" + std::string(kPlacedLine) + "\";"
          "\n[] spawn {"
          "\n  waitUntil { !isNil \"effectsTestPlaying\" };"
          "\n  sleep 4;"
          "\n  effectsDepot setDamage 1;"
          "\n  effectsShed setDamage 1;"
          "\n  sleep 2;"
          "\n  diag_log format [\"" + std::string(kDestroyedLine) + ", pump damage %1\", damage effectsPump];"
          "\n};\n";
  std::ofstream(init, std::ios::trunc) << text;
}

std::optional<float> FloatItem(const RecordedMessage& message, const char* name) {
  const void* const field =
      MessageItemField(*message.record, message.type, name, NetworkDataType::Float);
  if (field == nullptr) return std::nullopt;
  return *static_cast<const float*>(field);
}

std::optional<std::string> StringItem(const RecordedMessage& message, const char* name) {
  const void* const field =
      MessageItemField(*message.record, message.type, name, NetworkDataType::String);
  if (field == nullptr) return std::nullopt;
  return std::string(static_cast<const RString*>(field)->CStr());
}

std::optional<NetworkRef> RefItem(const RecordedMessage& message, const char* name) {
  const void* const field = MessageItemField(*message.record, message.type, name, NetworkDataType::Ref);
  if (field == nullptr) return std::nullopt;
  return *static_cast<const NetworkRef*>(field);
}

// The object the client was told of as created with that type name.
std::optional<NetworkId> CreatedOfType(const HeadlessClient& client, const std::string& typeName) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type)) continue;
    if (StringItem(message, "type") == typeName) return ObjectMessageId(*message.record);
  }
  return std::nullopt;
}

const RecordedMessage* ReceivedAbout(const HeadlessClient& client, int32_t type, const char* reference,
                                     const NetworkId& object) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != type) continue;
    const std::optional<NetworkRef> about = RefItem(message, reference);
    if (about && about->creator == object.creator && about->id == object.id) return &message;
  }
  return nullptr;
}

const RecordedMessage* ReceivedOfType(const HeadlessClient& client, int32_t type) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type == type) return &message;
  }
  return nullptr;
}

TEST(DestructionEffectsProcess, ADestroyedDepotBurnsBlastsItsNeighbourAndLeavesACraterAndAHouseCollapses) {
  TempDir dir;
  CopySample(dir);
  PlaceDepotAndHouse(dir);
  const uint16_t basePort = EffectsRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kPlacedLine);
  ASSERT_TRUE(port) << TempDir::Read(report);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient client(ClientNamed("Effects watcher", "76561190000000291"));
  ASSERT_TRUE(ConnectUntilPlaying(client, *port, std::chrono::seconds(60), report));
  std::optional<NetworkId> depot;
  std::optional<NetworkId> shed;
  const RecordedMessage* effects = nullptr;
  const RecordedMessage* collapse = nullptr;
  const RecordedMessage* crater = nullptr;
  const bool received = WaitFor(
      [&] {
        client.PumpFrame();
        if (!depot) depot = CreatedOfType(client, "SampleFuelDepot");
        if (!shed) shed = CreatedOfType(client, "SampleShed");
        if (depot && effects == nullptr) {
          effects = ReceivedAbout(client, kCreateDestructionEffectsType, "object", *depot);
        }
        if (shed && collapse == nullptr) {
          collapse = ReceivedAbout(client, kCreateObjectDestructedType, "destroy", *shed);
        }
        if (crater == nullptr) crater = ReceivedOfType(client, kCreateCraterType);
        return effects != nullptr && collapse != nullptr && crater != nullptr &&
               TempDir::Read(report).find(kDestroyedLine) != std::string::npos;
      },
      std::chrono::seconds(90));
  const std::string text = TempDir::Read(report);
  ASSERT_TRUE(depot) << text;
  ASSERT_TRUE(shed) << text;
  EXPECT_TRUE(received) << text;

  // The depot's effects carry the factors its size gives: a smoke of 0.3
  // of its size or more, and a lifetime.
  ASSERT_NE(effects, nullptr) << text;
  for (const char* factor : {"intensity", "interval", "fireIntensity", "fireInterval", "lifeTime"}) {
    const std::optional<float> value = FloatItem(*effects, factor);
    ASSERT_TRUE(value) << factor;
    EXPECT_TRUE(std::isfinite(*value) && *value >= 0.0f) << factor << " " << *value;
  }
  EXPECT_GT(*FloatItem(*effects, "intensity"), 0.0f);
  EXPECT_GT(*FloatItem(*effects, "interval"), 0.0f);
  EXPECT_GT(*FloatItem(*effects, "lifeTime"), 0.0f);

  // The fuel explosion (a hit of 400 times a factor of at least 0.5) goes
  // off at once and damages the pump 3 m away.
  EXPECT_NE(text.find("Effects test: pump hit"), std::string::npos) << text;
  const size_t destroyed = text.find(kDestroyedLine);
  ASSERT_NE(destroyed, std::string::npos) << text;
  float pumpDamage = 0.0f;
  ASSERT_EQ(std::sscanf(text.c_str() + destroyed + std::string(kDestroyedLine).size(), ", pump damage %f",
                        &pumpDamage), 1)
      << text;
  EXPECT_GT(pumpDamage, 0.0f) << text;

  // The blast at the ground leaves a crater, sent with the time it has
  // left and the effects of a big impact.
  ASSERT_NE(crater, nullptr) << text;
  const std::optional<float> left = FloatItem(*crater, "timeToLive");
  ASSERT_TRUE(left);
  EXPECT_GT(*left, 0.0f);
  EXPECT_LE(*left, 120.0f);
  EXPECT_EQ(StringItem(*crater, "effectsType"), "ImpactEffectsBig");
  EXPECT_GT(*FloatItem(*crater, "size"), 0.0f);
  // The effect's lifetime factor is the blast crater's effect size, which
  // the Landscape keeps within [0.2, 1].
  const std::optional<float> effectLife = FloatItem(*crater, "effectsTimeToLive");
  ASSERT_TRUE(effectLife);
  EXPECT_GE(*effectLife, 0.2f);
  EXPECT_LE(*effectLife, 1.0f);
  // A client builds the same crater from it: living the time left, fading
  // out over 60 % of it, at the sent place.
  NetworkMessageCreateCrater arrived;
  arrived.timeToLive = *left;
  arrived.size = *FloatItem(*crater, "size");
  arrived.effectsType = RString(StringItem(*crater, "effectsType")->c_str());
  arrived.effectsTimeToLive = *FloatItem(*crater, "effectsTimeToLive");
  arrived.alpha = *FloatItem(*crater, "alpha");
  const void* const position = MessageItemField(*crater->record, crater->type, "position", NetworkDataType::Vector);
  ASSERT_NE(position, nullptr);
  arrived.position = *static_cast<const Vector3*>(position);
  const std::optional<NetworkId> craterId = ObjectMessageId(*crater->record);
  ASSERT_TRUE(craterId);
  arrived.objectCreator = craterId->creator;
  arrived.objectId = craterId->id;
  NetworkMessageContext reading(&arrived, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
  const Ref<Entity> built = CreateCraterFromMessage(arrived, reading);
  auto* const clientCrater = dynamic_cast<Crater*>(built.Get());
  ASSERT_NE(clientCrater, nullptr);
  EXPECT_FLOAT_EQ(clientCrater->TimeToLive(), *left);
  EXPECT_NEAR(clientCrater->FadeOut(), 0.6f * *left, 1e-3f);
  EXPECT_FLOAT_EQ(clientCrater->Size(), arrived.size);
  EXPECT_FLOAT_EQ(clientCrater->Alpha(), arrived.alpha);
  EXPECT_EQ(clientCrater->GetVisualState().Position(), arrived.position);

  // The plain house collapses: its collapse names it, with a positive time.
  ASSERT_NE(collapse, nullptr) << text;
  EXPECT_GT(*FloatItem(*collapse, "timeToLive"), 0.0f);

  client.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
