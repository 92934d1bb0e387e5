/*
 * Scores a waiting message by fading its weighted priority with age and then with distance, and
 * uses that score to cap, filter and rank. AppendDelayedMessage bounds a player's list,
 * RankDelayedMessages compacts that list and shares what passes with the candidates, and
 * KeepBestDelayedCandidates then cuts the candidates to the room there is. Scores are worked out
 * afresh from the given centre and time, so a score taken in one call does not hold for a later
 * one.
 */
#include "network/server/delayed_messages.h"

#include <algorithm>

namespace {

// Within this squared distance a message keeps its whole priority.
constexpr float kNearDistanceSquared = 400.0f;

bool IsKnown(const Vector3& position) {
  return position.x != kNoPositionComponent;
}

}  // namespace

DelayedMessageScore ScoreDelayedMessage(const DelayedMessageInfo& message, const Vector3& centre,
                                        int64_t nowMs) {
  // Creation stamps are 32-bit game time; the age is read across a wrap.
  const auto ageMs =
      static_cast<int32_t>(static_cast<uint32_t>(nowMs) - static_cast<uint32_t>(message.created));
  // Weight 2 and decay 0.1 at an age of 5 s give a priority of (1 - 0.5) * 2 = 1; at 10 s it
  // reaches zero and then turns negative.
  const float age = static_cast<float>(ageMs) / 1000.0f;
  DelayedMessageScore result;
  result.priority = (1.0f - age * message.decay) * message.weight;
  float factor = 1.0f;
  if (IsKnown(centre) && IsKnown(message.position)) {
    const float distanceSquared = (message.position - centre).SquaredSize();
    // The factor is 1 at the limit, so the score does not jump there; at 40 m it is 400 / 1600 =
    // 0.25. With either position unknown the factor stays 1.
    if (distanceSquared > kNearDistanceSquared) factor = kNearDistanceSquared / distanceSquared;
  }
  result.score = result.priority * factor;
  return result;
}

bool PassesDelayedThresholds(const DelayedMessageScore& score,
                             const DelayedMessageThresholds& thresholds) {
  return score.score >= thresholds.minErrorToSend &&
         score.priority >= thresholds.minErrorToSendNear;
}

size_t AppendDelayedMessage(std::vector<Ref<DelayedMessageInfo>>& list,
                            Ref<DelayedMessageInfo> message, const Vector3& centre, int64_t nowMs) {
  if (message.IsNull()) return 0;
  if (list.size() < kMaxDelayedMessagesPerPlayer) {
    list.push_back(std::move(message));
    return 0;
  }
  // An index one past the end stands for the new message. The comparison below is strict, so on a
  // tie the new message is the one dropped, and among equal waiting ones the earliest goes.
  size_t lowest = list.size();
  float lowestScore = ScoreDelayedMessage(*message, centre, nowMs).score;
  for (size_t i = 0; i < list.size(); ++i) {
    const float score = ScoreDelayedMessage(*list[i], centre, nowMs).score;
    if (score < lowestScore) {
      lowestScore = score;
      lowest = i;
    }
  }
  if (lowest == list.size()) return 1;
  // Erasing and appending, rather than overwriting the slot, keeps the list in arrival order,
  // which later settles ties.
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(lowest));
  list.push_back(std::move(message));
  return 1;
}

void RankDelayedMessages(std::vector<Ref<DelayedMessageInfo>>& list, const Vector3& centre,
                         int64_t nowMs, const DelayedMessageThresholds& thresholds,
                         std::vector<DelayedCandidate>& candidates) {
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const DelayedMessageScore score = ScoreDelayedMessage(*list[i], centre, nowMs);
    if (!PassesDelayedThresholds(score, thresholds)) continue;
    candidates.push_back({list[i], score});
    // The candidate took its own reference above, so this entry can be moved down; the test avoids
    // moving an entry onto itself.
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
}

void KeepBestDelayedCandidates(std::vector<DelayedCandidate>& candidates, size_t room) {
  if (candidates.size() <= room) return;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const DelayedCandidate& a, const DelayedCandidate& b) {
                     return a.score.score > b.score.score;
                   });
  candidates.resize(room);
}
