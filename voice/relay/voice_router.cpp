/*
 * Checks incoming voice messages and copies them to the players allowed to hear the sender. Attach
 * puts a receive filter on a player's channel; the filter leads to OnMessage, which matches the
 * sender to its channel and then passes announcements and leaves to Forward and voice to Relay.
 * Both look up the sender's member set, which SetChannelMembers keeps up to date through
 * ChangeMembers. The tables have their own locks, while lock_ groups changes that span several of
 * them. Refused and over-limit messages are only counted, and TakeReport turns the counts into an
 * occasional log line.
 */
#include "voice/relay/voice_router.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>

#include "network/transport/net_message_pool.h"
#include "voice/wire/voice_send.h"
#include "voice/wire/voice_wire.h"

using voice_wire::MessageKind;

// Binds a player id to its transport channel and rate budget. It is reference counted, so a thread
// that has looked one up can go on using it after RemovePlayer or a new Attach drops it from the
// table. Each Attach makes a new one, with a fresh budget.
class VoiceRouter::Speaker : public RefCountSafe {
 public:
  Speaker(int32_t player, Ref<NetChannel> channel) : player_(player), channel_(std::move(channel)) {}
  int32_t Player() const { return player_; }
  NetChannel& Channel() const { return *channel_; }
  const Ref<NetChannel>& ChannelRef() const { return channel_; }
  // Compares channel identity, not ids: a message from a player's earlier channel does not match
  // once another channel is attached.
  bool Delivers(const NetMessage& message) const {
    return message.GetChannel() == static_cast<NetMessageChannel*>(channel_.Get());
  }
  VoiceRateBudget& Budget() { return budget_; }

 private:
  ~Speaker() override = default;
  const int32_t player_;
  const Ref<NetChannel> channel_;
  VoiceRateBudget budget_;
};

namespace {

// The context is the router that Attach registered. The result is the same whether OnMessage
// relays the message or refuses it.
uint32_t VoiceRouterHandler(NetMessage& message, uint32_t, void* context) {
  static_cast<VoiceRouter*>(context)->OnMessage(message);
  return net_message_state::kReceived;
}

}  // namespace

VoiceRouter::VoiceRouter(const NetClock& clock, int32_t ownPlayerId, VoiceRelayLimits limits)
    : clock_(clock), ownPlayerId_(ownPlayerId), limits_(limits) {}

VoiceRouter::~VoiceRouter() {
  for (const auto& [player, speaker] : speakers_.Entries()) {
    // The filters hold a raw pointer to this router, so they must not outlive it.
    speaker->Channel().RemoveReceiveFilter(voice_wire::kVoiceFlag, voice_wire::kVoiceFlag);
  }
}

void VoiceRouter::Attach(int32_t player, Ref<NetChannel> channel) {
  if (!channel) return;
  const auto id = static_cast<uint32_t>(player);
  std::lock_guard guard(lock_);
  // Only a different channel loses its filter here; without this the replaced channel would go on
  // calling the router.
  if (const std::optional<Ref<Speaker>> old = speakers_.Find(id); old && (*old)->ChannelRef() != channel) {
    (*old)->Channel().RemoveReceiveFilter(voice_wire::kVoiceFlag, voice_wire::kVoiceFlag);
  }
  // The speaker is stored before the filter goes on, so the first message already finds its
  // sender. Ids -1 and -2 are the table's refused keys, and for them no filter is registered.
  if (!speakers_.Insert(id, Ref<Speaker>(new Speaker(player, channel)))) return;
  channel->AddReceiveFilter(ReceiveFilter{voice_wire::kVoiceFlag, voice_wire::kVoiceFlag, &VoiceRouterHandler, this});
}

Ref<VoiceRouter::Speaker> VoiceRouter::FindSpeaker(uint32_t player) const {
  std::optional<Ref<Speaker>> found = speakers_.Find(player);
  return found ? *found : Ref<Speaker>();
}

std::optional<int32_t> VoiceRouter::PlayerDelivering(const NetMessage& message) const {
  for (const auto& [player, speaker] : speakers_.Entries()) {
    if (speaker->Delivers(message)) return speaker->Player();
  }
  return std::nullopt;
}

namespace {

// Looks for a neighbouring pair where the first is not less than the second: 2, 5, 9 passes, 2, 5,
// 5 fails, and an empty list passes.
bool StrictlyIncreasing(std::span<const int32_t> ids) {
  return std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) == ids.end();
}

}  // namespace

