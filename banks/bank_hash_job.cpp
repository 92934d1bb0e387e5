#include "banks/bank_hash_job.h"

#include <algorithm>
#include <cstring>

#include "banks/bank_registry.h"
#include "banks/file_range_hasher.h"
#include "banks/fileserver/file_functions.h"
#include "core/profiler/profiler.h"

BankHashJob::BankHashJob(int bankIndex, Mode mode) : bankIndex_(bankIndex), mode_(mode) {
  QFBank* const bank = GetBank(bankIndex);
  if (bank == nullptr) {
    notChecked_ = true;
    done_ = true;
    return;
  }
  prefix_ = bank->GetPrefix();
  if (!bank->LoadHeaders()) {
    readFailed_ = true;
    done_ = true;
    return;
  }

  uint32_t start = 0;
  uint32_t end = 0;
  if (!bank->GetDataRange(start, end)) return;
  const Ref<IFileBuffer>& data = bank->GetDataFile();
  fileSize_ = data ? data->GetSize() : 0;
  // Without bytes after the order byte there is no stored hash to compare
  // with, and nothing to hash.
  if (fileSize_ <= static_cast<uint64_t>(end) + 1) return;
  file_ = bank->OpenFileItself();
  uint8_t order = 0;
  if (file_.ReadAt(&order, end, 1) != 1) {
    readFailed_ = true;
    return;
  }
  if (order == 0) {
    ranges_.Add(Range{0, end});
  } else {
    ranges_.Add(Range{start, end});
    ranges_.Add(Range{0, start});
  }
}

static_assert(BankHashJob::kReadSize <= FileRangeHasher::kMaxPieceSize);

BankHashJob::~BankHashJob() = default;

QFBank* BankHashJob::CurrentBank() const {
  QFBank* const bank = GetBank(bankIndex_);
  if (bank == nullptr || !(bank->GetPrefix() == prefix_)) return nullptr;
  return bank;
}

bool BankHashJob::Advance() {
  if (done_) return true;
  QFBank* const bank = CurrentBank();
  if (bank == nullptr) {
    notChecked_ = true;
    done_ = true;
    // What was handed out is of no use any more.
    hasher_.reset();
    return true;
  }
  ProfilerScope scope("bnkHJ", "BankHashJob::Advance");
  done_ = Step(*bank);
  if (done_ && !FinishHashing()) readFailed_ = true;
  return done_;
}

bool BankHashJob::FinishHashing() {
  if (!hasher_) return true;
  const bool complete = hasher_->Drain();
  hasher_.reset();
  return complete;
}

bool BankHashJob::Step(QFBank& bank) {
  if (currentRange_ < 0 || position_ >= ranges_[currentRange_].end) {
    if (++currentRange_ >= ranges_.Size()) return true;
    position_ = ranges_[currentRange_].start & ~(kBlockSize - 1);
    askedEnd_ = 0;
  }
  if (mode_ == Mode::kLoadedBlocksOnly) {
    // The bank may have let go of its file since the last step.
    if (!bank.GetDataFile() && !bank.OpenDataFile()) {
      readFailed_ = true;
      return true;
    }
    if (runSource_ != bank.GetDataFile()) {
      runSource_ = bank.GetDataFile();
      runRequest_.Free();
    }
  }

  const Range range = ranges_[currentRange_];
  if (mode_ == Mode::kLoadedBlocksOnly) return HashLoadedBlocks(bank, range);
  if (!HashBlocks(range, uint64_t{position_} + kBlockSize)) {
    // A file shorter than its table says: the digest cannot match.
    readFailed_ = true;
    return true;
  }
  return false;
}

