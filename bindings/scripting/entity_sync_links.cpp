/*
 * Connects entity state synchronization to the script machine and the network manager through four
 * installed links. For script data, a stream context is wrapped around a byte buffer and passed to
 * the entity's script method, which writes or reads the bytes. The other links look up an entity's
 * variable list by network id and forward a subscription through the client senders.
 * InstallEntitySyncLinks has to run before any of them takes effect.
 */
#include "bindings/scripting/entity_sync_links.h"

#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "entities/entity_ai.h"
#include "entities/entity_script_sync.h"
#include "entities/person.h"
#include "bindings/scripting/serialization_contexts.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/variables_difference.h"
#include "objects/object_link.h"
#include "src/script/vm/script_types.h"

namespace game {
namespace entity_sync_links {
namespace {

// Gives -1 unless the method has code and at least one parameter, because both callers pass it
// exactly one argument, the context.
int32_t MethodOf(const EntityAI& entity, const char* name) {
  const zrn::Class* const cls = entity.GetClass();
  if (cls == nullptr) return -1;
  const int32_t index = cls->FindFunctionIndex(name);
  if (index < 0 || static_cast<size_t>(index) >= cls->Functions().size()) return -1;
  const zrn::FunctionRecord* const method = cls->Functions()[static_cast<size_t>(index)];
  return method != nullptr && method->code != nullptr && method->paramCount >= 1 ? index : -1;
}

class StreamScriptSynchronization final : public ScriptSynchronizationHooks {
 public:
  // False means the script class has no usable method, and bytes is then left as it was; otherwise
  // its former content is replaced, possibly by nothing.
  bool Write(EntityAI& entity, std::vector<uint8_t>& bytes) override {
    const int32_t method = MethodOf(entity, "OnSynchronize");
    if (method < 0) return false;
    QOStrStream out;
    ParamsWriteContextQStream writer(out);
    entity.CallByIndex(method, {static_cast<zrn::Instance*>(&writer)});
    const auto* const data = reinterpret_cast<const uint8_t*>(out.GetData());
    bytes.assign(data, data + out.GetTotal());
    return true;
  }
  bool Read(EntityAI& entity, std::span<const uint8_t> bytes) override {
    const int32_t method = MethodOf(entity, "OnSynchronized");
    if (method < 0) return false;
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    // The lambda lets the reader turn a network id found in the data into the object registered
    // under it.
    ParamsReadContextQStream reader(in, [](const NetworkId& id) { return GetNetworkManager().GetObject(id); });
    entity.CallByIndex(method, {static_cast<zrn::Instance*>(&reader)});
    return true;
  }
};

// An id that leads to no EntityAI gives false and leaves list untouched.
bool FindList(const NetworkId& id, std::vector<SynchronizedVariableRecord>& list) {
  NetworkObject* const object = GetNetworkManager().GetObject(id);
  auto* const entity = static_cast<EntityAI*>(CastToEntityAI(NetworkObjectToObject(object)));
  if (entity == nullptr) return false;
  list = entity->GetSynchronizedVariableList();
  return true;
}

void SendSubscription(Person& person, const char* name, float importance, const char* code) {
  NetworkManagerForwarding::Of(GetNetworkManager()).Send([&](ClientSenders& senders) {
    return senders.SynchronizeVariable(&person, name, importance, code);
  });
}

}  // namespace
}  // namespace entity_sync_links

void InstallEntitySyncLinks() {
  // Static because its address is handed over below and has to stay valid after this function
  // returns.
  static entity_sync_links::StreamScriptSynchronization hooks;
  InstallScriptSynchronizationHooks(&hooks);
  InstallSynchronizedVariableListFinder(&entity_sync_links::FindList);
  EnableVariablesDifference();
  InstallVariableSubscriptionSender(&entity_sync_links::SendSubscription);
}

}  // namespace game
