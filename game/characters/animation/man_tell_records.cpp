/*
 * Holds one process-wide link pointer, swapped atomically, and falls back to a built-in object
 * while it is null, so callers get a reference without testing for null.
 */
#include "game/characters/animation/man_tell_records.h"

#include <atomic>

#include "game/characters/animation/missing_layer_notice.h"

namespace man_tell_records {
namespace {

class NoTellRecords final : public TellRecordsLink {
 public:
  Ref<TellMessageRecord> MakeMessageInfo(const EntityAI&, const RString&, const RString&) override {
    messageNotice_.Report();
    return Ref<TellMessageRecord>();
  }
  Ref<TellActionRecord> MakeTellAction(int32_t, Object*, RString, Ref<TellMessageRecord>) override {
    actionNotice_.Report();
    return Ref<TellActionRecord>();
  }

 private:
  MissingLayerNotice messageNotice_{"KBMessageInfo"};
  MissingLayerNotice actionNotice_{"ActionTell"};
};

NoTellRecords gNoTellRecords;
std::atomic<TellRecordsLink*> gInstalledTellRecords{nullptr};

}  // namespace
}  // namespace man_tell_records

TellRecordsLink& TheTellRecordsLink() {
  TellRecordsLink* const installed = man_tell_records::gInstalledTellRecords.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : man_tell_records::gNoTellRecords;
}

// Ownership stays with the installer: nothing here deletes a link, so a replaced one must outlive
// any caller still using the reference it got from TheTellRecordsLink.
TellRecordsLink* InstallTellRecordsLink(TellRecordsLink* link) {
  return man_tell_records::gInstalledTellRecords.exchange(link, std::memory_order_acq_rel);
}
