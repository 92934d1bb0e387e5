// Sounds the server makes, over loopback: the sample world's own sound
// source is made on every machine from the world configuration, so no
// client is told of it; a mission's "createSoundSource" is sent to a
// joined client with its effect's name, and a game script's sound on the
// player's character reaches the client naming the character, then goes,
// on the server and so on the client, once its two-second sentence is
// over. The server's music volume starts at 0.5 and takes a fade's target
// at once.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace sound_objects_process_test {
namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Sound test: mission ready";
constexpr const char* kPlayerName = "Listener";
constexpr auto kLimit = std::chrono::seconds(60);
constexpr int32_t kCreateSource = 99;
constexpr int32_t kCreateSoundOnVehicle = 53;

uint16_t SoundRunPort() {
  return static_cast<uint16_t>(30000 + (::getpid() % 700) * 24 + 4);
}

// The game script's sound on an object: the sample's two-second greeting.
constexpr const char* kGameScript = R"(
// The sound test: the greeting on the object, as the server makes it.
string SoundTestGreetingOn(Object target)
{
	Object made = GetGame().CreateSoundOnObject(target, "SampleGreeting", 100, 0);
	if (!made)
		return "not made";
	return "made";
}
)";

// The music volume at the start and a fade's target, at once on a server
// that plays nothing; once the player plays, a sound source by the quay,
// then the greeting on his character.
constexpr const char* kMissionScript =
    R"(diag_log format ["Sound test: music at start %1", musicVolume];
10 fadeMusic 0.2;
diag_log format ["Sound test: music faded %1", musicVolume];
[] spawn {
	waitUntil { sleep 0.2; !isNil "soundPlayer" };
	sleep 3;
	_source = createSoundSource ["SampleSurfSource", [405, 160, 0], [], 0];
	diag_log format ["Sound test: a source made %1", !isNull _source];
	sleep 1;
	diag_log format ["Sound test: the greeting %1", callFunction ["SoundTestGreetingOn", soundPlayer]];
};
)";

void PrepareMission(const TempDir& dir) {
  std::ofstream(dir.File("scripts") / "Game" / "sample_game.c", std::ios::app) << kGameScript;
  PlacePlayersAt(dir, {{kPlayerName, 415.0f, 165.0f}}, kReadyLine, kMissionScript);
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string selected = "_id selectPlayer _character;";
  const size_t at = text.find(selected);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + selected.size(), std::string("\n\tif (_name == \"") + kPlayerName +
                                        "\") then { soundPlayer = _character; };");
  std::ofstream(init, std::ios::trunc) << text;
}

std::string SoundNameOf(NetworkMessage& message, int32_t type) {
  const auto* const name = Item<RString>(message, type, "soundName", NetworkDataType::String);
  return name != nullptr ? name->CStr() : "";
}

int Count(const HeadlessClient& client, int32_t type) {
  int count = 0;
  for (const RecordedMessage& message : client.Received()) count += message.type == type ? 1 : 0;
  return count;
}

const RecordedMessage* First(const HeadlessClient& client, int32_t type) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type == type && message.record != nullptr) return &message;
  }
  return nullptr;
}

std::optional<uint64_t> DeletionArrival(const HeadlessClient& client, const NetworkId& id) {
  for (const RecordedMessage& message : client.Received()) {
    if (IsDeletionOf(message, id)) return message.arrivalMs;
  }
  return std::nullopt;
}

TEST(SoundObjectsProcess,
     AMadeSourceAndASoundOnThePlayerReachTheClientAndTheSoundGoesAfterItsLength) {
  TempDir dir;
  CopySample(dir);
  PrepareMission(dir);
  const uint16_t basePort = SoundRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port =
      WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port) << TempDir::Read(report);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 2));
  HeadlessClient listener(ClientNamed(kPlayerName, "76561190000000355"));
  ASSERT_TRUE(ConnectUntilPlaying(listener, *port, kLimit, report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&listener}, limit, done);
  };

  const RecordedMessage* sound = nullptr;
  ASSERT_TRUE(pump(kLimit, [&] {
    sound = First(listener, kCreateSoundOnVehicle);
    return sound != nullptr && First(listener, kCreateSource) != nullptr && listener.OwnPerson();
  })) << TempDir::Read(report);
  const std::string text = TempDir::Read(report);
  EXPECT_NE(text.find("Sound test: a source made true"), std::string::npos) << text;
  EXPECT_NE(text.find("Sound test: music at start 0.5"), std::string::npos) << text;
  EXPECT_NE(text.find("Sound test: music faded 0.2"), std::string::npos) << text;

  // Only the mission's source was sent: the world's own is every machine's.
  const RecordedMessage* const source = First(listener, kCreateSource);
  EXPECT_EQ(SoundNameOf(*source->record, kCreateSource), "SampleSurf");
  EXPECT_EQ(Count(listener, kCreateSource), 1);

  // The sound names the player's character and the greeting.
  EXPECT_EQ(SoundNameOf(*sound->record, kCreateSoundOnVehicle), "SampleGreeting");
  EXPECT_EQ(MessageRefItem(*sound->record, kCreateSoundOnVehicle, "object"), listener.OwnPerson());
  const std::optional<NetworkId> id = ObjectMessageId(*sound->record);
  ASSERT_TRUE(id);
  const uint64_t created = sound->arrivalMs;

  // Gone once its two seconds are over, well within three.
  std::optional<uint64_t> deleted;
  ASSERT_TRUE(pump(std::chrono::seconds(10), [&] {
    deleted = DeletionArrival(listener, *id);
    return deleted.has_value();
  })) << TempDir::Read(report);
  EXPECT_GE(*deleted - created, 1500u);
  EXPECT_LE(*deleted - created, 3000u);
  EXPECT_NE(TempDir::Read(report).find("Sound test: the greeting made"), std::string::npos);
}

}  // namespace
}  // namespace sound_objects_process_test
