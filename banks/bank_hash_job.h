#pragma once
// Recomputes a listed bank's SHA-1 in 64 KiB blocks, spread over calls, and
// compares it with the hash the bank stores after its order byte. The blocks
// are read from the bank's file itself, never from the file server's cached
// pieces, so that a bank changed on disk cannot pass with its old bytes.

#include <cstdint>
#include <memory>
#include <vector>

#include "banks/fileserver/file_request.h"
#include "banks/hash_calculator.h"
#include "banks/streams/file_buffer.h"
#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "platform/file.h"

class FileRangeHasher;
class QFBank;

enum class BankHashOutcome {
  // Advance has not returned true yet.
  kPending,
  // The bytes hash to the stored hash.
  kMatch,
  // The bytes do not hash to the stored hash, the bank stores none, or its
  // file could not be read.
  kMismatch,
  // The bank was not in the list or left it (or changed its prefix) before
  // the job ended: nothing was checked.
  kNotChecked,
};

class BankHashJob {
 public:
  enum class Mode : int32_t {
    // One block per step.
    kOneBlockPerStep = 0,
    // Every block that is already loaded; the first missing one is asked for
    // and the step ends, so a step never waits for a read. The step hands
    // the blocks to threads of the job's own, which read them from the file
    // and hash them while the owner goes on and the file server loads the
    // next ones. A step waits for the hashing only while more
    // than twice kHashLead is left to hash (until kHashLead is), and the
    // last step until all is hashed: a few milliseconds of hashing at most.
    kLoadedBlocksOnly = 1,
  };

  static constexpr uint32_t kBlockSize = 65536;
  static constexpr int32_t kPreloadPriority = 20000;
  // Loaded-blocks-only mode asks for the blocks this far ahead of the
  // position: background requests wait a while before they are read, and
  // asked together they wait that while once, not once per block.
  static constexpr uint32_t kLookAhead = 32u << 20;
  // Loaded-blocks-only mode asks for the blocks, and whether they are
  // loaded, in runs this long on multiples of it: one request and one answer
  // per run, not per block.
  static constexpr uint32_t kAskSize = 1u << 20;
  // Loaded-blocks-only mode reads the blocks it found ready from the file
  // this much at a time: fewer reads than one per block, into a buffer that
  // the digest still finds in the core's cache.
  static constexpr uint32_t kReadSize = 4 * kBlockSize;
  // Loaded-blocks-only mode hands out blocks while less than twice this
  // much of what it handed out is still to be hashed, and then waits until
  // this much is left.
  static constexpr uint32_t kHashLead = 4 * kAskSize;

  // Sets the job up for the bank at that index of the bank list.
  BankHashJob(int bankIndex, Mode mode);
  // Stops the hashing of what an unfinished job handed out.
  ~BankHashJob();
  BankHashJob(const BankHashJob&) = delete;
  BankHashJob& operator=(const BankHashJob&) = delete;

  // Does one step; true when the job has nothing more to do.
  bool Advance();
  // Once Advance has returned true: true only when the bank's bytes match its
  // stored hash (a bank that left the list is not verified; see Outcome).
  bool Verify();
  BankHashOutcome Outcome();

 private:
  struct Range {
    uint32_t start;
    uint32_t end;
  };

  // The listed bank with the kept prefix, or null.
  QFBank* CurrentBank() const;
  bool Step(QFBank& bank);
  // The loaded-blocks-only step over the current range.
  bool HashLoadedBlocks(QFBank& bank, const Range& range);
  // Waits until every block handed out is hashed; false when the file gave
  // fewer bytes than asked for.
  bool FinishHashing();
  // Reads the blocks from the position up to readEnd (cut at the file's
  // end) with one read and hashes what of them lies in the range; false
  // when the file gave fewer bytes or none.
  bool HashBlocks(const Range& range, uint64_t readEnd);
  // The end of the run of blocks that holds the position, the range's last
  // block at most.
  static uint64_t RunEnd(uint64_t position, const Range& range);
  // Whether the run from the position to runEnd is loaded; asks for it
  // when not.
  bool RunIsReady(uint64_t runEnd);
  // Asks for the runs of the range after the one at the position, within
  // kLookAhead after the position, that were not asked for yet.
  void AskAhead(QFBank& bank, const Range& range);

  RString prefix_;
  HashCalculator hash_;
  int bankIndex_;
  AutoArray<Range> ranges_;
  int currentRange_ = -1;
  uint32_t position_ = 0;
  // The end of what AskAhead asked for in the current range.
  uint64_t askedEnd_ = 0;
  Mode mode_;
  bool notChecked_ = false;
  bool done_ = false;
  bool readFailed_ = false;
  BankHashOutcome outcome_ = BankHashOutcome::kPending;
  // Loaded-blocks-only mode: the bank's data file it asks whether a run is
  // loaded, and the request of the last run it asked for there.
  Ref<IFileBuffer> runSource_;
  FileReqRef runRequest_;
  platform::ReadOnlyFile file_;
  // The file's size when the bank was opened: its table describes that file.
  uint64_t fileSize_ = 0;
  std::vector<uint8_t> block_;
  // Loaded-blocks-only mode: reads file_ and feeds hash_, made at its first
  // step and dropped when the job ends.
  std::unique_ptr<FileRangeHasher> hasher_;
};
