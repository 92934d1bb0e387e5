#pragma once
// What each player listens to besides the global channel: the radio
// frequencies of its radios and the public-address broadcasters it
// receives, one list of 32-bit values per player (frequencies as the bits
// of their floats). Both the server and every client keep a pair of these
// tables, fed by the players' subscription messages.

#include <cstdint>
#include <span>
#include <vector>

class VoiceSubscriptionTable {
 public:
  // A longer list is refused whole: it would let one player make every
  // later join and every transmitter chat do unbounded work.
  static constexpr size_t kMaxValues = 64;

  struct Entry {
    int32_t player = 0;
    std::vector<uint32_t> values;
  };

  // The player's list becomes a copy of `values` (a new entry at the end
  // when it had none). False, with nothing changed, for a list over the cap.
  bool Replace(int32_t player, std::span<const uint32_t> values);
  void Remove(int32_t player);
  void Clear() { entries_.clear(); }
  // The player's list; null when it has none.
  const std::vector<uint32_t>* Find(int32_t player) const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

struct VoiceSubscriptions {
  VoiceSubscriptionTable radios;
  VoiceSubscriptionTable receivers;

  void RemovePlayer(int32_t player) {
    radios.Remove(player);
    receivers.Remove(player);
  }
};

// Radio frequencies match when they differ by less than 0.1, in single
// precision as the clients compute it.
bool RadioFrequenciesMatch(float a, float b);
float FrequencyOf(uint32_t bits);
uint32_t BitsOf(float frequency);
