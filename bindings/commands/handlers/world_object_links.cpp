/*
 * Translates between world objects and the two names a script value can travel under, a network id
 * and a saved link. Both readers end in ScriptObjectOfWorldObject, so a value read back shares the
 * script object that other commands use for the same world object. Network lookups depend on
 * whether this process is the server and on who sent the id.
 */
#include "bindings/commands/handlers/world_object_links.h"

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "entities/entity.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_state.h"
#include "exprscript/game_variable.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/server/object_replication.h"
#include "network/server/server_replication.h"
#include "network/server/server_records.h"
#include "objects/object.h"
#include "objects/object_link.h"

namespace {

// The object the server's registry holds under the id, when the sender may
// see it: the sender's own, else one in its bubble that players receive.
NetworkObject* ServerObjectFor(NetworkServer& server, const NetworkId& id, const ScriptValueSender* sender) {
  NetworkObjectInfo* const info = server.FindObjectInfo(id);
  if (info == nullptr) return nullptr;
  // Only a remote sender is restricted; without a sender, or with a local one, any registered
  // object is found.
  if (sender != nullptr && sender->remote) {
    const bool own = info->owner == sender->player;
    ServerReplication* const replication = server.Replication();
    // An object without a creation record, or a server without replication, counts as unseen,
    // which leaves only ownership.
    const bool seen = info->creation != nullptr && replication != nullptr &&
                      replication->Bubbles().InBubble(sender->player, *info);
    if (!own && !seen) return nullptr;
  }
  return info->Object();
}

}  // namespace

// The raw pointer outlives the local value because the table of script objects holds a reference
// to the handle. It stays good only until that table drops the entry.
ScriptObject* ScriptObjectOfWorldObject(Object* object) {
  if (object == nullptr) return nullptr;
  const GameValue value = GameValueFromWorldObject(object);
  const auto* const data = dynamic_cast<const GameDataObject*>(value.GetData());
  return data != nullptr ? data->GetObject() : nullptr;
}

ScriptObject* WorldGameObjectLinks::FindByNetworkId(const ParamArchive& archive, const ScriptNetworkId& id) {
  if (id.IsNull()) return nullptr;
  // The sender travels in the archive parameter right after the game state and may be absent.
  const auto* const sender = static_cast<const ScriptValueSender*>(archive.GetParam(kArchiveGameStateParam + 1));
  const NetworkId networkId(id.creator, id.id);
  NetworkManager& manager = GetNetworkManager();
  NetworkObject* found = nullptr;
  if (auto* const server = dynamic_cast<NetworkServer*>(manager.Server())) {
    found = ServerObjectFor(*server, networkId, sender);
  } else if (sender == nullptr || !sender->remote) {
    // A client trusts its server: the object it holds under the id.
    found = manager.GetObject(networkId);
  }
  return ScriptObjectOfWorldObject(NetworkObjectToObject(found));
}

LSError WorldGameObjectLinks::SerializeEntityLink(ParamArchive& archive, const char* name, LLink<ScriptObject>& link,
                                                  int minVersion) {
  // An older archive has no such entry; the link keeps its value.
  if (archive.GetArVersion() < minVersion) return LSOK;
  if (archive.IsSaving()) {
    const ScriptObject* const object = link.Get();
    ObjectLink saved(object != nullptr ? object->WorldObject() : nullptr);
    return SerializeLink(archive, name, saved);
  }
  // Loading resolves the link in the second pass only; the first leaves it untouched.
  if (archive.GetPass() != 2) return LSOK;
  // Tells a link that was saved as null, which loads quietly, from one whose object is lost, which
  // is logged.
  const bool stored = archive.Exists(name);
  ObjectLink loaded;
  if (const LSError result = SerializeLink(archive, name, loaded); result != LSOK) return result;
  Object* const object = loaded.Get();
  link = ScriptObjectOfWorldObject(object);
  if (stored && object == nullptr) {
    const auto* const variable = static_cast<const RString*>(archive.GetParam(kArchiveVariableNameParam));
    const RString context = archive.GetCurrentClass() != nullptr ? archive.GetCurrentClass()->GetContext(name)
                                                                 : RString(name);
    LstF("Variable %s: its saved object no longer exists and loads as null (%s)",
         variable != nullptr ? variable->CStr() : "?", context.CStr());
  }
  return LSOK;
}

void InstallWorldGameObjectLinks() {
  // Static, because the installed pointer is used after this returns; a repeated call installs the
  // same object.
  static WorldGameObjectLinks links;
  InstallGameObjectLinks(&links);
}
