/*
 * One function-local static object, built on the first call, answers every channel lookup with
 * null after reporting the missing step.
 */
#include "network/manager/radio_channel_records.h"

#include "app/app_links.h"

namespace {

class NoRadioChannels final : public IRadioChannelRecords {
 public:
  const CustomRadioChannel* Channel(int32_t) override {
    ReportMissingStep("Read the world's custom radio channels (no radio channels)");
    return nullptr;
  }
};

}  // namespace

IRadioChannelRecords& NoRadioChannelRecords() {
  static NoRadioChannels records;
  return records;
}
