/*
 * Saves a state machine with its class name and makes it again from that name through the factory
 * list. SerializeFSM opens the member class; in loading pass 1 it creates the object and then lets
 * it read its own members, while later passes and saving reuse the object already held.
 */
#include "config/fsm.h"

#include "config/param_archive.h"
#include "core/diagnostics.h"

namespace {

// The archive version from which a state machine carries its class name.
constexpr int kClassNameVersion = 1;

}  // namespace

FactoryList<FSM>& FSMFactoryList() {
  // Built on the first call, so records added during program start find the list whatever order
  // the files initialise in.
  static FactoryList<FSM> list;
  return list;
}

LSError FSM::Serialize(ParamArchive& archive) {
  if (archive.IsLoading()) return LSOK;
  const FSMClassRecord* const record = GetClassName();
  if (record == nullptr) return LSOK;
  RString name(record->name);
  return archive.SerializeString("typeInfoName", name, kClassNameVersion);
}

std::unique_ptr<FSM> CreateFSMFromArchive(ParamArchive& archive) {
  RString name;
  const LSError result = archive.SerializeString("typeInfoName", name, kClassNameVersion);
  // A skipped read also returns LSOK, in later passes too, so the empty name has to be tested
  // separately.
  if (result == LSOK && !name.IsEmpty()) return FindInFactoryList(FSMFactoryList(), name.CStr());
  ErrF("%s", "Error");
  return nullptr;
}

LSError SerializeFSM(ParamArchive& archive, const char* name, std::unique_ptr<FSM>& fsm, int minVersion) {
  if (archive.GetArVersion() < minVersion) return LSOK;
  ParamArchive child;
  // Saving writes the state machine held; the loading passes after the
  // first reach the one the first pass made.
  if (archive.IsSaving() || archive.GetPass() != 1) {
    if (fsm == nullptr) return LSOK;
    if (!archive.OpenSubclass(name, child)) return archive.OnError(LSNoEntry, name);
    const LSError result = fsm->Serialize(child);
    if (result != LSOK) return result;
    archive.CloseSubclass(child);
    return LSOK;
  }
  if (!archive.OpenSubclass(name, child)) {
    fsm.reset();
    return LSOK;
  }
  fsm = CreateFSMFromArchive(child);
  // An unknown class leaves null and does not fail the load.
  if (fsm != nullptr) {
    const LSError result = fsm->Serialize(child);
    if (result != LSOK) return result;
  }
  archive.CloseSubclass(child);
  return LSOK;
}
