#include "src/script/classes/contact.h"

#include <atomic>

namespace zrn {
namespace {

std::atomic<Contact*> gContactRecord{nullptr};
std::atomic<bool> gMaterialIndices{false};

}  // namespace

Contact::~Contact() {
  Contact* self = this;
  gContactRecord.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void InstallContactRecord(Contact* record, bool materialIndices) {
  gMaterialIndices.store(materialIndices, std::memory_order_relaxed);
  gContactRecord.store(record, std::memory_order_release);
}

Contact* GetContactRecord() { return gContactRecord.load(std::memory_order_acquire); }

bool ContactRecordTakesMaterialIndices() { return gMaterialIndices.load(std::memory_order_relaxed); }

}  // namespace zrn