void VoiceRouter::SetChannelMembers(int32_t player, std::span<const int32_t> members) {
  const auto id = static_cast<uint32_t>(player);
  const std::optional<Ref<VoNChannel>> found = channels_.Find(id);
  // The server's lists come in the order of its players, which it keeps:
  // the usual unchanged list is told by one pass, without a copy.
  const bool ordered = StrictlyIncreasing(members);
  if (found && ordered && std::ranges::equal(members, (*found)->SortedMembers())) return;
  wanted_.assign(members.begin(), members.end());
  // Sorting comes first because unique drops only adjacent repeats: 7, 3, 7 becomes 3, 7, 7 and
  // then 3, 7.
  if (!ordered) {
    std::sort(wanted_.begin(), wanted_.end());
    wanted_.erase(std::unique(wanted_.begin(), wanted_.end()), wanted_.end());
  }
  if (found) {
    // A list that came unordered or with repeats may still name the same members, which shows only
    // after sorting.
    if ((*found)->SortedMembers() == wanted_) return;
    std::lock_guard guard(lock_);
    ChangeMembers(player, **found, wanted_);
    return;
  }
  std::lock_guard guard(lock_);
  const Ref<VoNChannel> channel(new VoNChannel(player));
  if (!channels_.Insert(id, channel)) return;
  // The new channel's list is empty, so every wanted member counts as a newcomer and its stored
  // announcement is sent.
  ChangeMembers(player, *channel, wanted_);
}

// Runs with lock_ held. Both lists must be sorted for the two differences: with 3, 5, 8 kept and
// 3, 8, 9 wanted, the first yields 5 to remove and the second 9 to add, while 3 and 8 stay
// untouched in the set.
void VoiceRouter::ChangeMembers(int32_t player, VoNChannel& channel,
                                const std::vector<int32_t>& wanted) {
  std::vector<int32_t>& kept = channel.SortedMembers();
  VoNIdSet& set = channel.Members();
  changed_.clear();
  std::set_difference(kept.begin(), kept.end(), wanted.begin(), wanted.end(),
                      std::back_inserter(changed_));
  for (const int32_t gone : changed_) set.Remove(gone);
  changed_.clear();
  std::set_difference(wanted.begin(), wanted.end(), kept.begin(), kept.end(),
                      std::back_inserter(changed_));
  const Ref<Speaker> listener = FindSpeaker(static_cast<uint32_t>(player));
  for (const int32_t member : changed_) {
    // A newcomer to the list is heard from now on: the listener learns its codec.
    const std::optional<Ref<NetMessage>> stored = announcements_.Find(static_cast<uint32_t>(member));
    // A member with no announcement yet is still added; when it announces, Forward sends that to
    // the members of its own channel.
    if (stored && listener) {
      SendVoiceCopy(listener->Channel(), (*stored)->GetData(), (*stored)->GetDataSize(),
                    voice_wire::kGuaranteedVoiceFlags);
    }
    set.Insert(member);
  }
  // Done last, since both differences need the old list, and copied, since the caller reuses its
  // scratch list.
  kept = wanted;
}

void VoiceRouter::GetChannelMembers(int32_t player, std::vector<int32_t>& members) const {
  const std::optional<Ref<VoNChannel>> channel = channels_.Find(static_cast<uint32_t>(player));
  if (!channel) return;
  // Keys come in the hash table's slot order, not ascending.
  const std::vector<int32_t> keys = (*channel)->Members().Keys();
  members.insert(members.end(), keys.begin(), keys.end());
}

void VoiceRouter::SendLeave(int32_t player) {
  uint8_t leave[voice_wire::kMessageHeaderSize];
  voice_wire::WriteMessageHeader(
      leave, {static_cast<uint32_t>(player), static_cast<uint8_t>(MessageKind::kLeave), 0});
  const std::optional<Ref<VoNChannel>> channel = channels_.Find(static_cast<uint32_t>(player));
  if (!channel) return;
  // Keys returns a copy, so the set's lock is not held while sending.
  for (const int32_t member : (*channel)->Members().Keys()) {
    if (const Ref<Speaker> to = FindSpeaker(static_cast<uint32_t>(member))) {
      SendVoiceCopy(to->Channel(), leave, sizeof leave, voice_wire::kGuaranteedVoiceFlags);
    }
  }
}

void VoiceRouter::RemovePlayer(int32_t player) {
  const auto id = static_cast<uint32_t>(player);
  // Goes first because the recipients are read from the channel that is erased below.
  SendLeave(player);
  if (const Ref<Speaker> speaker = FindSpeaker(id)) {
    speaker->Channel().RemoveReceiveFilter(voice_wire::kVoiceFlag, voice_wire::kVoiceFlag);
  }
  std::lock_guard guard(lock_);
  channels_.Remove(id);
  announcements_.Remove(id);
  speakers_.Remove(id);
  // The player must leave both the set and the sorted list. If it stayed in the sorted list, a
  // later list naming it again would look unchanged and never put it back in the set.
  for (const auto& [owner, channel] : channels_.Entries()) {
    channel->Members().Remove(player);
    std::vector<int32_t>& sorted = channel->SortedMembers();
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), player);
    // lower_bound gives the first id not less than the player, which may be another one: looking
    // for 5 in 3, 8 stops at 8.
    if (at != sorted.end() && *at == player) sorted.erase(at);
  }
}

