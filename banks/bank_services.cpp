/*
 * Keeps the process-wide switches and the mod list pointer in atomics, so threads can read and set
 * them without a lock. The relaxed switches order no other memory.
 */
#include "banks/bank_services.h"

#include <atomic>

namespace {

std::atomic<bool> filePatchingAllowed{true};
std::atomic<bool> banksEnabled{false};
std::atomic<bool> usedFileLogging{false};
std::atomic<BankModList*> modList{nullptr};

}  // namespace

bool FilePatchingAllowed() {
  return filePatchingAllowed.load(std::memory_order_relaxed);
}
void SetFilePatchingAllowed(bool allowed) {
  filePatchingAllowed.store(allowed, std::memory_order_relaxed);
}

bool BanksEnabled() {
  return banksEnabled.load(std::memory_order_relaxed);
}
void SetBanksEnabled(bool enabled) {
  banksEnabled.store(enabled, std::memory_order_relaxed);
}

bool UsedFileLogging() {
  return usedFileLogging.load(std::memory_order_relaxed);
}
void SetUsedFileLogging(bool enabled) {
  usedFileLogging.store(enabled, std::memory_order_relaxed);
}

// Acquire pairs with the release half of the exchange below: a thread that gets the pointer also
// sees the list as it was filled before installation.
BankModList* GetBankModList() {
  return modList.load(std::memory_order_acquire);
}
BankModList* SetBankModList(BankModList* list) {
  return modList.exchange(list, std::memory_order_acq_rel);
}
