/*
 * Collects the parts of split messages by urgency and joins them when the last one comes. Add
 * checks in a fixed order: staleness, a message being discarded, a lone last part, then size.
 * JoinParts copies the bodies into one pool message.
 */
#include "network/transport/session/join_record.h"

#include <cstring>

#include "network/transport/datagram.h"
#include "network/transport/net_message_pool.h"

void JoinRecord::PartList::Reset() {
  parts.clear();
  bytes = 0;
}

JoinOutcome JoinRecord::Add(NetMessage& part, const JoinLimits& limits) {
  JoinOutcome outcome;
  const uint16_t flags = part.GetFlags();
  const bool last = (flags & net_flags::kLastPart) != 0;
  PartList& list = (flags & net_flags::kUrgent) != 0 ? urgent_ : normal_;
  const uint64_t now = part.GetTime();

  // Comparing first keeps a clock that stepped back from wrapping the unsigned difference into a
  // huge age.
  if (!list.parts.empty() && now > list.lastPartTime &&
      now - list.lastPartTime > JoinLimits::kStaleAfter) {
    list.Reset();
    outcome.drops.push_back(join_drop::kStale);
  }
  if (list.discarding) {
    if (last) list.discarding = false;
    outcome.drops.push_back(join_drop::kTooLarge);
    return outcome;
  }
  if (last && list.parts.empty()) {
    outcome.drops.push_back(join_drop::kNoEarlierParts);
    return outcome;
  }
  const size_t size = part.GetDataSize();
  if (list.bytes + size > limits.maxJoinedSize) {
    list.Reset();
    // If the overflowing part is itself the last, nothing of its message is left to discard.
    list.discarding = !last;
    outcome.drops.push_back(join_drop::kTooLarge);
    return outcome;
  }
  list.parts.emplace_back(&part);
  list.bytes += size;
  list.lastPartTime = now;
  if (!last) return outcome;

  outcome.joined = JoinParts(list.parts, list.bytes);
  if (!outcome.joined) outcome.drops.push_back(join_drop::kNoMessage);
  list.Reset();
  return outcome;
}

Ref<NetMessage> JoinParts(const std::vector<Ref<NetMessage>>& parts, size_t totalBytes) {
  // The total and a datagram header must fit in 32 bits together.
  if (parts.empty() || totalBytes > UINT32_MAX - kDatagramHeaderSize) return {};
  Ref<NetMessage> joined = GlobalNetMessagePool().newMessage(static_cast<uint32_t>(totalBytes),
                                                             parts.front()->GetChannel());
  if (!joined) return {};
  joined->CopyFrom(*parts.back());
  uint8_t* to = joined->GetData();
  for (const Ref<NetMessage>& part : parts) {
    const uint32_t size = part->GetDataSize();
    // An empty part may have no data pointer, which memcpy must not be given.
    if (size != 0) std::memcpy(to, part->GetData(), size);
    to += size;
  }
  joined->SetDataSize(static_cast<uint32_t>(totalBytes));
  return joined;
}
