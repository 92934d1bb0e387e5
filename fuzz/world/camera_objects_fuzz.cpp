// Arbitrary camera object creations (137) and updates (138) as the
// server's own client receives them, with a World behind it: a creation
// joins the World's camera list under the object's player (a later one of
// the same player replaces it), an update moves the object, and the list
// answers positions and persons; a departure takes the player's object
// out. The input is a run of [selector][length, 2 bytes][record bytes]:
// bit 0 of the selector picks an update, bits 1 and 2 one of four object
// ids the record is given, and bit 3 makes the record's player leave
// after it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>

#include "core/diagnostics.h"
#include "fuzz/network/manager/client_fuzz_support.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/client_objects.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/messages/client_camera_objects.h"
#include "tests/network/server/support/fuzz_record.h"
#include "world/camera_objects.h"
#include "world/world.h"
#include "world/world_players.h"

namespace camera_objects_fuzz {

namespace {

constexpr NetworkId kIds[] = {NetworkId(3, 1), NetworkId(3, 2), NetworkId(4, 1), NetworkId(5, 7)};

struct FuzzWorld {
  FuzzWorld() {
    RegisterFormats();
    InstallWorldCameraObjects();
    ClientClocks clocks;
    clocks.tick = [] { return uint64_t{1000}; };
    client = std::make_unique<NetworkClient>(owner, std::make_unique<vorn::fuzz::PacketRunSession>(
                                                        std::vector<std::vector<uint8_t>>{}),
                                             0, std::move(clocks));
    client->SetDisplay(&display);
  }
  World world{nullptr, false};
  vorn::fuzz::ServerlessOwner owner;
  vorn::fuzz::SilentDisplay display;
  std::unique_ptr<NetworkClient> client;
  WorldPersonPositions positions;
};

FuzzWorld& Fuzz() {
  static FuzzWorld* const fuzz = new FuzzWorld;
  return *fuzz;
}

// What the list answers of a player must be a place: never the no-position
// marker, never a non-finite value.
void CheckPlayer(FuzzWorld& fuzz, int32_t player) {
  Vector3 position(1, 2, 3);
  Vector3 velocity;
  if (fuzz.world.CameraObjects().GetPlayerCameraPosition(position, velocity, player) &&
      (IsNoCameraPosition(position) || !position.IsFinite())) {
    std::abort();
  }
  (void)fuzz.positions.PersonPosition(player);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(camera_objects_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const ReportLinesWhileSilenced quiet;
  FuzzWorld& fuzz = Fuzz();
  ClientObjects& objects = fuzz.client->Objects();
  CameraObjectList& list = fuzz.world.CameraObjects();
  std::set<int32_t> players;

  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    const uint8_t* bytes = data + at + 3;
    at += 3 + length;
    const bool update = (selector & 1) != 0;
    const int32_t type = update ? ClientCameraPositionObject::kUpdateType : ClientCameraPositionObject::kCreateType;
    const NetworkMessageRef record = vorn::test::DecodeFuzzBody(type, bytes, length);
    if (!record) continue;
    auto* const header = dynamic_cast<NetworkMessageNetworkObject*>(record.Get());
    if (header == nullptr) continue;
    const NetworkId& id = kIds[(selector >> 1) & 3];
    header->objectCreator = id.creator;
    header->objectId = id.id;
    if (!update) {
      objects.CreateObject(*record, type);
    } else if (NetworkObject* const object = objects.Find(id)) {
      // As the client's update step applies a received update.
      NetworkMessageContext context(record.Get(), fuzz.client.get(), NetworkMessageCatalogue(type).updateClass,
                                    NetworkTransferDirection::RecordToObject);
      object->TransferMsg(context);
    }
    for (const Ref<ClientCameraPositionObject>& camera : objects.CameraObjects()) players.insert(camera->dpnid);
    if (players.size() > 64) break;
    for (const int32_t player : players) CheckPlayer(fuzz, player);
    if ((selector & 8) != 0) {
      if (const NetworkObject* const object = objects.Find(id)) {
        if (const auto* const camera = dynamic_cast<const ClientCameraPositionObject*>(object)) {
          list.RemoveCameraObjectOfPlayer(camera->dpnid);
        }
      }
    }
  }
  for (const int32_t player : players) list.RemoveCameraObjectOfPlayer(player);
  objects.DestroyAllObjects();
  // Every object listed belonged to a player seen above.
  if (list.Size() != 0) std::abort();
  return 0;
}

}  // namespace camera_objects_fuzz
