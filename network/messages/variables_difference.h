#pragma once
// The script variables an entity's update carries: finding one by name and
// weighing how much two sets differ, for deciding whether an update is
// worth sending.

#include <string>
#include <vector>

#include "network/formats/network_value_types.h"
#include "network/messages/network_id.h"
#include "network/messages/script_value.h"

// The first entry whose name equals `name` ignoring ASCII case, read as a
// value; an empty value when none matches or its bytes do not read.
ScriptValue FindVariable(const NetworkVariables& variables, const std::string& name,
                         const ScriptValueReadOptions& options = {});

// One variable an entity keeps in step, and how much a change of it weighs.
struct SynchronizedVariableRecord {
  std::string name;
  float importance = 0.0f;
};

// The list in use by the entity that `id` names; false when the id names
// no entity.
using SynchronizedVariableListFinder = bool (*)(const NetworkId& id,
                                                std::vector<SynchronizedVariableRecord>& list);
// Installing null goes back to finding no entity.
void InstallSynchronizedVariableListFinder(SynchronizedVariableListFinder finder);

// 0 for sets of different objects or of an object that is no entity;
// otherwise, per record of the entity's list with importance w: 0 when both
// values are nil or equal, w when exactly one is nil, |a - b| × w for two
// scalars, w otherwise.
float VariablesDifference(const NetworkVariables& a, const NetworkVariables& b);

// Lets update errors weigh script variables with VariablesDifference.
void EnableVariablesDifference();
