#pragma once
// The hashes of a data bank that signatures cover: the stored hash, the hash
// of the entry names and the hash of the content entries (everything but
// textures, models, sounds and the other big binary kinds), and the test of
// those hashes that the signature report runs per bank.

#include <cstdint>
#include <vector>

#include "core/containers/auto_array.h"

class QFBank;
struct BankFileInfo;

// The digest kinds a signature is made over.
inline constexpr int kBankHashStored = 1;
inline constexpr int kBankHashSigned = 2;

// Content reads take this many bytes of the file at a time, so that the
// small entries that follow each other share one read.
inline constexpr uint32_t kBankHashPieceSize = 131072;

// The name of the padding entry that bank tools insert.
inline constexpr const char kBankDummyPaddingName[] = "___dummypadding___";

struct BankEntryRange {
  uint32_t offset;
  uint32_t size;
};

// True when the name's extension (after its last '.', ASCII case ignored) is
// one of the kinds the content hash leaves out.
bool IsBankHashExcludedName(const char* name);

// The bank-file filter of a walk over a bank's files: appends the data range
// of a content entry (not empty, extension not excluded) to the
// std::vector<BankEntryRange> behind context.
void CollectContentEntry(const BankFileInfo& info, QFBank& bank, void* context);

// Replaces the list with the ranges of the bank's content entries sorted by
// offset; true when one of them is the padding entry.
bool CollectBankEntriesByOffset(QFBank& bank, std::vector<BankEntryRange>& ranges);

// The three digests of a bank that its signatures are tested against.
struct BankHashSet {
  AutoArray<uint8_t> stored;
  // Kind 2, version 0: stored hash, name hash, prefix.
  AutoArray<uint8_t> signedV0;
  // Kind 2, version 2: content hash, name hash, prefix.
  AutoArray<uint8_t> signedV2;
};

// Where QFBank::TestHashes reports: failure lines, and a keep-alive tick
// between the steps of a long hash.
class BankHashReport {
 public:
  virtual ~BankHashReport() = default;
  virtual void Failure(const char* text) = 0;
  virtual void KeepAlive() = 0;
};

// Formats one failure line and hands it to the report.
void ReportHashFailure(BankHashReport& report, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
