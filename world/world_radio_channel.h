#pragma once
// The World's own radio channels (the global channel and the ten custom
// ones) as the World keeps and saves them: whether words on them are
// heard, the message being sent and the messages waiting. Nothing
// simulates the World's channels, so what is queued there stays queued and
// goes with a save. The messages' kinds come with the radio layer: each is
// made again on load by the factory registered for its saved "type", and a
// type no factory knows fails the load.

#include <cstdint>
#include <vector>

#include "config/serialize_class.h"
#include "core/ref_count.h"
#include "unitai/radio/radio_message.h"

class WorldRadioChannel final : public SerializeClass {
 public:
  // The global channel's kind; the custom channels are 6 to 15.
  static constexpr int32_t kGlobalKind = 0;
  static constexpr int32_t kFirstCustomKind = 6;

  explicit WorldRadioChannel(int32_t kind = kGlobalKind) : kind_(kind) {}

  int32_t Kind() const { return kind_; }
  bool IsAudible() const { return audible_; }
  // A channel that stops being heard drops the message it was sending.
  void SetAudible(bool audible);
  // Appended behind the waiting messages.
  void EnqueueMessage(Ref<RadioMessage> message);
  RadioMessage* ActualMessage() const { return actual_.Get(); }
  void SetActualMessage(Ref<RadioMessage> message) { actual_ = std::move(message); }
  const std::vector<Ref<RadioMessage>>& MessageQueue() const { return queue_; }

  // "audible" (a save from before channels kept it loads silent),
  // "actualMsg" (left out without one) and the "messageQueue" item array
  // (left out when empty); messages are made on the first pass and read
  // again on the second, which then drops the queue's empty places.
  LSError Serialize(ParamArchive& archive) override;

 private:
  int32_t kind_;
  bool audible_ = false;
  Ref<RadioMessage> actual_;
  std::vector<Ref<RadioMessage>> queue_;
};