bool BankHashJob::HashLoadedBlocks(QFBank& bank, const Range& range) {
  if (!hasher_) hasher_ = std::make_unique<FileRangeHasher>(file_, hash_);
  // What was ready in an earlier step may have left the cache since.
  uint64_t readyEnd = 0;
  while (position_ < range.end) {
    // A file shorter than its table says: the digest cannot match.
    if (hasher_->Failed()) return true;
    if (position_ >= readyEnd) {
      AskAhead(bank, range);
      const uint64_t runEnd = RunEnd(position_, range);
      if (!RunIsReady(runEnd)) return false;
      readyEnd = runEnd;
    }
    // Woken once a lead's worth is hashed, not once a piece.
    if (hasher_->Pending() >= 2 * uint64_t{kHashLead}) hasher_->WaitUntilPendingAtMost(kHashLead);
    // Blocks known to be ready are read together: fewer, larger reads.
    const uint64_t readEnd = std::min<uint64_t>(readyEnd, uint64_t{position_} + kReadSize);
    const uint64_t at = std::min<uint64_t>(position_, fileSize_);
    const uint64_t wanted = std::min<uint64_t>(readEnd, fileSize_) - std::min(at, readEnd);
    if (wanted == 0) {
      readFailed_ = true;
      return true;
    }
    const uint64_t from = range.start > at ? range.start - at : 0;
    const uint64_t to = std::min<uint64_t>(wanted, range.end - at);
    hasher_->Add(at, wanted, from, std::max(from, to));
    position_ = static_cast<uint32_t>(at + wanted);
  }
  return false;
}

uint64_t BankHashJob::RunEnd(uint64_t position, const Range& range) {
  const uint64_t lastBlockEnd = (uint64_t{range.end} + kBlockSize - 1) / kBlockSize * kBlockSize;
  return std::min(lastBlockEnd, (position / kAskSize + 1) * kAskSize);
}

bool BankHashJob::RunIsReady(uint64_t runEnd) {
  const uint64_t size = runEnd - position_;
  // Finding the run loaded is one look at each of its pages under one lock;
  // asking for it again would make a request over them all.
  _fileServerHandle* const handle = runSource_->GetFileHandle();
  if (handle != nullptr && GFileServerFunctions->IsLoaded(handle, position_, size)) {
    runRequest_.Free();
    return true;
  }
  return runSource_->PreloadBuffer(runRequest_, nullptr, nullptr, kPreloadPriority, position_,
                                   size);
}

void BankHashJob::AskAhead(QFBank& bank, const Range& range) {
  const Ref<IFileBuffer>& file = bank.GetDataFile();
  const uint64_t lookAheadEnd = uint64_t{position_} + kLookAhead;
  const uint64_t limit = std::min<uint64_t>(range.end, lookAheadEnd);
  uint64_t next = std::max(askedEnd_, RunEnd(position_, range));
  while (next < limit) {
    const uint64_t end = RunEnd(next, range);
    // A run reaching past the look-ahead waits until the position moves on;
    // the range's last run is asked whole.
    if (end > lookAheadEnd && range.end > lookAheadEnd) break;
    // A request of its own, so that the one kept for the run at the
    // position stays.
    FileReqRef request;
    file->PreloadBuffer(request, nullptr, nullptr, kPreloadPriority, next, end - next);
    next = end;
  }
  askedEnd_ = std::max(askedEnd_, next);
}

bool BankHashJob::HashBlocks(const Range& range, uint64_t readEnd) {
  const uint64_t at = std::min<uint64_t>(position_, fileSize_);
  const uint64_t wanted = std::min<uint64_t>(readEnd, fileSize_) - std::min(at, readEnd);
  if (wanted == 0) return false;
  if (block_.size() < wanted) block_.resize(wanted);
  if (file_.ReadAt(block_.data(), at, wanted) != wanted) return false;
  const uint64_t from = range.start > at ? range.start - at : 0;
  const uint64_t to = std::min<uint64_t>(wanted, range.end - at);
  if (to > from) hash_.Update(block_.data() + from, static_cast<size_t>(to - from));
  position_ = static_cast<uint32_t>(at + wanted);
  return true;
}

BankHashOutcome BankHashJob::Outcome() {
  if (outcome_ != BankHashOutcome::kPending) return outcome_;
  if (!done_) return BankHashOutcome::kPending;
  if (notChecked_) return outcome_ = BankHashOutcome::kNotChecked;
  QFBank* const bank = CurrentBank();
  if (bank == nullptr) return outcome_ = BankHashOutcome::kNotChecked;
  AutoArray<uint8_t> digest;
  AutoArray<uint8_t> stored;
  const bool match = !readFailed_ && hash_.GetResult(digest) && bank->LoadHeaders() &&
                     bank->ReadStoredHash(stored) && stored.Size() == kSha1DigestSize &&
                     std::memcmp(stored.Data(), digest.Data(), kSha1DigestSize) == 0;
  return outcome_ = match ? BankHashOutcome::kMatch : BankHashOutcome::kMismatch;
}

bool BankHashJob::Verify() {
  return Outcome() == BankHashOutcome::kMatch;
}
