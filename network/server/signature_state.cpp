/*
 * Remembers the bank signatures one client reports and holds every later answer against them.
 * While a collection runs, data answers with a negative index append entries; the end index closes
 * it, checks the totals, and is then compared like an ordinary answer. Later data and file answers
 * pick an entry by index, file name or prefix, and fill its blank fields on first sight, so an
 * entry grows stricter over time. Entry order matters, because indexes wrap over the list. Pending
 * checks are kept apart: comparisons don't consume them, so the caller has to take them itself.
 */
#include "network/server/signature_state.h"

#include <strings.h>

#include <algorithm>

#include "network/server/format_line.h"

namespace {

bool SameText(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// Only the entries are reset. The expected count, deadline, bank counters and pending checks carry
// over, so a count announced before the collection still binds it.
void PlayerSignatureState::StartCollection() {
  entries_.clear();
  collecting_ = true;
}

// Returns false so that callers can fail in one statement. Some failures pass an empty reason, so
// the return value decides, not the text.
bool PlayerSignatureState::Fail(std::string reason) {
  reason_ = std::move(reason);
  return false;
}

// Out-of-range levels are clamped: -1 uses slot 0 and 5 uses slot 2. The reference stays valid
// while other prefixes are added, since map nodes don't move.
int32_t& PlayerSignatureState::BankCounter(const std::string& prefix, int32_t level) {
  auto [it, added] = bankCounters_.try_emplace(prefix);
  if (added) std::fill(std::begin(it->second), std::end(it->second), 0);
  return it->second[std::clamp(level, 0, 2)];
}

bool PlayerSignatureState::CompareEntry(CollectedSignature& entry,
                                        const SignatureAnswerFacts& answer) {
  if (answer.version == 1) {
    if (entry.dataHash != answer.dataHash) return Fail({});
    return true;
  }
  if (answer.version != 2) return Fail("UnknownVer");
  if (answer.level < 0 || answer.level > 2) return Fail("UnknownLevel");
  // Levels 0 and 1 share one slot, so a level 1 answer must match a hash stored at level 0.
  SignatureBytes& stored = answer.level == 2 ? entry.level2Hash : entry.level0Hash;
  // The first hash seen at a level becomes the reference for later answers.
  if (stored.empty()) {
    stored = answer.levelHash;
    return true;
  }
  if (stored != answer.levelHash) return Fail(answer.level == 2 ? "DiffLev2Hash" : "DiffLev0Hash");
  return true;
}

bool PlayerSignatureState::AddCollected(const SignatureAnswerFacts& answer, uint32_t now) {
  const bool levelOk = answer.level >= 0 && answer.level <= 2;
  if (answer.version != 1 && !(answer.version == 2 && levelOk)) return Fail({});
  for (const CollectedSignature& entry : entries_) {
    if (entry.fileName == answer.fileName) return Fail("Duplo-SameFile");
    // The hash is compared only with the slot of the answer's own level. An entry collected at the
    // other level has that slot empty, and the emptiness test keeps it from counting as a
    // duplicate.
    const bool sameSignature =
        answer.version == 1 ? entry.dataHash == answer.dataHash
        : answer.level == 2 ? !entry.level2Hash.empty() && entry.level2Hash == answer.levelHash
                            : !entry.level0Hash.empty() && entry.level0Hash == answer.levelHash;
    if (sameSignature) return Fail("Duplo-SameSig");
  }
  if (entries_.size() >= kMaxCollectedSignatures) {
    // A client that keeps answering would grow the list without end.
    collecting_ = false;
    return Fail("MaxSigCount");
  }
  CollectedSignature entry;
  entry.fileName = answer.fileName;
  if (answer.version == 1) {
    entry.dataHash = answer.dataHash;
  } else if (answer.level == 2) {
    entry.level2Hash = answer.levelHash;
    for (PendingDataCheck& pending : pendingData_) {
      if (pending.index != kCollectionEndIndex) continue;
      // Each level 2 entry gives the end check 600 ms more, but no more than a full lifetime from
      // now: with now at 10000, an expiry of 50000 becomes 50600, and 99800 stops at 100000.
      pending.expiry = std::min(pending.expiry + 600, now + kPendingCheckLifetimeMs);
    }
  } else {
    entry.level0Hash = answer.levelHash;
  }
  entries_.push_back(std::move(entry));
  return true;
}

bool PlayerSignatureState::CompareCollected(const SignatureAnswerFacts& answer) {
  // Must come before the modulo below, which would divide by zero on an empty list.
  if (entries_.empty()) return Fail({});
  if (answer.index < 0) {
    for (CollectedSignature& entry : entries_) {
      if (entry.fileName == answer.fileName) return CompareEntry(entry, answer);
    }
    return Fail(FormatLine("SigNotFound(%d)", answer.index));
  }
  // With 45 entries, index 100 selects entry 10, and the end index 20670 selects entry 15.
  CollectedSignature& entry = entries_[static_cast<size_t>(answer.index) % entries_.size()];
  if (entry.fileName != answer.fileName) return Fail("Ix&File");
  return CompareEntry(entry, answer);
}

bool PlayerSignatureState::CompareDataAnswer(const SignatureAnswerFacts& answer, uint32_t now) {
  reason_.clear();
  if (collecting_) {
    if (answer.index < 0) return AddCollected(answer, now);
    if (answer.index != kCollectionEndIndex) return Fail("50BE-Expected");
    collecting_ = false;
    if (entries_.size() < kMinCollectedSignatures) return Fail("MinSigCount");
    // Collecting has to be off by now, or the count would not be compared with the entries. A true
    // result means failure, and it leaves the reason empty.
    if (CheckSignatureCount(static_cast<int32_t>(entries_.size()))) return false;
  }
  return CompareCollected(answer);
}

bool PlayerSignatureState::CompareFileAnswer(const SignatureAnswerFacts& answer) {
  reason_.clear();
  if (collecting_) return Fail("Collecting");
  CollectedSignature* entry = nullptr;
  // Without an index, the bank is found by a prefix that an earlier indexed answer stored.
  if (answer.index < 0) {
    if (answer.levelHash.empty()) return Fail("NoIxSet");
    for (CollectedSignature& candidate : entries_) {
      if (SameText(candidate.bankPrefix, answer.prefix)) {
        entry = &candidate;
        break;
      }
    }
    if (entry == nullptr) return Fail("NoIxSet");
  } else {
    if (entries_.empty()) return Fail("NoStoredSig");
    entry = &entries_[static_cast<size_t>(answer.index) % entries_.size()];
    // The first indexed answer ties the prefix to this entry, and the tie remains even if a later
    // step of the same answer fails.
    if (entry->bankPrefix.empty()) {
      entry->bankPrefix = answer.prefix;
    } else if (!SameText(entry->bankPrefix, answer.prefix)) {
      return Fail(
          FormatLine("DiffPrefix(%s,%s)", entry->bankPrefix.c_str(), answer.prefix.c_str()));
    }
    if (!answer.dataHash.empty()) {
      if (entry->dataHash.empty()) {
        entry->dataHash = answer.dataHash;
      } else if (entry->dataHash != answer.dataHash) {
        return Fail("DiffDCH");
      }
    }
  }
  if (answer.levelHash.empty()) return true;
  return CompareEntry(*entry, answer);
}

// The first count from either source, announced or collected, becomes the expected one and clears
// the deadline; later counts must equal it. During a collection the list is still growing, so its
// size is not compared yet.
bool PlayerSignatureState::CheckSignatureCount(int32_t count) {
  if (expectedCount_ == -1) {
    expectedCount_ = count;
    collectionDeadline_ = 0;
  } else if (count != expectedCount_) {
    return true;
  }
  return !collecting_ && !entries_.empty() && static_cast<size_t>(count) != entries_.size();
}

// Both kinds of check share the limit, so 40 data and 24 file checks leave no room. Equal indexes
// are not merged; taking one removes the oldest.
bool PlayerSignatureState::AddPendingData(int32_t index, uint32_t expiry) {
  if (pendingData_.size() + pendingFiles_.size() >= kMaxPendingSignatureChecks) return false;
  pendingData_.push_back({index, expiry});
  return true;
}

bool PlayerSignatureState::AddPendingFile(const std::string& fileName, const std::string& prefix,
                                          uint32_t expiry) {
  if (pendingData_.size() + pendingFiles_.size() >= kMaxPendingSignatureChecks) return false;
  pendingFiles_.push_back({fileName, prefix, expiry});
  return true;
}

bool PlayerSignatureState::HasPendingData(int32_t index) const {
  return std::any_of(pendingData_.begin(), pendingData_.end(),
                     [index](const PendingDataCheck& check) { return check.index == index; });
}

bool PlayerSignatureState::TakePendingData(int32_t index) {
  const auto it =
      std::find_if(pendingData_.begin(), pendingData_.end(),
                   [index](const PendingDataCheck& check) { return check.index == index; });
  if (it == pendingData_.end()) return false;
  pendingData_.erase(it);
  return true;
}

bool PlayerSignatureState::HasPendingFile(const std::string& fileName) const {
  return std::any_of(
      pendingFiles_.begin(), pendingFiles_.end(),
      [&](const PendingFileCheck& check) { return SameText(check.fileName, fileName); });
}

// When nothing matches, the output argument is left untouched.
bool PlayerSignatureState::TakePendingFile(const std::string& fileName, PendingFileCheck& taken) {
  const auto it = std::find_if(
      pendingFiles_.begin(), pendingFiles_.end(),
      [&](const PendingFileCheck& check) { return SameText(check.fileName, fileName); });
  if (it == pendingFiles_.end()) return false;
  taken = std::move(*it);
  pendingFiles_.erase(it);
  return true;
}

void PlayerSignatureState::DelayExpiries(uint32_t byMs) {
  for (PendingDataCheck& check : pendingData_) check.expiry += byMs;
  for (PendingFileCheck& check : pendingFiles_) check.expiry += byMs;
}
