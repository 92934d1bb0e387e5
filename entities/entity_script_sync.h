#pragma once
// The entity's script class keeps its own state equal on the server and the
// clients: it writes it in its method "OnSynchronize" and reads it in
// "OnSynchronized"; the bytes travel as the update's
// "scriptSynchronization". The script layer installs the calls; without it
// no class has either method.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class EntityAI;

// The most bytes a script synchronisation carries, as a script's remote
// call; more are not read.
inline constexpr size_t kMaxScriptSynchronizationBytes = size_t{64} * 1024;

class ScriptSynchronizationHooks {
 public:
  virtual ~ScriptSynchronizationHooks() = default;
  // Calls the entity's "OnSynchronize" with a writer over fresh bytes and
  // makes `bytes` exactly what it wrote; false (bytes untouched) when its
  // class has no such method.
  virtual bool Write(EntityAI& entity, std::vector<uint8_t>& bytes) { return false; }
  // Calls the entity's "OnSynchronized" with a reader over the bytes;
  // false when its class has no such method.
  virtual bool Read(EntityAI& entity, std::span<const uint8_t> bytes) { return false; }
};
ScriptSynchronizationHooks& TheScriptSynchronizationHooks();
// Installs them (null: the stand-in) and returns the previous.
ScriptSynchronizationHooks* InstallScriptSynchronizationHooks(ScriptSynchronizationHooks* hooks);
