// Talking to a unit over loopback: the demo mission sets two of the
// sample's survivors beside the player's start and gives the player's
// character a topic whose player handler answers two sentences at first
// and one once it was asked. Pointing at the first survivor the client is
// offered "Talk", then, pointed at it again, "Tell"; choosing "Tell" says
// the sentence to the survivor's unit, which the mission's script sees as
// said ("kbWasSaid" true). The second survivor is locked out of
// conversations: pointed at, it offers the client no talk, and a "Tell"
// asked of it is refused. Once the player is locked out too, the first
// survivor offers him no talk either.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "entities/ui_action_types.h"
#include "network/manager/client_input.h"
#include "network/manager/network_client.h"
#include "network/manager/network_input.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace conversation_process_test {
namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Talk test: mission ready";
constexpr const char* kPlayerName = "Talker";
constexpr auto kLimit = std::chrono::seconds(60);
const int32_t kTalk = ToNumber(UIActionType::Talk);
const int32_t kTell = ToNumber(UIActionType::Tell);

// The player starts on the quay; the free survivor stands 1.5 m east of
// him, the locked one 1.5 m west.
constexpr float kStartX = 415.0f;
constexpr float kStartZ = 165.0f;
const Vector3 kFreeAt(kStartX + 1.5f, 0.0f, kStartZ);
const Vector3 kLockedAt(kStartX - 1.5f, 0.0f, kStartZ);

uint16_t ConversationRunPort() {
  return static_cast<uint16_t>(41000 + (::getpid() % 700) * 24 + 16);
}

// The topic the player's character is given: what he can say.
constexpr const char* kTopicFile = R"(class Arguments {};
class Sentences {
	class Ask { text = "Where is the well?"; speech[] = {"where", "well"}; class Arguments {}; };
	class Bye { text = "Bye."; speech[] = {"bye"}; class Arguments {}; };
};
startWithVocal[] = {};
startWithConsonant[] = {};
class Special {};
)";

// The player's handler answers both sentences the first time it is
// asked, then only the question. The script then waits for the question
// to be said to the free survivor, and locks the player out.
constexpr const char* kMissionScript = R"(talkStage = 0;
talkFree = createVehicle ["SurvivorM_Sample", FREE_AT, [], 0, "NONE"];
talkFree setPos FREE_AT;
talkLocked = createVehicle ["SurvivorM_Sample", LOCKED_AT, [], 0, "NONE"];
talkLocked setPos LOCKED_AT;
talkLocked disableConversation true;
[] spawn {
	waitUntil { sleep 0.2; !isNil "talkPlayer" };
	talkPlayer kbAddTopic ["Talk", "talk_test.bikb", "", {
		if (talkStage == 0) then {
			diag_log "Talk test: the topic answers two sentences";
			talkStage = 1;
			[["Where is the well?", "Talk", "Ask", []], ["Bye.", "Talk", "Bye", []]]
		} else {
			[["Where is the well?", "Talk", "Ask", []]]
		}
	}];
	diag_log format ["Talk test: the player knows the topic %1", talkPlayer kbHasTopic "Talk"];
	waitUntil { sleep 0.2; talkPlayer kbWasSaid [talkFree, "Talk", "Ask", 60] };
	diag_log format ["Talk test: kbWasSaid %1, to the locked one %2",
		talkPlayer kbWasSaid [talkFree, "Talk", "Ask", 60], talkPlayer kbWasSaid [talkLocked, "Talk", "Ask", 60]];
	talkPlayer disableConversation true;
	diag_log "Talk test: the player is locked out";
};
)";

// The mission script with the survivors' places written in.
std::string MissionScript() {
  std::string script = kMissionScript;
  const auto place = [&](const std::string& name, const Vector3& at) {
    const std::string text = "[" + std::to_string(at.x) + ", " + std::to_string(at.z) + ", 0]";
    for (size_t found = script.find(name); found != std::string::npos;
         found = script.find(name, found))
      script.replace(found, name.size(), text);
  };
  place("FREE_AT", kFreeAt);
  place("LOCKED_AT", kLockedAt);
  return script;
}

void PrepareMission(const TempDir& dir) {
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  std::ofstream(mission / "talk_test.bikb", std::ios::trunc) << kTopicFile;
  PlacePlayersAt(dir, {{kPlayerName, kStartX, kStartZ}}, kReadyLine, MissionScript());
  const fs::path init = mission / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string selected = "_id selectPlayer _character;";
  const size_t at = text.find(selected);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + selected.size(), std::string("\n\tif (_name == \"") + kPlayerName +
                                        "\") then { talkPlayer = _character; };");
  std::ofstream(init, std::ios::trunc) << text;
}

// The person the client was told of at the place (within 0.5 m), by its
// creation.
std::optional<NetworkId> PersonCreatedAt(const HeadlessClient& client, const Vector3& place) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const std::optional<Vector3> at = MessageVectorItem(*message.record, message.type, "position");
    if (!at || std::fabs(at->x - place.x) > 0.5f || std::fabs(at->z - place.z) > 0.5f) continue;
    return ObjectMessageId(*message.record);
  }
  return std::nullopt;
}

// Points the client's cursor at the object (none: at nothing), as a player
// looking at it.
void PointAt(HeadlessClient& client, const NetworkId& object) {
  InputCursor cursor;
  cursor.object = object;
  client.Client()->Input().CaptureCursor(cursor);
  client.Client()->Input().SendCursorIfChanged();
}

