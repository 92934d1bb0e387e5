/*
 * Finds a loaded description by file name in one process-wide list, and loads and appends it when
 * it is absent. New hands out counted references, and those counts tell which entries may be
 * dropped when the list is full.
 */
#include "unitai/fsm/fsm_type_bank.h"

#include <strings.h>
#include <vector>

#include "core/diagnostics.h"

namespace {

std::vector<Ref<FSMScriptedType>>& Bank() {
  static std::vector<Ref<FSMScriptedType>> bank;
  return bank;
}

// Forgets the longest-kept description only the bank still holds; false
// when every kept one is in use.
bool ForgetOneUnused(std::vector<Ref<FSMScriptedType>>& bank) {
  for (auto kept = bank.begin(); kept != bank.end(); ++kept) {
    // A count of one is the bank's own reference; anything higher means the description is held
    // elsewhere too.
    if ((*kept)->RefCounter() > 1) continue;
    // Logged before erasing, since the name may die with the entry.
    LstF("State-machine file cache full (%zu files): '%s' forgotten", FSMTypeBank::kMaxKept,
         (*kept)->FileName().CStr());
    bank.erase(kept);
    return true;
  }
  return false;
}

}  // namespace

Ref<FSMScriptedType> FSMTypeBank::New(const char* fileName) {
  if (FSMScriptedType* const found = Find(fileName)) return found;
  Ref<FSMScriptedType> type = new FSMScriptedType(RString(fileName));
  type->Load();
  std::vector<Ref<FSMScriptedType>>& bank = Bank();
  if (bank.size() < kMaxKept || ForgetOneUnused(bank)) {
    bank.push_back(type);
  } else {
    LstF("State-machine file cache full (%zu files, all in use): '%s' is not kept", kMaxKept, fileName);
  }
  return type;
}

FSMScriptedType* FSMTypeBank::Find(const char* fileName) {
  for (const Ref<FSMScriptedType>& type : Bank()) {
    if (strcasecmp(type->FileName().CStr(), fileName) == 0) return type.Get();
  }
  return nullptr;
}

size_t FSMTypeBank::KeptCount() { return Bank().size(); }
