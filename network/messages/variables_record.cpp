/*
 * Carries script variables between an object's variable space and a network record, reaching the
 * space through the installed finder. Capture turns the synchronised values into bytes, and apply
 * reads such bytes back and sets them. Without a space, capture yields an owner and no entries,
 * and apply changes nothing.
 */
#include "network/messages/variables_record.h"

#include <atomic>

namespace {

std::atomic<NetworkVariableSpaceFinder> installedFinder{nullptr};

NetworkVariableSpace* FindSpace(NetworkObject& object) {
  const NetworkVariableSpaceFinder finder = installedFinder.load();
  return finder != nullptr ? finder(object) : nullptr;
}

}  // namespace

void InstallNetworkVariableSpaceFinder(NetworkVariableSpaceFinder finder) {
  installedFinder.store(finder);
}

ScriptValueReadOptions RemoteVariableReadOptions() {
  ScriptValueReadOptions options;
  options.remoteSender = true;
  return options;
}

void CaptureVariables(NetworkVariables& record, NetworkObject* object) {
  record.variables.Clear();
  if (object == nullptr) {
    record.owner = NetworkRef{};
    return;
  }
  record.owner = object->GetNetworkId().ToRef();
  const NetworkVariableSpace* const space = FindSpace(*object);
  if (space == nullptr) return;
  for (const std::string& name : space->SynchronizedNames()) {
    ScriptValue value;
    // A name the space lacks, or a value the writer refuses, adds no entry, so positions in the
    // record can differ from positions in the list of names.
    if (!space->Get(name, value)) continue;
    std::vector<uint8_t> bytes;
    if (!WriteScriptValue(value, bytes)) continue;
    NetworkVariable entry;
    entry.name = name.c_str();
    entry.value.Resize(static_cast<int>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) entry.value[static_cast<int>(i)] = bytes[i];
    record.variables.Add(entry);
  }
}

void ApplyVariables(const NetworkVariables& record, NetworkObject& object,
                    const ScriptValueReadOptions& options) {
  if (NetworkId(record.owner) != object.GetNetworkId()) return;
  NetworkVariableSpace* const space = FindSpace(object);
  if (space == nullptr || record.variables.Size() == 0) return;
  for (int i = 0; i < record.variables.Size(); ++i) {
    const NetworkVariable& entry = record.variables[i];
    ScriptValue value;
    // An entry that does not read stops only itself: those before it stay set and those after it
    // are still tried.
    if (!ReadScriptValueFromBuffer(value, entry.value.Data(),
                                   static_cast<size_t>(entry.value.Size()), options))
      continue;
    space->Set(entry.name.CStr(), value);
  }
}
