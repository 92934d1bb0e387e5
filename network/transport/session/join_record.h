#pragma once
// The parts of split messages from one sender, waiting for their last
// part: one list for normal and one for urgent messages, so that a split
// urgent message can arrive while a normal one is half joined.
//
// A list may not grow beyond the joined-size limit (the list and the rest
// of its message are then dropped) and is dropped when no part came for
// kStaleAfter; a last part that finds its list empty is dropped, never
// delivered alone. Every drop is named by a reason for the drop counters.
//
// Not synchronized: the session holds its join lock around it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_message.h"

namespace join_drop {
inline constexpr const char* kNoSender = "split part from an unknown sender";
inline constexpr const char* kNoEarlierParts = "last split part without earlier parts";
inline constexpr const char* kTooLarge = "joined message too large";
inline constexpr const char* kStale = "split parts too old";
inline constexpr const char* kNoMessage = "no message for a joined message";
}  // namespace join_drop

struct JoinLimits {
  static constexpr size_t kDefaultMaxJoinedSize = size_t{1} << 20;
  static constexpr uint64_t kStaleAfter = 30000000;  // microseconds without a part

  size_t maxJoinedSize = kDefaultMaxJoinedSize;
};

// What one part came to.
struct JoinOutcome {
  Ref<NetMessage> joined;  // the whole message, when this was its last part
  // Drop reasons, in order (a stale list and then the part itself can both
  // be dropped); empty when nothing was dropped.
  std::vector<const char*> drops;
};

class JoinRecord {
 public:
  // `part` carries the split flag; its receive time is the clock.
  JoinOutcome Add(NetMessage& part, const JoinLimits& limits);
  size_t PendingParts() const { return normal_.parts.size() + urgent_.parts.size(); }

 private:
  struct PartList {
    std::vector<Ref<NetMessage>> parts;
    size_t bytes = 0;
    uint64_t lastPartTime = 0;
    // After an overflow, the rest of that message up to its last part.
    bool discarding = false;
    void Reset();
  };

  PartList normal_;
  PartList urgent_;
};

// One message of the parts' bodies in order, with the last part's header
// without the split flags. The 32-bit size is the message's; the header's
// 16-bit length saturates. Null when the pool gives no message.
Ref<NetMessage> JoinParts(const std::vector<Ref<NetMessage>>& parts, size_t totalBytes);
