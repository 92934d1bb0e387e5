/*
 * Passes an entity's script synchronisation bytes to and from the installed hooks, and lists its
 * synchronized variables. A request sets a flag on the entity, WantsScriptSynchronization reports
 * it, and writing clears it before the hooks produce bytes; received bytes go straight to the
 * hooks. Both directions share one atomically swapped hooks pointer and one size limit.
 */
#include "entities/entity_script_sync.h"

#include <atomic>
#include <cstring>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "src/base_world/entity_flags.h"

namespace entity_script_sync {
namespace {

ScriptSynchronizationHooks gStandInHooks;
std::atomic<ScriptSynchronizationHooks*> gHooks{nullptr};

}  // namespace
}  // namespace entity_script_sync

ScriptSynchronizationHooks& TheScriptSynchronizationHooks() {
  ScriptSynchronizationHooks* const hooks = entity_script_sync::gHooks.load(std::memory_order_acquire);
  return hooks != nullptr ? *hooks : entity_script_sync::gStandInHooks;
}

ScriptSynchronizationHooks* InstallScriptSynchronizationHooks(ScriptSynchronizationHooks* hooks) {
  return entity_script_sync::gHooks.exchange(hooks, std::memory_order_acq_rel);
}

bool EntityAI::WantsScriptSynchronization() const {
  return (Flags() & zrn::EntityFlags::kSynchronizationDirty) != 0;
}

void EntityAI::RequestScriptSynchronization() { SetFlags(zrn::EntityFlags::kSynchronizationDirty, false); }

void EntityAI::WriteScriptSynchronization(AutoArray<uint8_t>& bytes) {
  // Cleared before the hooks run, so a request made while they write sets the flag again and
  // survives. It also stays cleared when nothing is written or the result is too long: the next
  // attempt needs a new request.
  ClearFlags(zrn::EntityFlags::kSynchronizationDirty, false);
  std::vector<uint8_t> written;
  if (!TheScriptSynchronizationHooks().Write(*this, written)) return;
  if (written.size() > kMaxScriptSynchronizationBytes) {
    LstF("%s: script synchronisation of %zu bytes not sent, at most %zu", GetDebugName(), written.size(),
         kMaxScriptSynchronizationBytes);
    return;
  }
  bytes.Clear();
  for (const uint8_t byte : written) bytes.Add(byte);
}

void EntityAI::ReadScriptSynchronization(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  if (bytes.size() > kMaxScriptSynchronizationBytes) {
    LstF("%s: script synchronisation of %zu bytes not read, at most %zu", GetDebugName(), bytes.size(),
         kMaxScriptSynchronizationBytes);
    return;
  }
  TheScriptSynchronizationHooks().Read(*this, bytes);
}

std::vector<SynchronizedVariableRecord> EntityAI::GetSynchronizedVariableList() const {
  std::vector<SynchronizedVariableRecord> list;
  OwnSynchronizedVariableRecords(list);
  // The entity's own records replace the type's list as a whole; the two are never merged.
  if (!list.empty() || aiType_ == nullptr) return list;
  for (const SynchronizedVariableDesc& desc : aiType_->SynchronizedVariables())
    list.push_back({desc.name.CStr(), desc.value});
  return list;
}

bool EntityAI::HasSynchronizedVariableList() const {
  return HasOwnSynchronizedVariableRecords() || (aiType_ != nullptr && !aiType_->SynchronizedVariables().empty());
}

std::optional<SynchronizedVariableRecord> EntityAI::FindSynchronizedVariableRecord(const char* name) const {
  if (name == nullptr) return std::nullopt;
  for (SynchronizedVariableRecord& record : GetSynchronizedVariableList()) {
    // The loop walks a temporary copy, so the record is moved out of it and the entity's data
    // stays untouched.
    if (record.name == name) return std::move(record);
  }
  return std::nullopt;
}
