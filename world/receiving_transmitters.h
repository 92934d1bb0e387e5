#pragma once
// The transmitters the local listener receives: those switched on, near
// the camera and set to receive. The list decides when the client's radio
// frequency subscription must be sent again; a transmitter that may
// broadcast near the camera makes the chat talk on the transmitter channel.

#include <cstdint>
#include <vector>

#include "core/ref_count.h"

class Entity;

// What the update reads and writes of one transmitter's state.
struct TransmitterView {
  bool changed = false;
  bool on = false;
  bool nearCamera = false;
  bool broadcastEnabled = false;
  bool receiveEnabled = false;
  float frequency = 0.0f;
  // A static transmitter (else an item transmitter).
  bool isStatic = false;
};

// The chat's part (channel 2 is the transmitter channel).
class ITransmitterChat {
 public:
  static constexpr int32_t kTransmitterChannel = 2;
  virtual ~ITransmitterChat() = default;
  virtual int32_t CurrentChatChannel() const = 0;
  virtual void SetActiveChatChannel(int32_t channel) = 0;
  // The player entity's static transmitter link (null clears it).
  virtual void SetPlayerStaticTransmitter(Entity* transmitter) = 0;
  // Rebuilds the talking transmitters with this one selected (or none).
  virtual void RebuildTalkingTransmitters(Entity* selected) = 0;
};
// The stand-in talks on channel 0 and does nothing else.
ITransmitterChat& TheTransmitterChat();
ITransmitterChat* InstallTransmitterChat(ITransmitterChat* chat);

class ReceivingTransmitters {
 public:
  // One transmitter's change, as its own step reports it.
  void Update(Entity& transmitter, TransmitterView& state, ITransmitterChat& chat);
  size_t Size() const { return entries_.size(); }
  bool Contains(const Entity& transmitter) const;
  // The receiving transmitters in the order they came into range.
  std::vector<Ref<Entity>> Transmitters() const;
  bool SubscriptionChanged() const { return subscriptionChanged_; }
  // The client's network step: the distinct frequencies of the receiving
  // transmitters become the subscription; the flag is cleared.
  const std::vector<float>& TakeSubscription();
  const std::vector<float>& SubscribedFrequencies() const { return subscribed_; }

 private:
  struct Entry {
    Ref<Entity> transmitter;
    float frequency;
  };
  bool Subscribed(float frequency) const;

  std::vector<Entry> entries_;
  std::vector<float> subscribed_;
  bool subscriptionChanged_ = false;
};
