#pragma once
// The banks whose bytes the World checks again against their stored hash
// while the game runs, one bank at a time, a step per frame. A bank that no
// longer matches is reported to the network (kind 0) or stops the server
// after its normal shutdown (kind 1).

#include <cstdint>
#include <memory>
#include <vector>

#include "banks/bank_hash_job.h"

class WorldNetwork;

class BankCheckQueue {
 public:
  // The index that queues every bank that carries a signature.
  static constexpr int32_t kAllSigned = -1;
  static constexpr int32_t kReport = 0;
  static constexpr int32_t kFatal = 1;

  struct Entry {
    int32_t bank;
    int32_t kind;
  };

  // With kAllSigned, and only while nothing is queued or checked, every
  // signed open bank is queued with the kind, in a shuffled order. With a
  // bank index, the bank moves to the second place (the first when nothing
  // is queued) unless it is already the head; an index outside the open
  // banks is refused. The queue never holds a bank twice, so it holds at
  // most the open banks.
  void Queue(int32_t bankIndex, int32_t kind);
  // The frame's step: starts the check of the head, or advances the one
  // running and acts on its outcome.
  void Step(WorldNetwork& network);
  void Clear();

  const std::vector<Entry>& Entries() const { return entries_; }
  bool Checking() const { return job_ != nullptr; }

 private:
  void DropHead();
  void OnMismatch(const Entry& entry, WorldNetwork& network);

  std::vector<Entry> entries_;
  std::unique_ptr<BankHashJob> job_;
};
