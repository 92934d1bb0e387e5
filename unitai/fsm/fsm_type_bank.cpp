#include "unitai/fsm/fsm_type_bank.h"

#include <strings.h>
#include <vector>

namespace {

// Never emptied: machines and saved games name descriptions by file.
std::vector<Ref<FSMScriptedType>>& Bank() {
  static std::vector<Ref<FSMScriptedType>> bank;
  return bank;
}

}  // namespace

Ref<FSMScriptedType> FSMTypeBank::New(const char* fileName) {
  if (FSMScriptedType* const found = Find(fileName)) return found;
  Ref<FSMScriptedType> type = new FSMScriptedType(RString(fileName));
  type->Load();
  Bank().push_back(type);
  return type;
}

FSMScriptedType* FSMTypeBank::Find(const char* fileName) {
  for (const Ref<FSMScriptedType>& type : Bank()) {
    if (strcasecmp(type->FileName().CStr(), fileName) == 0) return type.Get();
  }
  return nullptr;
}
