#pragma once
// The character saves the store has not acknowledged yet, held in memory
// while it refuses them: the newest record of each character replaces its
// older ones (each record is the character's whole state), so what is held
// stays at one record per character however long the store is down. The
// types for the back end are a whole list each time: the newest replaces
// the older too. Owned by the save thread.

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "persistence/character_batch.h"

class PendingCharacterSaves {
 public:
  // Takes the records of a closed batch of the queue, oldest first.
  void Add(CharacterBatch batch);
  bool Empty() const { return records_.empty(); }
  // The characters whose last save is held.
  size_t Characters() const { return characters_; }
  // The bytes the held records add to the back end's stream.
  size_t StreamBytes() const { return streamBytes_; }
  // Batches of the queue taken in since the held saves were last empty;
  // they count as acknowledged only once everything held is written.
  size_t QueueBatches() const { return queueBatches_; }

  // The oldest held records as one batch of at most the given stream bytes
  // (one record at least, however large).
  CharacterBatch Front(size_t maxStreamBytes) const;
  // The batches Front would make of everything held.
  size_t BatchCount(size_t maxStreamBytes) const;
  // Drops the oldest count records: the front batch the store took. Answers
  // the queue batches to acknowledge once nothing is held any more, else 0.
  size_t DropFront(size_t count);

 private:
  struct Held {
    std::string key;
    CharacterRecord record;
  };
  static std::string KeyOf(const CharacterRecord& record);

  std::list<Held> records_;
  std::unordered_map<std::string, std::list<Held>::iterator> byKey_;
  size_t characters_ = 0;
  size_t streamBytes_ = 0;
  size_t queueBatches_ = 0;
};
