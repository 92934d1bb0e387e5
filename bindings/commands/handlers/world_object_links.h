#pragma once
// Script values' objects as saved games and network messages name them,
// over the world's objects: a saved link is the object's "oid", a network
// id is found in the network manager's object registry. An id a remote
// client sent finds only an object that client may see: one it owns or
// one in its bubble, never one the server keeps to itself.

#include "bindings/commands/values/game_value_links.h"

class NetworkObject;
class Object;

class WorldGameObjectLinks final : public GameObjectLinks {
 public:
  ScriptObject* FindByNetworkId(const ParamArchive& archive, const ScriptNetworkId& id) override;
  // A link whose object is gone saves nothing; a saved link that no longer
  // finds its object loads as null with one line naming the variable.
  LSError SerializeEntityLink(ParamArchive& archive, const char* name, LLink<ScriptObject>& link,
                              int minVersion) override;
};

// The script object of a world object; null for null.
ScriptObject* ScriptObjectOfWorldObject(Object* object);

// Installs the world's links for the process's script values.
void InstallWorldGameObjectLinks();
