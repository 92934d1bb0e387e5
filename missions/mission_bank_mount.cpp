#include "missions/mission_bank_mount.h"

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "core/diagnostics.h"
#include "core/strings/rstring.h"

MissionBankMount::~MissionBankMount() {
  Unmount();
}

bool MissionBankMount::Mount(const std::string& bankPath, const std::string& folder) {
  Unmount();
  if (!IsSafeBankPrefix(folder.c_str())) {
    LstF("Mission bank %s.pbo not mounted: unsafe folder '%s'", bankPath.c_str(), folder.c_str());
    return false;
  }
  const Ref<QFBank> bank = new QFBank();
  // The table is read now, so that a damaged bank is refused here rather
  // than answering every later lookup of the mission's files with nothing.
  if (!bank->OpenBankFile(bankPath.c_str(), nullptr, nullptr) || bank->HasFailed() ||
      !bank->LoadHeaders()) {
    LstF("Mission bank %s.pbo cannot be read", bankPath.c_str());
    return false;
  }
  // The bank's own prefix property names where it was packed, not where
  // the mission is played from.
  bank->SetPrefix(RString(folder.c_str()));
  AddBank(bank.Get());
  bank_ = bank;
  return true;
}

void MissionBankMount::Unmount() {
  if (!bank_) return;
  RemoveBank(bank_.Get());
  bank_.Free();
}

bool MissionBankMount::Mounted() const {
  return static_cast<bool>(bank_);
}