void VoiceRouter::NoteUnreported() {
  uint64_t none = 0;
  // 0 stands for none: a clock at 0 notes 1.
  counters_.firstUnreported.compare_exchange_strong(none, std::max<uint64_t>(clock_.NowMicroseconds(), 1),
                                                    std::memory_order_relaxed);
}

void VoiceRouter::Refuse() {
  counters_.refused.fetch_add(1, std::memory_order_relaxed);
  NoteUnreported();
}

void VoiceRouter::OnMessage(NetMessage& message) {
  const uint8_t* data = message.GetData();
  const uint32_t size = message.GetDataSize();
  voice_wire::MessageHeader header;
  if ((message.GetFlags() & voice_wire::kVoiceFlag) == 0 || !voice_wire::ReadMessageHeader(data, size, header)) {
    Refuse();
    return;
  }
  const Ref<Speaker> sender = FindSpeaker(header.endpointId);
  if (!sender) {
    // A message that passed the channel's filter just before its player left
    // (or came back) is late, not forged; only a channel that speaks for
    // another player lies.
    const std::optional<int32_t> owner = PlayerDelivering(message);
    if (owner && static_cast<uint32_t>(*owner) != header.endpointId) Refuse();
    return;
  }
  if (!sender->Delivers(message) || static_cast<uint32_t>(sender->Player()) != header.endpointId) {
    Refuse();
    return;
  }
  // Taken from the header's body length, so bytes after the declared body are not passed on.
  const uint32_t length = static_cast<uint32_t>(voice_wire::kMessageHeaderSize) + header.bodyLength;
  switch (static_cast<MessageKind>(header.kind)) {
    case MessageKind::kCodecAnnounce: {
      if (header.bodyLength == 0 || header.bodyLength > voice_wire::kMaxAnnouncementBody) {
        Refuse();
        return;
      }
      const Ref<NetMessage> stored = GlobalNetMessagePool().newMessage(length, nullptr);
      if (!stored) return;
      stored->setData(data, length);
      // Replaces the speaker's earlier announcement, so ChangeMembers hands newcomers the latest
      // one.
      announcements_.Insert(header.endpointId, stored);
      Forward(*sender, data, length);
      return;
    }
    case MessageKind::kLeave: {
      // Forward needs the channel, so it is removed only afterwards. The speaker stays attached,
      // and SetChannelMembers makes a new channel when next called for this player.
      Forward(*sender, data, length);
      std::lock_guard guard(lock_);
      channels_.Remove(header.endpointId);
      return;
    }
    case MessageKind::kVoiceData:
      // Charges the whole received size. With the default limit of 64 messages per second, the
      // 65th in one second is dropped and counted as over the limit, not as refused.
      if (!sender->Budget().Spend(clock_.NowMicroseconds(), size, limits_)) {
        counters_.overLimit.fetch_add(1, std::memory_order_relaxed);
        NoteUnreported();
        return;
      }
      Relay(*sender, data, length, header.bodyLength);
      return;
  }
  // Every case above returns, so only unknown kinds get here.
  Refuse();
}

void VoiceRouter::Forward(const Speaker& sender, const uint8_t* data, uint32_t size) {
  const std::optional<Ref<VoNChannel>> channel = channels_.Find(static_cast<uint32_t>(sender.Player()));
  if (!channel) return;
  for (const int32_t member : (*channel)->Members().Keys()) {
    if (const Ref<Speaker> to = FindSpeaker(static_cast<uint32_t>(member))) {
      SendVoiceCopy(to->Channel(), data, size, voice_wire::kGuaranteedVoiceFlags);
    }
  }
}

