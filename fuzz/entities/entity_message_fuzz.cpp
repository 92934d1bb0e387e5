// A run of entity messages as a peer sends them: the first byte says
// whether this process is the server and whether its client plays the
// game; then each chunk is a selector byte, a two-byte little-endian
// length and the body of a creation (44), general (45), damage (124),
// position (46) or step-state (47) message, decoded with its registered
// format and received by one model-less entity, or a creation message
// made into a new entity in a World that files it, a smoothing step
// towards the received state, or the network side giving the entity its
// history of received states or its ring of step states, or the body of a
// person's creation (58) or update (59) received by one person, through the
// server's check of a remote owner's update when this process serves.
// Whatever arrives, every entity keeps a finite transform, speed and
// angular velocity, and the person at most ten quick-bar slots.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/entity_messages.h"
#include "entities/entity_network.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "fuzz/support/registered_decode.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/remote_states_history.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"

namespace entity_message_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;
constexpr size_t kMaxCreated = 16;

class Side final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

class Network final : public EntityNetwork {
 public:
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  bool IsClientInGame() const override { return inGame; }
  bool inGame = false;
};

// Files nothing and binds every fresh name; no grid, no namespace.
using World = fuzz_support::BindingEntityWorld;

// Hit points and animation phases for the damage and general updates to reach.
class TypeWithParts final : public EntityType {
 public:
  TypeWithParts() : EntityType(ParamEntryPtr(), 0) {}
  int32_t GetHitPointCount() const override { return 4; }
  int32_t GetAnimationStateCount() const override { return 3; }
};

Side side;
Network network;
World world;
// The receiver's network clock in milliseconds, moved on by each smoothing step.
int32_t networkClock = 0;
// The entities of the input being run, which a sent parent may name.
std::vector<Ref<Entity>>* current = nullptr;

NetworkObject* Resolve(NetworkComponent*, const NetworkId& id) {
  if (current == nullptr) return nullptr;
  for (const Ref<Entity>& entity : *current) {
    if (entity->GetNetworkId() == id) return entity.Get();
  }
  return nullptr;
}

EntityType& Type() {
  static TypeWithParts* const type = [] {
    auto* const made = new TypeWithParts;
    made->AddRef();
    return made;
  }();
  return *type;
}

bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  RegisterEntityMessageFormats();
  InstallObjectNetwork(&side);
  InstallEntityNetwork(&network);
  InstallEntityWorld(&world);
  InstallNetworkObjectResolver(&Resolve);
  return true;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckState(const Entity& entity) {
  const EntityVisualState& state = entity.CurrentState();
  for (const float cell : state.Orientation().m) {
    if (!std::isfinite(cell)) __builtin_trap();
  }
  if (!Finite(state.Position()) || !Finite(state.Speed()) || !Finite(entity.AngularVelocity())) __builtin_trap();
}

void Receive(Entity& entity, int32_t type, int32_t updateClass, const uint8_t* data, size_t size) {
  const NetworkMessageRef record = fuzz_support::DecodeRegistered(type, data, size);
  if (!record) return;
  NetworkMessageContext context(record.Get(), nullptr, updateClass, NetworkTransferDirection::RecordToObject);
  entity.TransferMsg(context);
}

void Create(std::vector<Ref<Entity>>& entities, const uint8_t* data, size_t size) {
  if (entities.size() >= kMaxCreated) return;
  const NetworkMessageRef record = fuzz_support::DecodeRegistered(44, data, size);
  auto* const creation = dynamic_cast<NetworkMessageCreateVehicle*>(record.Get());
  if (creation == nullptr) return;
  NetworkMessageContext context(creation, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
  Ref<Entity> made = creation->CreateEntityWith(context, [](const RString&, const RString&) {
    return Ref<Entity>(new Entity(nullptr, &Type(), CreationRecord{}));
  });
  if (made != nullptr) entities.push_back(std::move(made));
}

void Smooth(Entity& entity, const uint8_t* data, size_t size) {
  // A step of up to a quarter of a second, as the frame rate varies.
  const float deltaT = size > 0 ? static_cast<float>(data[0]) / 1000.0f : 0.02f;
  networkClock += static_cast<int32_t>(deltaT * 1000.0f);
  EntityVisualState target = entity.CurrentState();
  entity.ApplyRemoteState(deltaT, target);
  CheckState(entity);
  for (const float cell : target.Orientation().m) {
    if (!std::isfinite(cell)) __builtin_trap();
  }
  if (!Finite(target.Position()) || !Finite(target.Speed())) __builtin_trap();
}

void GiveHistories(Entity& entity, const uint8_t* data, size_t size) {
  const uint8_t which = size > 0 ? data[0] : 3;
  if ((which & 1) != 0 && entity.GetRemoteStatesHistory() == nullptr) {
    entity.SetRemoteStatesHistory(std::make_unique<RemoteStatesHistory>([] { return networkClock; }));
  }
  if ((which & 2) != 0) entity.MakeStepStateHistory();
}

void ReceivePerson(Person& person, int32_t type, int32_t updateClass, const uint8_t* data, size_t size) {
  const NetworkMessageRef record = fuzz_support::DecodeRegistered(type, data, size);
  if (!record) return;
  if (side.server && !person.AcceptsRemoteUpdate(*record, type, updateClass)) return;
  NetworkMessageContext context(record.Get(), nullptr, updateClass, NetworkTransferDirection::RecordToObject);
  person.TransferMsg(context);
  if (person.GetQuickBarSize() > Person::kQuickBarSlots) __builtin_trap();
}

void RunChunk(std::vector<Ref<Entity>>& entities, Person& person, uint8_t selector, const uint8_t* body,
              size_t size) {
  Entity& entity = *entities.front();
  switch (selector % 10) {
    case 0: Receive(entity, 44, NMCCreate, body, size); break;
    case 1: Receive(entity, 45, NMCUpdateGeneric, body, size); break;
    case 2: Receive(entity, 124, NMCUpdateDamage, body, size); break;
    case 3: Receive(entity, 46, NMCUpdatePosition, body, size); break;
    case 4: Receive(entity, 47, NMCUpdateBacktracking, body, size); break;
    case 5: Create(entities, body, size); break;
    case 6: Smooth(entity, body, size); break;
    case 7: GiveHistories(entity, body, size); break;
    case 8: ReceivePerson(person, 58, NMCCreate, body, size); break;
    default: ReceivePerson(person, 59, NMCUpdateGeneric, body, size); break;
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(entity_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > kMaxInput) return 0;
  side.server = (data[0] & 1) != 0;
  network.inGame = (data[0] & 2) != 0;
  std::vector<Ref<Entity>> entities;
  entities.push_back(Ref<Entity>(new Entity(nullptr, &Type(), CreationRecord{})));
  entities.front()->SetNetworkId(NetworkId(2, 1));
  entities.front()->SetLocal(false);
  const Ref<Person> person(new Person(nullptr, nullptr, CreationRecord{}));
  person->SetNetworkId(NetworkId(2, 2));
  person->SetLocal(false);
  entities.push_back(person);
  current = &entities;
  networkClock = 0;
  size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    RunChunk(entities, *person, selector, data + at, body);
    at += body;
  }
  for (const Ref<Entity>& entity : entities) CheckState(*entity);
  current = nullptr;
  return 0;
}

}  // namespace entity_message_fuzz
