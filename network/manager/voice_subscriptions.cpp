/*
 * Keeps one list of 32-bit values per player in a vector searched from the front, and converts
 * radio frequencies to and from the bit patterns stored there.
 */
#include "network/manager/voice_subscriptions.h"

#include <algorithm>
#include <bit>
#include <cmath>

bool VoiceSubscriptionTable::Replace(int32_t player, std::span<const uint32_t> values) {
  if (values.size() > kMaxValues) return false;
  for (Entry& entry : entries_) {
    if (entry.player != player) continue;
    entry.values.assign(values.begin(), values.end());
    return true;
  }
  entries_.push_back({player, std::vector<uint32_t>(values.begin(), values.end())});
  return true;
}

void VoiceSubscriptionTable::Remove(int32_t player) {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [player](const Entry& entry) { return entry.player == player; });
  if (found != entries_.end()) entries_.erase(found);
}

// The pointer leads into the table, so it must not be kept across Replace, Remove or Clear.
const std::vector<uint32_t>* VoiceSubscriptionTable::Find(int32_t player) const {
  for (const Entry& entry : entries_) {
    if (entry.player == player) return &entry.values;
  }
  return nullptr;
}

bool RadioFrequenciesMatch(float a, float b) {
  const float difference = std::fabs(a - b);
  // A NaN on either side makes this comparison false, so it matches nothing.
  return difference < 0.1f;
}

float FrequencyOf(uint32_t bits) {
  return std::bit_cast<float>(bits);
}

uint32_t BitsOf(float frequency) {
  return std::bit_cast<uint32_t>(frequency);
}
