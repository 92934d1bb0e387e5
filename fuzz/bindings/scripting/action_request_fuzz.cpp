// AskForPlayerAction bodies of a playing client, through the server's check
// of entity actions. The sender's person stands beside a box that offers
// "open.sqf" always and "hidden.sqf" never, and 5 m from a far box that
// offers "far.sqf"; another player's person stands by the far box, so a
// request performed for the person it names, not the sender's, would run
// "far.sqf". The
// input is a sequence of chunks: a selector byte with its top bit set is
// followed by a two-byte little-endian length and a body decoded with the
// request's format; otherwise eight bytes build a request in the entity
// action form from the scene (person, type, target, id, parameter length).
// Whatever arrives, only the one action offered to the sender within its
// radius ever runs.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_user_actions.h"
#include "entities/entity_world.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "network/manager/action_request_text.h"
#include "network/messages/network_transfer.h"
#include "network/messages/object_message_items.h"
#include "network/server/message_items.h"
#include "network/server/network_server.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/simulated_server.h"
#include "world/world_player_actions.h"

namespace action_request_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;
constexpr int32_t kSender = 3;
constexpr int32_t kOther = 4;
constexpr int32_t kCreator = 2;
constexpr int32_t kAskForPlayerAction = 205;

// Only the box's offered action may ever start.
class CheckingServices final : public EntityActionServices {
 public:
  bool StartScriptFile(const RString& file, bool, const GameValue&) override {
    if (std::strcmp(file.CStr(), "open.sqf") != 0) __builtin_trap();
    return true;
  }
};

struct Scene {
  Ref<EntityAI> sender;
  Ref<EntityAI> box;
  Ref<EntityAI> farBox;
  Ref<EntityAI> other;
};

fuzz_support::QuietEntityWorld world;
CheckingServices services;
Ref<EntityAIType> plainType;
Scene* current = nullptr;

// Ids 1 to 4 name the scene; any other id names nothing.
NetworkObject* FindInScene(const NetworkId& id) {
  if (current == nullptr || id.creator != kCreator) return nullptr;
  switch (id.id) {
    case 1: return current->sender.Get();
    case 2: return current->box.Get();
    case 3: return current->farBox.Get();
    case 4: return current->other.Get();
    default: return nullptr;
  }
}

NetworkObject* ResolveInScene(NetworkComponent*, const NetworkId& id) { return FindInScene(id); }

WorldPlayerActions actions([](const NetworkId& id) { return FindInScene(id); });

struct RequestServer {
  RequestServer() : sim("vorn_action_request_fuzz", 8, Services()) {
    sim.server->AddPlayer(kSender, "Fuzzer")->person = NetworkId{kCreator, 1};
    sim.server->AddPlayer(kOther, "Other")->person = NetworkId{kCreator, 4};
    InstallNetworkObjectResolver(&ResolveInScene);
  }
  static ServerGameServices Services() {
    ServerGameServices game;
    game.playerActions = &actions;
    return game;
  }
  vorn::test::SimulatedServer sim;
};

bool Setup() {
  SetLogsSilenced(true);
  InstallEntityWorld(&world);
  InstallEntityActionServices(&services);
  plainType = Ref<EntityAIType>(new EntityAIType(ParamEntryPtr()));
  return true;
}

Ref<EntityAI> At(float x, int64_t id) {
  Ref<EntityAI> entity(new EntityAI(nullptr, plainType.Get(), CreationRecord{}));
  entity->SetFramePosition(Vector3(x, 0.0f, 0.0f));
  entity->SetNetworkId(NetworkId(kCreator, id));
  return entity;
}

void MakeScene(Scene& scene) {
  scene.sender = At(0.0f, 1);
  scene.box = At(1.0f, 2);
  scene.farBox = At(5.0f, 3);
  scene.other = At(5.5f, 4);
  scene.box->AddUserAction("Open", "open.sqf", GameValue(), 0.0f, true, false, -1, "");
  scene.box->AddUserAction("Hidden", "hidden.sqf", GameValue(), 0.0f, true, false, -1, "false");
  scene.farBox->AddUserAction("Far", "far.sqf", GameValue(), 0.0f, true, false, -1, "");
  scene.farBox->AddUserAction("Far", "far.sqf", GameValue(), 0.0f, true, false, -1, "");
}

// A request in the entity action form from eight bytes.
NetworkMessageRef BuiltRequest(const uint8_t* bytes) {
  NetworkMessageRef record = CreateNetworkMessage(kAskForPlayerAction);
  if (!record) return record;
  const int64_t person = bytes[0] % 6;
  SetMessageRef(*record, kAskForPlayerAction, "person", person == 0 ? NetworkId() : NetworkId(kCreator, person));
  constexpr int32_t kTypes[] = {59, 60, 9, 10, 103, 104, 105, 100, 97, 12345};
  InputAction action;
  action.type = kTypes[bytes[1] % std::size(kTypes)];
  const int64_t target = bytes[2] % 6;
  action.target = target == 0 ? NetworkId() : NetworkId(bytes[3] & 1 ? kCreator : 1, target);
  const size_t words = bytes[4] % 3;
  for (size_t i = 0; i < words * 4; ++i) action.params.push_back(i == 0 ? bytes[5] % 4 : bytes[6 + (i & 1)]);
  auto* const text = MessageItemAs<RString>(*record, kAskForPlayerAction, "action", NetworkDataType::String);
  if (text != nullptr) *text = RString(WriteActionRequestText(action).c_str());
  return record;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(action_request_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  static RequestServer* const requests = new RequestServer();
  if (size > kMaxInput) return 0;
  NetworkServer& server = *requests->sim.server;
  {
    Scene scene;
    MakeScene(scene);
    current = &scene;
    size_t at = 0;
    while (at < size) {
      const uint8_t selector = data[at++];
      NetworkMessageRef record;
      if ((selector & 0x80) != 0) {
        if (at + 2 > size) break;
        const size_t length = std::min<size_t>(size - at - 2, size_t{data[at]} | size_t{data[at + 1]} << 8);
        record = vorn::test::DecodeFuzzBody(kAskForPlayerAction, data + at + 2, length);
        at += 2 + length;
      } else {
        if (at + 8 > size) break;
        record = BuiltRequest(data + at);
        at += 8;
      }
      if (record) server.OnMessage(kSender, *record, kAskForPlayerAction);
      requests->sim.clock.Advance(30000);
    }
    current = nullptr;
  }
  return 0;
}

}  // namespace action_request_fuzz
