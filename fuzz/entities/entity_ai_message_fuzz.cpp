// A run of AI entity messages as a peer sends them: the first byte says
// whether this process is the server; then each chunk is a selector byte,
// a two-byte little-endian length and the body of a creation (55), general
// (56) or damage (83) message decoded with its registered format and
// received by one AI entity (through the server's check of a remote
// owner's update when this process serves), a creation made into a new
// entity as a client makes one, or, on the server, the entity's own general
// and damage updates sent, carried through the format and weighed against
// the last ones sent. Whatever
// arrives, the entity keeps a finite transform, the weighed errors are
// numbers and what it sends decodes again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_messages.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_network.h"
#include "entities/entity_world.h"
#include "entities/inventory_location.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "fuzz/support/registered_decode.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"

namespace entity_ai_message_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;
constexpr size_t kMaxCreated = 8;

class AISide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

class AINetwork final : public EntityNetwork {
 public:
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  bool IsClientInGame() const override { return true; }
};

using AIWorld = fuzz_support::BindingEntityWorld;

// Reads every nested record as a ground place at the origin and moves the
// entity there, so that a received location reaches the entity's records.
class GroundLocations final : public IEntityAILocationTransfer {
 public:
  bool Write(const InventoryLocation&, NetworkMessage&) override { return true; }
  bool Read(const NetworkMessage&, NetworkComponent*, InventoryLocation& location) override {
    location = InventoryLocation{};
    location.type = InventoryPlace::kGround;
    return true;
  }
  bool Sync(EntityAI& item, const InventoryLocation&, const InventoryLocation& destination) override {
    InventoryLocation placed = destination;
    placed.item = &item;
    item.SetCurrentInventoryLocation(placed);
    return true;
  }
};

AISide side;
AINetwork network;
AIWorld world;
GroundLocations locations;

bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  RegisterEntityMessageFormats();
  InstallObjectNetwork(&side);
  InstallEntityNetwork(&network);
  InstallEntityWorld(&world);
  InstallEntityAILocationTransfer(&locations);
  return true;
}

EntityAIType* Type() {
  static EntityAIType* const type = [] {
    auto* const made = new EntityAIType(ParamEntryPtr());
    made->AddRef();
    return made;
  }();
  return type;
}

void CheckState(const Entity& entity) {
  const EntityVisualState& state = entity.CurrentState();
  for (const float cell : state.Orientation().m) {
    if (!std::isfinite(cell)) __builtin_trap();
  }
  const Vector3& p = state.Position();
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
}

// The entity's own update, through the format and back, weighed against
// the last one it sent, as the server weighs its updates.
void SendAndWeigh(EntityAI& entity, int32_t type, int32_t updateClass, NetworkMessageRef& last) {
  NetworkMessageRef sent = CreateNetworkMessage(type);
  NetworkMessageContext context(sent.Get(), nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
  entity.TransferMsg(context);
  const NetworkMessageFormat* const format = GetRegisteredFormat(type);
  NetworkMessageWriter writer;
  if (!EncodeMessage(writer, *sent, *format)) __builtin_trap();
  const NetworkMessageRef back = fuzz_support::DecodeRegistered(type, writer.Data(), static_cast<size_t>(writer.Size()));
  if (!back) __builtin_trap();
  if (last) {
    if (std::isnan(entity.CalculateKindError(*last, updateClass))) __builtin_trap();
    if (std::isnan(sent->CalculateError(*last))) __builtin_trap();
  }
  last = sent;
}

struct Run {
  Ref<EntityAI> entity;
  std::vector<Ref<Entity>> created;
  NetworkMessageRef lastSentGeneral;
  NetworkMessageRef lastSentDamage;
};

void Receive(Run& run, int32_t type, int32_t updateClass, const uint8_t* body, size_t size) {
  NetworkMessageRef record = fuzz_support::DecodeRegistered(type, body, size);
  if (!record) return;
  // The server stores a remote owner's update only when the entity accepts it.
  if (side.server && !run.entity->AcceptsRemoteUpdate(*record, type, updateClass)) return;
  NetworkMessageContext context(record.Get(), nullptr, updateClass, NetworkTransferDirection::RecordToObject);
  run.entity->TransferMsg(context);
}

void Create(Run& run, const uint8_t* body, size_t size) {
  if (run.created.size() >= kMaxCreated) return;
  const NetworkMessageRef record = fuzz_support::DecodeRegistered(NetworkMessageCreateVehicleAI::kType, body, size);
  auto* const creation = dynamic_cast<NetworkMessageCreateVehicleAI*>(record.Get());
  if (creation == nullptr) return;
  NetworkMessageContext context(creation, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
  Ref<Entity> made = creation->CreateEntityWith(context, [](const RString&, const RString&) {
    return Ref<Entity>(new EntityAI(nullptr, Type(), CreationRecord{}));
  });
  if (made == nullptr) return;
  static_cast<EntityAI&>(*made).TransferAICreation(context);
  CheckState(*made);
  run.created.push_back(std::move(made));
}

void RunChunk(Run& run, uint8_t selector, const uint8_t* body, size_t size) {
  switch (selector % 6) {
    case 0: Receive(run, NetworkMessageCreateVehicleAI::kType, NMCCreate, body, size); break;
    case 1: Receive(run, NetworkMessageUpdateVehicleAI::kType, NMCUpdateGeneric, body, size); break;
    case 2: Receive(run, NetworkMessageUpdateDamageVehicleAI::kType, NMCUpdateDamage, body, size); break;
    case 3: Create(run, body, size); break;
    // Only the server sends the updates of an entity it also receives.
    case 4:
      if (side.server)
        SendAndWeigh(*run.entity, NetworkMessageUpdateVehicleAI::kType, NMCUpdateGeneric, run.lastSentGeneral);
      break;
    default:
      if (side.server)
        SendAndWeigh(*run.entity, NetworkMessageUpdateDamageVehicleAI::kType, NMCUpdateDamage, run.lastSentDamage);
      break;
  }
  CheckState(*run.entity);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(entity_ai_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > kMaxInput) return 0;
  side.server = (data[0] & 1) != 0;
  Run run;
  run.entity = Ref<EntityAI>(new EntityAI(nullptr, Type(), CreationRecord{}));
  run.entity->SetNetworkId(NetworkId(2, 1));
  run.entity->SetLocal(false);
  size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    RunChunk(run, selector, data + at, body);
    at += body;
  }
  return 0;
}

}  // namespace entity_ai_message_fuzz
