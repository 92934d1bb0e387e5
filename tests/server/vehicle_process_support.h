#pragma once
// What the vehicle and explosive process tests read from their headless
// clients and the server's report: the sample car's creation, the last
// value of an update item a client holds for an object, an object's
// deletion and its worst damage, and the server's counts of refused
// requests; and the parameters that name a magazine to place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/strings/rstring.h"
#include "entities/action_params.h"
#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"
#include "network/manager/cursor_output_message.h"
#include "network/manager/network_input.h"
#include "network/messages/object_message_items.h"
#include "tests/server/server_process_support.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace server_process_test {

// Where the demo mission's start puts a player of the given name: a
// position on the ground (x, z).
struct PlayerStart {
  const char* name;
  float x;
  float z;
};

// The copied demo mission starts each named player at its place, runs
// `moreScript` at the end of its init script and logs `readyLine` then.
inline void PlacePlayersAt(const TempDir& dir, std::initializer_list<PlayerStart> starts, const char* readyLine,
                           const std::string& moreScript = "") {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string positioned = "_position = [_position select 0, _position select 1, 0];";
  const size_t at = text.find(positioned);
  ASSERT_NE(at, std::string::npos) << text;
  std::string placed;
  for (const PlayerStart& start : starts) {
    placed += std::string("\n\tif (_name == \"") + start.name + "\") then { _position = [" + std::to_string(start.x) +
              ", " + std::to_string(start.z) + ", 0]; };";
  }
  text.insert(at + positioned.size(), placed);
  text += "\n" + moreScript + "\ndiag_log \"" + std::string(readyLine) + "\";\n";
  std::ofstream(init, std::ios::trunc) << text;
}

template <class T>
const T* Item(NetworkMessage& message, int32_t type, const char* name, NetworkDataType kind) {
  return static_cast<const T*>(MessageItemField(message, type, name, kind));
}

// Whether the message tells of the object's deletion.
inline bool IsDeletionOf(const RecordedMessage& message, const NetworkId& id) {
  constexpr int32_t kDeleteObjectType = 40;
  if (message.type != kDeleteObjectType || message.record == nullptr) return false;
  const std::optional<int32_t> creator = MessageIntegerItem(*message.record, message.type, "creator");
  const auto* const number = Item<int64_t>(*message.record, message.type, "id", NetworkDataType::Int64);
  return creator == id.creator && number != nullptr && *number == id.id;
}

// Whether the client was told the object is deleted.
inline bool ReceivedDeletionOf(const HeadlessClient& client, const NetworkId& id) {
  for (const RecordedMessage& message : client.Received()) {
    if (IsDeletionOf(message, id)) return true;
  }
  return false;
}

// The most damage the client's damage updates of objects, vehicles and
// entities gave the object.
inline float MostDamageOf(const HeadlessClient& client, const NetworkId& id) {
  constexpr int32_t kDamageUpdates[] = {83, 84, 124};
  float most = 0.0f;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record == nullptr || ObjectMessageId(*message.record) != id) continue;
    if (std::find(std::begin(kDamageUpdates), std::end(kDamageUpdates), message.type) == std::end(kDamageUpdates)) {
      continue;
    }
    if (const auto* const damage = Item<float>(*message.record, message.type, "damage", NetworkDataType::Float)) {
      most = std::max(most, *damage);
    }
  }
  return most;
}

// A placing names the person placing and the magazine, by their network
// identities.
inline std::vector<uint8_t> MagazineParams(const NetworkId& gunner, const NetworkId& magazine) {
  std::vector<uint8_t> out;
  WriteNetworkIdParam(out, gunner);
  WriteNetworkIdParam(out, magazine);
  return out;
}

inline std::optional<NetworkId> CreatedOfClass(const HeadlessClient& client, const char* className) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type = Item<RString>(*message.record, message.type, "type", NetworkDataType::String);
    if (type != nullptr && std::strcmp(type->CStr(), className) == 0) return ObjectMessageId(*message.record);
  }
  return std::nullopt;
}

// Every object of `className` the client was told of, each once, in the
// order made.
inline std::vector<NetworkId> AllCreatedOfClass(const HeadlessClient& client, const char* className) {
  std::vector<NetworkId> seen;
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type = Item<RString>(*message.record, message.type, "type", NetworkDataType::String);
    if (type == nullptr || std::strcmp(type->CStr(), className) != 0) continue;
    const std::optional<NetworkId> id = ObjectMessageId(*message.record);
    if (id && std::find(seen.begin(), seen.end(), *id) == seen.end()) seen.push_back(*id);
  }
  return seen;
}

// Whether the client was told of the object's deletion before it was told
// of the creation of an object of `className` (or without any such
// creation): the order the server sent them in.
inline bool DeletedBeforeCreationOf(const HeadlessClient& client, const NetworkId& id, const char* className) {
  for (const RecordedMessage& message : client.Received()) {
    if (IsDeletionOf(message, id)) return true;
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type = Item<RString>(*message.record, message.type, "type", NetworkDataType::String);
    if (type != nullptr && std::strcmp(type->CStr(), className) == 0) return false;
  }
  return false;
}

