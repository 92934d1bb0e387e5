// The bodies a client receives for an AI entity: each chunk is a selector
// byte, a two-byte little-endian length and the body of a creation (55) or
// general update (56) of a character, decoded with its registered format
// and received as a client receives it, "variables" and
// "scriptSynchronization" included; the script's reading of the bytes is
// played by a reader that takes ints, floats, vectors and texts from them
// through the stream read context until it fails. The first byte says
// whether this process is the server, where the bytes must never be read.
// Whatever arrives, nothing is read beyond the cap, and the character's
// synchronised variable list stays within its bounds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_messages.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_network.h"
#include "entities/entity_script_sync.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "fuzz/support/registered_decode.h"
#include "bindings/scripting/serialization_contexts.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"

namespace script_sync_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

class SyncSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

class SyncNetwork final : public EntityNetwork {
 public:
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  bool IsClientInGame() const override { return true; }
};

SyncSide side;

// A script's OnSynchronized: reads what it expects until a read fails.
class ReadingScript final : public ScriptSynchronizationHooks {
 public:
  bool Read(EntityAI&, std::span<const uint8_t> bytes) override {
    if (side.server) __builtin_trap();
    if (bytes.size() > kMaxScriptSynchronizationBytes) __builtin_trap();
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    game::ParamsReadContextQStream reader(in);
    for (int step = 0; step < 256; ++step) {
      int32_t number = 0;
      float scalar = 0.0f;
      float xyz[3] = {};
      std::string text;
      bool read = false;
      switch (step % 4) {
        case 0: read = reader.ReadInt(&number); break;
        case 1: read = reader.ReadFloat(&scalar); break;
        case 2: read = reader.ReadVector(xyz); break;
        default:
          read = reader.ReadString(text);
          if (text.size() > bytes.size()) __builtin_trap();
          break;
      }
      if (!read) break;
    }
    return true;
  }
};

SyncNetwork network;
fuzz_support::BindingEntityWorld world;
ReadingScript script;

bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  RegisterEntityMessageFormats();
  InstallObjectNetwork(&side);
  InstallEntityNetwork(&network);
  InstallEntityWorld(&world);
  InstallScriptSynchronizationHooks(&script);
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

void Receive(EntityAI& entity, int32_t type, int32_t updateClass, const uint8_t* body, size_t size) {
  NetworkMessageRef record = fuzz_support::DecodeRegistered(type, body, size);
  if (!record) return;
  NetworkMessageContext context(record.Get(), nullptr, updateClass, NetworkTransferDirection::RecordToObject);
  entity.TransferMsg(context);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(script_sync_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > kMaxInput) return 0;
  side.server = (data[0] & 1) != 0;
  const Ref<Person> person(new Person(nullptr, Type(), CreationRecord{}));
  person->SetNetworkId(NetworkId(2, 1));
  person->SetLocal(false);
  person->SubscribeVariable("health", 1.0f, "", {});
  size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    if ((selector & 1) == 0) {
      Receive(*person, NetworkMessageCreateVehicleAI::kType, NMCCreate, data + at, body);
    } else {
      Receive(*person, NetworkMessageUpdateVehicleAI::kType, NMCUpdateGeneric, data + at, body);
    }
    if (person->GetSynchronizedVariableList().size() > Person::kMaxSubscriptions) __builtin_trap();
    at += body;
  }
  return 0;
}

}  // namespace script_sync_fuzz
