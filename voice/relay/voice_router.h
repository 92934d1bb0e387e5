#pragma once
// The server's routing of voice: which player hears whom (each player's
// voice channel and its members), the last codec announcement of every
// speaker, and the handler on each player's transport channel that checks
// a voice message and copies it to the players it is for.
//
// The handler runs on the transport threads; the member lists are set on
// the main thread. The router believes no id in a message: the endpoint
// and speaker ids must be the sending channel's player, and recipients
// must be members of the sender's voice channel.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_channel.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_message.h"
#include "voice/relay/voice_containers.h"
#include "voice/relay/voice_relay_limits.h"

// A player's voice channel: the players who hear it. The set is what the
// transport threads ask; the sorted list, the same members as last set, is
// the main thread's own, against which a new list is compared so that an
// unchanged one costs no lock and no change to the set.
class VoNChannel : public RefCountSafe {
 public:
  explicit VoNChannel(int32_t owner) : owner_(owner) {}
  int32_t Owner() const { return owner_; }
  VoNIdSet& Members() { return members_; }
  const VoNIdSet& Members() const { return members_; }
  std::vector<int32_t>& SortedMembers() { return sorted_; }

 private:
  ~VoNChannel() override = default;
  const int32_t owner_;
  VoNIdSet members_;
  std::vector<int32_t> sorted_;
};

// What the router counts; read by the periodic report and by tests.
struct VoiceRelayCounts {
  uint64_t relayedCopies = 0;
  uint64_t refused = 0;
  uint64_t overLimit = 0;
};

class VoiceRouter {
 public:
  // `ownPlayerId` is the endpoint id of the copies the server composes.
  VoiceRouter(const NetClock& clock, int32_t ownPlayerId, VoiceRelayLimits limits = {});
  ~VoiceRouter();
  VoiceRouter(const VoiceRouter&) = delete;
  VoiceRouter& operator=(const VoiceRouter&) = delete;

  // Registers the voice handler on the player's transport channel.
  void Attach(int32_t player, Ref<NetChannel> channel);
  // Replaces the members of the player's voice channel, made when missing;
  // the player gets the stored announcement of each member new to it. Only
  // the changes reach the channel: the server sets every list each frame.
  void SetChannelMembers(int32_t player, std::span<const int32_t> members);
  // Appends the members; nothing when the player has no voice channel.
  void GetChannelMembers(int32_t player, std::vector<int32_t>& members) const;
  // Sends Leave for the player to its members, unregisters its handler and
  // forgets its channel, its announcement and its place in every list.
  void RemovePlayer(int32_t player);

  // The handler's work for one received message.
  void OnMessage(NetMessage& message);

  VoiceRelayCounts Counts() const;
  // The line to log about refused messages when one is due, else empty:
  // a second after the first refusal, then at most once per period.
  std::string TakeReport();

 private:
  class Speaker;

  // The transport channel of an attached player, or null.
  Ref<Speaker> FindSpeaker(uint32_t player) const;
  // The player whose channel brought the message, if a speaker's did (the
  // rare path of a message whose sender id names no speaker).
  std::optional<int32_t> PlayerDelivering(const NetMessage& message) const;
  void Forward(const Speaker& sender, const uint8_t* data, uint32_t size);
  void ForwardAnnouncement(int32_t sender, const uint8_t* data, uint32_t size);
  void Relay(Speaker& sender, const uint8_t* data, uint32_t size, uint32_t bodyLength);
  void SendLeave(int32_t player);
  void Refuse();
  void NoteUnreported();
  // Applies the difference between the channel's sorted list and `wanted`
  // (sorted, without repeats), then keeps `wanted` as the list.
  void ChangeMembers(int32_t player, VoNChannel& channel, const std::vector<int32_t>& wanted);

  const NetClock& clock_;
  const int32_t ownPlayerId_;
  const VoiceRelayLimits limits_;
  // Guards channel creation, membership updates and removals.
  mutable std::mutex lock_;
  VoNIdMap<Speaker> speakers_;
  VoNIdMap<VoNChannel> channels_;
  VoNMessageCache announcements_;
  VoiceRelayCounters counters_;
  // The main thread's scratch lists of SetChannelMembers.
  std::vector<int32_t> wanted_;
  std::vector<int32_t> changed_;
};