// The last value of the item that the client's updates of the object
// carried.
template <class T>
std::optional<T> LastItem(const HeadlessClient& client, const NetworkId& object, const char* name,
                          NetworkDataType kind) {
  const std::vector<RecordedMessage>& received = client.Received();
  for (auto it = received.rbegin(); it != received.rend(); ++it) {
    if (it->record == nullptr || IsObjectCreationType(it->type) || ObjectMessageId(*it->record) != object) continue;
    if (const T* const value = Item<T>(*it->record, it->type, name, kind)) return *value;
  }
  return std::nullopt;
}

// The person the client's last update of the car seats as its driver; none
// while the seat is empty.
inline std::optional<NetworkId> DriverOf(const HeadlessClient& client, const NetworkId& car) {
  const std::optional<NetworkRef> seated =
      LastItem<NetworkRef>(client, car, "driver", NetworkDataType::Ref);
  if (!seated || NetworkId(*seated).IsNull()) return std::nullopt;
  return NetworkId(*seated);
}

// Whether the last speed the client was sent for the vehicle is a standing
// one (a standing car's is not 0: its springs answer the weight in it), so
// that a second with no update from a busy server does not pass for a halt.
inline bool Standing(const HeadlessClient& client, const NetworkId& vehicle) {
  const std::optional<Vector3> speed =
      LastItem<Vector3>(client, vehicle, "speed", NetworkDataType::Vector);
  return speed && speed->Size() < 0.5f;
}

// Where the client's last position update put the object, for failure
// messages.
inline std::string Where(const HeadlessClient& client, const NetworkId& object) {
  std::string all;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record == nullptr || ObjectMessageId(*message.record) != object) continue;
    for (const char* name : {"position", "pos", "createPosition"}) {
      const Vector3* const at = Item<Vector3>(*message.record, message.type, name, NetworkDataType::Vector);
      if (at != nullptr) all += std::to_string(message.type) + ":" + name + "=" + std::to_string(at->x) + "," +
                                std::to_string(at->y) + "," + std::to_string(at->z) + " ";
    }
  }
  return all.empty() ? "nowhere" : all;
}

// The types of the client's updates of the object, for failure messages.
inline std::string UpdatesOf(const HeadlessClient& client, const NetworkId& object) {
  std::string types;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record != nullptr && ObjectMessageId(*message.record) == object) types += std::to_string(message.type) + " ";
  }
  return types;
}

// The sum of the named drop reasons (as the report writes them, spaces as
// underscores) in the last of the server's drop report lines.
inline int DroppedFor(const std::string& report, std::initializer_list<const char*> reasons) {
  const std::string total = "NetDrops total=";
  int count = 0;
  for (size_t at = report.find(total); at != std::string::npos; at = report.find(total, at + 1)) {
    const size_t end = report.find('\n', at);
    const std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
    count = 0;
    for (const char* reason : reasons) {
      const std::string key = std::string(" ") + reason + "=";
      const size_t found = line.find(key);
      if (found != std::string::npos) count += std::atoi(line.c_str() + found + key.size());
    }
  }
  return count;
}

// The last total of refused actions, entity and vehicle ones.
inline int RefusedActions(const std::string& report) {
  return DroppedFor(report, {"action_refused", "vehicle_action_refused"});
}

// The last lists of actions the server offered the client under its
// cursor.
inline std::optional<CursorOutputLists> LastOffers(const HeadlessClient& client) {
  const std::vector<RecordedMessage>& received = client.Received();
  for (auto it = received.rbegin(); it != received.rend(); ++it) {
    if (it->type != kUpdateServerCursorOutputType || it->record == nullptr) continue;
    CursorOutputLists lists;
    if (ReadCursorOutputMessage(*it->record, lists)) return lists;
    return std::nullopt;
  }
  return std::nullopt;
}

// The offered action of the type on the target, if the last lists hold it.
inline std::optional<OfferedAction> OfferOn(const HeadlessClient& client, const NetworkId& target, int32_t type) {
  const std::optional<CursorOutputLists> lists = LastOffers(client);
  if (!lists) return std::nullopt;
  for (const OfferedAction& offer : lists->targetActions) {
    if (offer.action.type == type && offer.action.target == target) return offer;
  }
  return std::nullopt;
}

inline std::optional<InputAction> OfferedOn(const HeadlessClient& client, const NetworkId& target, int32_t type) {
  const std::optional<OfferedAction> offer = OfferOn(client, target, type);
  if (!offer) return std::nullopt;
  return offer->action;
}

// Under the thread sanitizer the sanitized server still drives badly even
// when a test runs alone (a braked car does not come to rest, a flying
// airplane loses height): an open fault of a slow server, which these tests
// would only report again. They run in the checking build; the thread
// sanitizer still runs every other test.
inline bool SkipDrivingUnderThreadSanitizer() { return vorn::test::kThreadSanitizer; }
inline constexpr const char* kDrivingSkipped = "driving over loopback is not run under the thread sanitizer";

}  // namespace server_process_test