// The body is a packet header, the packet body, a table of recipients and a final byte with the
// number of table entries. Each copy carries the packet without the table.
void VoiceRouter::Relay(Speaker& sender, const uint8_t* data, uint32_t size, uint32_t bodyLength) {
  using namespace voice_wire;
  const uint32_t count = data[size - 1];
  constexpr uint32_t kPacketOverhead = kPacketHeaderSize + 1;
  // Also keeps the subtraction below from wrapping. A table that fills all the room passes here,
  // leaves a packet body of 0 and is refused by the next check.
  if (bodyLength < kPacketOverhead || count == 0 || kRecipientSize * count + kPacketOverhead > bodyLength) {
    Refuse();
    return;
  }
  const uint32_t packetBody = bodyLength - static_cast<uint32_t>(kRecipientSize) * count - kPacketOverhead;
  const uint8_t* packet = data + kMessageHeaderSize;
  PacketHeader header;
  ReadPacketHeader(packet, kPacketHeaderSize, header);
  if (packetBody == 0 || header.sampleCount == 0 || header.speakerId != static_cast<uint32_t>(sender.Player()) ||
      header.bodyLength != packetBody) {
    Refuse();
    return;
  }
  const std::optional<Ref<VoNChannel>> channel = channels_.Find(static_cast<uint32_t>(sender.Player()));
  if (!channel) return;
  const VoNIdSet& members = (*channel)->Members();
  const uint8_t* table = packet + kPacketHeaderSize + packetBody;
  const uint32_t copySize = static_cast<uint32_t>(kMessageHeaderSize + kPacketHeaderSize) + packetBody + 1;
  for (uint32_t i = 0; i < count; ++i) {
    const Recipient recipient = ReadRecipient(table + kRecipientSize * i);
    // Each recipient hears a packet once, however often the table names it.
    bool named = false;
    // For repeated ids the first entry decides the flags. With entries 4, 4, 9 and only 4 a
    // member, one copy goes out.
    for (uint32_t earlier = 0; earlier < i && !named; ++earlier) {
      named = voice_wire::ReadLe32(table + kRecipientSize * earlier) == recipient.playerId;
    }
    if (named || !members.Contains(static_cast<int32_t>(recipient.playerId))) continue;
    const Ref<Speaker> to = FindSpeaker(recipient.playerId);
    if (!to) continue;
    const Ref<NetMessage> copy = NewVoiceMessage(to->Channel(), copySize, kVoiceFlag);
    if (!copy) continue;
    uint8_t* out = copy->GetData();
    // The copy's endpoint is the server's own id; the speaker's id stays in the packet header
    // copied below.
    WriteMessageHeader(out, {static_cast<uint32_t>(ownPlayerId_), static_cast<uint8_t>(MessageKind::kVoiceData),
                             static_cast<uint16_t>(copySize - kMessageHeaderSize)});
    std::memcpy(out + kMessageHeaderSize, packet, kPacketHeaderSize + packetBody);
    out[kMessageHeaderSize + 4] = recipient.flags;
    // The last byte is the recipient count, 0 because the copy has no table.
    out[copySize - 1] = 0;
    if (copy->Send(false)) counters_.relayedCopies.fetch_add(1, std::memory_order_relaxed);
  }
}

// Three separate relaxed loads, so the values may be from slightly different moments.
VoiceRelayCounts VoiceRouter::Counts() const {
  return VoiceRelayCounts{counters_.relayedCopies.load(std::memory_order_relaxed),
                          counters_.refused.load(std::memory_order_relaxed),
                          counters_.overLimit.load(std::memory_order_relaxed)};
}

// With the default limits, a first refusal at 5 s is reported from 6 s on; if that report is made
// at 6 s, one at 10 s waits until 66 s.
std::string VoiceRouter::TakeReport() {
  const uint64_t now = clock_.NowMicroseconds();
  const uint64_t first = counters_.firstUnreported.load(std::memory_order_relaxed);
  if (first == 0 || now - first < limits_.reportGatherMicroseconds) return {};
  std::lock_guard guard(counters_.reportLock);
  if (counters_.lastReport != 0 && now - counters_.lastReport < limits_.reportPeriodMicroseconds) return {};
  // Refusals from here on wait for the next report.
  counters_.firstUnreported.store(0, std::memory_order_relaxed);
  // Read after the mark is cleared: in the other order, a refusal arriving in between would miss
  // this report and leave no mark for the next.
  const VoiceRelayCounts counts = Counts();
  const uint64_t refused = counts.refused - counters_.reportedRefused;
  const uint64_t overLimit = counts.overLimit - counters_.reportedOverLimit;
  // Happens when the mark came from a refusal the previous report had already counted.
  if (refused == 0 && overLimit == 0) return {};
  counters_.lastReport = now;
  counters_.reportedRefused = counts.refused;
  counters_.reportedOverLimit = counts.overLimit;
  // The text takes 69 characters and two 64-bit numbers at most 40, so the line is never cut.
  char line[160];
  std::snprintf(line, sizeof line, "Voice relay: voice refused: %llu messages, over the rate limit: %llu messages",
                static_cast<unsigned long long>(refused), static_cast<unsigned long long>(overLimit));
  return line;
}
