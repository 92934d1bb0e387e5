#pragma once
// Filling an entity's Variables record from its script-synchronised
// variables, and setting them from a received record. The entity layer
// gives access to an object's variable space; until it does, no object has
// one and both operations leave the variables alone.

#include <string>
#include <vector>

#include "network/formats/network_value_types.h"
#include "network/messages/network_object.h"
#include "network/messages/script_value.h"

// An object's script variable space, as the network needs it.
class NetworkVariableSpace {
 public:
  virtual ~NetworkVariableSpace() = default;
  // The names the object keeps in step: its own list when it has one, else
  // its type's list.
  virtual std::vector<std::string> SynchronizedNames() const = 0;
  // False when the space does not hold the name.
  virtual bool Get(const std::string& name, ScriptValue& value) const = 0;
  // The object's own variable-setting operation.
  virtual void Set(const std::string& name, const ScriptValue& value) = 0;
};

// The variable space of an object; null when it has none.
using NetworkVariableSpaceFinder = NetworkVariableSpace* (*)(NetworkObject& object);
// Installing null goes back to no object having a space.
void InstallNetworkVariableSpaceFinder(NetworkVariableSpaceFinder finder);

// Read options for values from another process.
ScriptValueReadOptions RemoteVariableReadOptions();

// Empties the entries; the owner becomes the object's id ({0,0} without an
// object); then one entry per synchronised name that the space holds and
// whose value the writer takes, in the list's order.
void CaptureVariables(NetworkVariables& record, NetworkObject* object);

// Sets the object's variables from the record when the record's owner is
// the object's id and the object has a space; an entry whose bytes do not
// read is skipped. The values come from another process unless the options
// say otherwise, so only the kinds a remote sender may send are taken.
void ApplyVariables(const NetworkVariables& record, NetworkObject& object,
                    const ScriptValueReadOptions& options = RemoteVariableReadOptions());
