#include "core/core_start_up.h"

#include "core/strings/string_bank.h"

void InstallCoreStartUp() {
  // The case-folding bank's one constant.
  InternFoldingBankEmptyString();
}
