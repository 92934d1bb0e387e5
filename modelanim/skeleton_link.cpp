#include "modelanim/skeleton_link.h"

#include <atomic>

#include "core/diagnostics.h"

namespace {

std::atomic<SkeletonBankLink*> installedBank{nullptr};
std::atomic<bool> standInReported{false};

}  // namespace

Ref<Skeleton> SkeletonBankLink::New(const char* name) {
  if (!standInReported.exchange(true)) LstF("Skeleton bank: nothing behind this step yet");
  return nullptr;
}

SkeletonBankLink& GetSkeletonBank() {
  static SkeletonBankLink standIn;
  SkeletonBankLink* const bank = installedBank.load(std::memory_order_acquire);
  return bank != nullptr ? *bank : standIn;
}

SkeletonBankLink* InstallSkeletonBank(SkeletonBankLink* bank) {
  return installedBank.exchange(bank, std::memory_order_acq_rel);
}
