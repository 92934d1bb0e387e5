// A variable the mission subscribes on a player's character, as another
// player sees it over loopback: when the subscribed player first walks,
// the mission subscribes "syncedScore" on his character with code for
// the clients and sets it, beside a variable it never subscribes; when he
// walks again it changes the value. The other player receives the
// subscription with its code, then the value in the character's updates,
// then its change, and never the variable that was not subscribed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_data_type.h"
#include "network/formats/network_value_types.h"
#include "network/messages/object_message_items.h"
#include "network/messages/script_value.h"
#include "network/messages/variables_difference.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace synchronized_variable_process_test {
namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Synchronised variable test: mission ready";
constexpr const char* kSubscribedLine = "Synchronised variable test: subscribed";
constexpr const char* kChangedLine = "Synchronised variable test: score changed";
constexpr const char* kPlayerName = "Synced player";
constexpr const char* kOnlookerName = "Onlooker";
constexpr int32_t kSynchronizeVariableType = 207;
constexpr const char* kHandlerCode = "syncedScoreHeard = true";

uint16_t SynchronizedVariablePort() {
  return static_cast<uint16_t>(55000 + (::getpid() % 300) * 24 + 8);
}

// The subscribed player's character, and from his first walk of 2 m on,
// the subscription and the first value; from his next one, the change.
// It names the player, says the lines and subscribes the code above.
constexpr const char* kSubscribingScript = R"(
	if (_name == "Synced player") then {
		syncedPerson = _character;
		[] spawn {
			private "_from";
			_from = getPos syncedPerson;
			waitUntil { sleep 0.2; (syncedPerson distance _from) > 2 };
			syncedPerson synchronizeVariable ["SyncedScore", 1, "syncedScoreHeard = true"];
			syncedPerson setVariable ["syncedScore", 5];
			syncedPerson setVariable ["privateNote", 3];
			diag_log "Synchronised variable test: subscribed";
			_from = getPos syncedPerson;
			waitUntil { sleep 0.2; (syncedPerson distance _from) > 2 };
			syncedPerson setVariable ["syncedScore", 7];
			diag_log "Synchronised variable test: score changed";
		};
	};)";

void PrepareMission(const TempDir& dir) {
  PlacePlayersAt(dir, {{kPlayerName, 640.0f, 330.0f}, {kOnlookerName, 646.0f, 336.0f}}, kReadyLine);
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string anchor = "_id selectPlayer _character;";
  const size_t at = text.find(anchor);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + anchor.size(), kSubscribingScript);
  std::ofstream(init, std::ios::trunc) << text;
}

// The last value of the variable the client received for the object in
// its updates' variables; none while no update carried it.
std::optional<ScriptValue> LastVariable(const HeadlessClient& client, const NetworkId& object,
                                        const char* name) {
  std::optional<ScriptValue> last;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record == nullptr || ObjectMessageId(*message.record) != object) continue;
    const auto* const variables = static_cast<const NetworkVariables*>(
        MessageItemField(*message.record, message.type, "variables", NetworkDataType::Variables));
    if (variables == nullptr) continue;
    const ScriptValue value = FindVariable(*variables, name);
    if (!value.IsNil()) last = value;
  }
  return last;
}

std::optional<float> LastScalar(const HeadlessClient& client, const NetworkId& object,
                                const char* name) {
  const std::optional<ScriptValue> value = LastVariable(client, object, name);
  if (!value || value->kind != ScriptValueKind::Scalar) return std::nullopt;
  return value->scalar;
}

bool HoldsObject(const HeadlessClient& client, const NetworkId& object) {
  for (const RecordedMessage& message : client.Received()) {
    if (IsObjectCreationType(message.type) && message.record != nullptr &&
        ObjectMessageId(*message.record) == object)
      return true;
  }
  return false;
}

struct Subscription {
  std::string name;
  float importance = 0.0f;
  std::string handler;
};

// The subscriptions the client received for the object.
std::vector<Subscription> SubscriptionsOf(const HeadlessClient& client, const NetworkId& object) {
  std::vector<Subscription> seen;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kSynchronizeVariableType || message.record == nullptr) continue;
    if (MessageRefItem(*message.record, message.type, "veh") != object) continue;
    Subscription subscription;
    if (const auto* const name = static_cast<const RString*>(
            MessageItemField(*message.record, message.type, "name", NetworkDataType::String))) {
      subscription.name = name->CStr();
    }
    subscription.importance =
        MessageFloatItem(*message.record, message.type, "coef").value_or(0.0f);
    if (const auto* const handler = static_cast<const RString*>(
            MessageItemField(*message.record, message.type, "handler", NetworkDataType::String))) {
      subscription.handler = handler->CStr();
    }
    seen.push_back(subscription);
  }
  return seen;
}

TEST(SynchronizedVariableProcess,
     AVariableSubscribedOnAPlayersCharacterReachesTheOtherPlayerWithItsChanges) {
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(PrepareMission(dir));
  const uint16_t basePort = SynchronizedVariablePort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port =
      WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient player(ClientNamed(kPlayerName, "76561190000000401"));
  HeadlessClient onlooker(ClientNamed(kOnlookerName, "76561190000000402"));
  ASSERT_TRUE(ConnectUntilPlaying(player, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(onlooker, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&player, &onlooker}, limit, done, 1.0f / 60.0f);
  };
  const auto reportHas = [&](const char* line) {
    return TempDir::Read(report).find(line) != std::string::npos;
  };
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    return player.OwnPerson() && onlooker.OwnPerson() && HoldsObject(onlooker, *player.OwnPerson());
  })) << TempDir::Read(report);
  const NetworkId person = *player.OwnPerson();
  HeadlessInput& controls = player.Controls();
  onlooker.Controls();
  // Walks until the mission's line, then stands.
  const auto walkUntil = [&](const char* line) {
    controls.Move(1.0f, 0.0f);
    const bool said = pumpBoth(std::chrono::seconds(30), [&] { return reportHas(line); });
    controls.Move(0.0f, 0.0f);
    return said;
  };

  // The subscription, with its code, then its value.
  ASSERT_TRUE(walkUntil(kSubscribedLine)) << TempDir::Read(report);
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    return !SubscriptionsOf(onlooker, person).empty();
  })) << TempDir::Read(report);
  const std::vector<Subscription> subscriptions = SubscriptionsOf(onlooker, person);
  ASSERT_EQ(subscriptions.size(), 1u);
  EXPECT_EQ(subscriptions[0].name, "syncedscore") << "names travel in lower case";
  EXPECT_FLOAT_EQ(subscriptions[0].importance, 1.0f);
  EXPECT_EQ(subscriptions[0].handler, kHandlerCode);
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20),
                       [&] { return LastScalar(onlooker, person, "syncedScore") == 5.0f; }))
      << "last value " << LastScalar(onlooker, person, "syncedScore").value_or(-1.0f);

  // Its change.
  ASSERT_TRUE(walkUntil(kChangedLine)) << TempDir::Read(report);
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20),
                       [&] { return LastScalar(onlooker, person, "syncedScore") == 7.0f; }))
      << "last value " << LastScalar(onlooker, person, "syncedScore").value_or(-1.0f);
  EXPECT_FALSE(LastVariable(onlooker, person, "privateNote"))
      << "a variable nobody subscribed stays on the server";

  player.Disconnect();
  onlooker.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
}  // namespace synchronized_variable_process_test
