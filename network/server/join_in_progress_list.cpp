/*
 * Keeps one current message per replaceable state for players who join late.
 * AddInitAndRemoveOverridden asks Overrides which stored entries the new message makes stale,
 * erases them, lets MakeRoom evict one entry if the list is still at its limit, and appends the
 * message last. Entries therefore stand in order of arrival, with the oldest at the front, and
 * MakeRoom relies on that order to find its victim.
 */
#include "network/server/join_in_progress_list.h"

#include <algorithm>
#include <optional>

#include "core/diagnostics.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/formats/system/player_action_messages.h"

namespace {

// The cast checks the concrete record, so a message whose type number and class disagree yields no
// channel instead of a wrong one.
std::optional<int32_t> RadioChannelOf(int32_t type, const NetworkMessage& message) {
  switch (type) {
    case NetworkMessageCreateRadioChannel::kType:
      if (const auto* record = dynamic_cast<const NetworkCreateRadioChannelRecord*>(&message))
        return record->channel;
      break;
    case NetworkMessageRadioChannelLabel::kType:
      if (const auto* record = dynamic_cast<const NetworkRadioChannelLabelRecord*>(&message))
        return record->channel;
      break;
    case NetworkMessageRadioChannelCallSign::kType:
      if (const auto* record = dynamic_cast<const NetworkRadioChannelCallSignRecord*>(&message))
        return record->channel;
      break;
    case NetworkMessageRadioChannelUnits::kType:
      if (const auto* record = dynamic_cast<const NetworkRadioChannelUnitsRecord*>(&message))
        return record->channel;
      break;
    default:
      break;
  }
  return std::nullopt;
}

bool SameAnimation(const NetworkMessage& a, const NetworkMessage& b) {
  const auto* first = dynamic_cast<const NetworkAskForAnimationPhaseRecord*>(&a);
  const auto* second = dynamic_cast<const NetworkAskForAnimationPhaseRecord*>(&b);
  return first != nullptr && second != nullptr && first->vehicle == second->vehicle &&
         first->animation == second->animation;
}

bool Overrides(int32_t type, const NetworkMessage& message, const JoinInProgressList::Entry& old) {
  // The types must match before anything else: a new label for channel 3 replaces the old label of
  // channel 3 but leaves that channel's units message alone.
  if (old.type != type || !old.message) return false;
  switch (type) {
    case NetworkMessageAskForAnimationPhase::kType:
      return SameAnimation(message, *old.message);
    case NetworkMessageCreateRadioChannel::kType:
    case NetworkMessageRadioChannelLabel::kType:
    case NetworkMessageRadioChannelCallSign::kType:
    case NetworkMessageRadioChannelUnits::kType: {
      const std::optional<int32_t> channel = RadioChannelOf(type, message);
      // Two empty optionals compare equal, so without the first test two messages with no readable
      // channel would replace each other.
      return channel && channel == RadioChannelOf(type, *old.message);
    }
    case NetworkMessageApplyWeather::kType:
    case NetworkMessageWeatherUpdateNow::kType:
    case NetworkMessageWeatherStorm::kType:
      // Each weather message carries the whole state of its kind: only the
      // latest matters to a joining player.
      return true;
    default:
      // Types without a rule pile up: the same message added twice is stored twice.
      return false;
  }
}

}  // namespace

void JoinInProgressList::AddInitAndRemoveOverridden(int32_t type, NetworkMessage& message) {
  // Erasing comes before the size check, so in a full list a message that replaces an older one
  // takes the freed place and evicts nothing.
  std::erase_if(entries_, [&](const Entry& entry) { return Overrides(type, message, entry); });
  if (entries_.size() >= kMaxEntries) MakeRoom();
  entries_.push_back({type, NetworkMessageRef(&message)});
}

void JoinInProgressList::MakeRoom() {
  auto oldest = std::find_if(entries_.begin(), entries_.end(), [](const Entry& entry) {
    return entry.type == NetworkMessageAskForAnimationPhase::kType;
  });
  // With no animation phase stored, the front entry goes, whatever its type. This needs a list
  // that is not empty, which the caller's size check ensures.
  if (oldest == entries_.end()) oldest = entries_.begin();
  entries_.erase(oldest);
  // One line on the first eviction and then every 1,024th, so that a flood
  // of animation phases cannot flood the report log.
  if (evicted_++ % 1024 == 0) {
    // The condition has already raised the counter, so the lines report 1, 1025, 2049 and so on.
    LstF("Join-in-progress list full (%zu entries): the oldest animation phases go (%llu so far)",
         kMaxEntries, static_cast<unsigned long long>(evicted_));
  }
}