// The types the last lists offer on the target, for failure messages.
std::string OfferedTypes(const HeadlessClient& client, const NetworkId& target) {
  const std::optional<CursorOutputLists> lists = LastOffers(client);
  if (!lists) return "no lists";
  std::string types;
  for (const OfferedAction& offer : lists->targetActions) {
    if (offer.action.target == target) types += std::to_string(offer.action.type) + " ";
  }
  return types.empty() ? "none" : types;
}

// Whether the report has the server's refusal of an action of the type,
// its line ending in `ending`.
bool RefusalLogged(const fs::path& report, int32_t type, const std::string& ending) {
  const std::string start = "action refused: action " + std::to_string(type) + " of player ";
  std::istringstream lines(TempDir::Read(report));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(start, 0) == 0 && line.size() >= ending.size() &&
        line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
      return true;
  }
  return false;
}

bool Logged(const fs::path& report, const char* line) {
  return TempDir::Read(report).find(line) != std::string::npos;
}

TEST(ConversationProcess,
     AClientIsOfferedTalkThenTellAndTellingReachesTheUnitWhileALockedUnitOffersNothing) {
  TempDir dir;
  CopySample(dir);
  PrepareMission(dir);
  const uint16_t basePort = ConversationRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port =
      WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port) << TempDir::Read(report);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 4));
  HeadlessClient talker(ClientNamed(kPlayerName, "76561190000000334"));
  ASSERT_TRUE(ConnectUntilPlaying(talker, *port, kLimit, report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&talker}, limit, done);
  };
  std::optional<NetworkId> free;
  std::optional<NetworkId> locked;
  ASSERT_TRUE(pump(kLimit, [&] {
    free = PersonCreatedAt(talker, kFreeAt);
    locked = PersonCreatedAt(talker, kLockedAt);
    return free && locked && talker.OwnPerson() &&
           Logged(report, "Talk test: the player knows the topic true");
  })) << TempDir::Read(report);

  // Two sentences to choose from: "Talk".
  PointAt(talker, *free);
  ASSERT_TRUE(pump(kLimit, [&] { return OfferedOn(talker, *free, kTalk).has_value(); }))
      << OfferedTypes(talker, *free) << "\n"
      << TempDir::Read(report);
  EXPECT_FALSE(OfferedOn(talker, *free, kTell)) << OfferedTypes(talker, *free);
  EXPECT_TRUE(
      pump(kLimit, [&] { return Logged(report, "Talk test: the topic answers two sentences"); }));

  // Looked at again, one sentence: "Tell" it.
  PointAt(talker, NetworkId());
  ASSERT_TRUE(pump(kLimit, [&] { return !OfferedOn(talker, *free, kTalk); }))
      << OfferedTypes(talker, *free);
  PointAt(talker, *free);
  std::optional<InputAction> tell;
  ASSERT_TRUE(pump(kLimit,
                   [&] {
                     tell = OfferedOn(talker, *free, kTell);
                     return tell.has_value();
                   }))
      << OfferedTypes(talker, *free) << "\n"
      << TempDir::Read(report);
  EXPECT_FALSE(OfferedOn(talker, *free, kTalk)) << OfferedTypes(talker, *free);

  // Locked out of conversations: no talk, and a "Tell" asked of it is
  // refused.
  PointAt(talker, *locked);
  ASSERT_TRUE(pump(kLimit, [&] {
    const std::optional<CursorOutputLists> lists = LastOffers(talker);
    return lists &&
           std::none_of(lists->targetActions.begin(), lists->targetActions.end(),
                        [&](const OfferedAction& offer) { return offer.action.target == *free; });
  })) << OfferedTypes(talker, *free);
  EXPECT_FALSE(OfferedOn(talker, *locked, kTalk)) << OfferedTypes(talker, *locked);
  EXPECT_FALSE(OfferedOn(talker, *locked, kTell)) << OfferedTypes(talker, *locked);
  EXPECT_GE(talker.PerformAction(kTell, *locked, tell->params), 0);
  const std::string onLocked = " on " + locked->ToString() + ": not offered now";
  EXPECT_TRUE(pump(kLimit, [&] { return RefusalLogged(report, kTell, onLocked); }))
      << TempDir::Read(report);

  // Told: the sentence reached the free survivor's unit, and only his.
  EXPECT_GE(talker.PerformAction(kTell, *free, tell->params), 0);
  EXPECT_TRUE(pump(kLimit, [&] { return Logged(report, "Talk test: kbWasSaid "); }))
      << TempDir::Read(report);
  const std::string text = TempDir::Read(report);
  EXPECT_NE(text.find("Talk test: kbWasSaid true, to the locked one false"), std::string::npos)
      << text;

  // The player locked out in turn: the free survivor offers him no talk.
  ASSERT_TRUE(pump(kLimit, [&] { return Logged(report, "Talk test: the player is locked out"); }))
      << TempDir::Read(report);
  PointAt(talker, *free);
  ASSERT_TRUE(pump(kLimit, [&] {
    const std::optional<CursorOutputLists> lists = LastOffers(talker);
    return lists &&
           std::none_of(lists->targetActions.begin(), lists->targetActions.end(),
                        [&](const OfferedAction& offer) { return offer.action.target == *locked; });
  })) << OfferedTypes(talker, *locked);
  EXPECT_FALSE(OfferedOn(talker, *free, kTalk)) << OfferedTypes(talker, *free);
  EXPECT_FALSE(OfferedOn(talker, *free, kTell)) << OfferedTypes(talker, *free);
  talker.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
}  // namespace conversation_process_test
