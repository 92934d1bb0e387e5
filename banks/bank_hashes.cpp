/*
 * Computes the SHA-1 digests that a bank's signatures cover and tests a bank by them. A walk over
 * the file table collects entry names or data ranges through a void pointer; names are sorted by
 * text, ranges by offset, and both are fed to a HashCalculator. GetSignatureHash joins a first
 * digest, the name digest and the prefix, and TestHashes runs its checks in order up to the first
 * failure. Sort order, case folding and the excluded extensions all shape the digests, so changing
 * one can change the result for existing banks.
 */
#include "banks/bank_hashes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_hash_job.h"
#include "banks/bank_registry.h"
#include "banks/hash_calculator.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"

namespace {

// Textures, models, materials, sounds, animations, worlds and the other kinds
// whose files are large and checked by other means.
constexpr const char* kExcludedExtensions[] = {"p3d", "paa", "tga",  "qwmat", "lip", "ogg", "wss",
                                               "png", "jpg", "rtm",  "pac",   "fxy", "wrp", "nm",
                                               "xob", "anm", "edds", "emat",  "ptc"};

constexpr char kNothing[] = "nothing";

// The bank file in pieces of kBankHashPieceSize for the hash checks; a range
// within the piece last read takes no read of its own.
class BankFilePieces {
 public:
  explicit BankFilePieces(const QFBank& bank) : file_(bank.OpenFileItself()) {}

  // Feeds the bytes of the range; false when the file ends before the
  // range does or cannot be read.
  bool Hash(HashCalculator& calculator, uint64_t offset, uint64_t size) {
    while (size > 0) {
      // Also true before the first read, when length_ is 0. A piece starts at the wanted offset,
      // not on a multiple of its size: with full reads, 200,000 bytes from 1,000 take reads at
      // 1,000 and 132,072, and a following range at 201,000 starts inside that second piece.
      if (offset < start_ || offset - start_ >= length_) {
        if (piece_.empty()) piece_.resize(kBankHashPieceSize);
        start_ = offset;
        length_ = file_.ReadAt(piece_.data(), offset, piece_.size());
        if (length_ == 0) return false;
      }
      const uint64_t taken = std::min(size, length_ - (offset - start_));
      calculator.Update(piece_.data() + (offset - start_), static_cast<size_t>(taken));
      offset += taken;
      size -= taken;
    }
    return calculator.IsActive();
  }

 private:
  platform::ReadOnlyFile file_;
  std::vector<uint8_t> piece_;
  uint64_t start_ = 0;
  uint64_t length_ = 0;
};

bool IsContentEntry(const BankFileInfo& info) {
  return info.dataSize != 0 && !IsBankHashExcludedName(info.name.CStr());
}

// A digest of any other length counts as a failure, so callers can join results without checking
// sizes.
bool Finish(HashCalculator& calculator, AutoArray<uint8_t>& hash) {
  return calculator.GetResult(hash) && hash.Size() == kSha1DigestSize;
}

// Takes names of excluded kinds too: a texture's bytes stay out of the content digest, but its
// name is still covered.
void AddEntryName(const BankFileInfo& info, QFBank&, void* context) {
  if (info.dataSize == 0) return;
  std::string name = info.name.CStr();
  for (char& c : name) c = FoldAsciiCase(c);
  static_cast<std::vector<std::string>*>(context)->push_back(std::move(name));
}

}  // namespace

// Only the text after the last dot counts: "x.PAA" is excluded, "readme" is not, and "a.b\readme"
// yields "b\readme", which matches nothing.
bool IsBankHashExcludedName(const char* name) {
  const char* const dot = std::strrchr(name != nullptr ? name : "", '.');
  if (dot == nullptr) return false;
  for (const char* extension : kExcludedExtensions) {
    if (StrICmp(dot + 1, extension) == 0) return true;
  }
  return false;
}

void CollectContentEntry(const BankFileInfo& info, QFBank&, void* context) {
  if (!IsContentEntry(info)) return;
  static_cast<std::vector<BankEntryRange>*>(context)->push_back(
      BankEntryRange{info.dataOffset, info.dataSize});
}

// False also stands for headers that did not load; a caller that must tell the two apart asks
// HeadersLoaded afterwards, as HashContent does.
bool CollectBankEntriesByOffset(QFBank& bank, std::vector<BankEntryRange>& ranges) {
  ranges.clear();
  if (!bank.LoadHeaders()) return false;
  ranges.reserve(static_cast<size_t>(bank.GetFileTable().NItems()));
  struct Walk {
    std::vector<BankEntryRange>& ranges;
    bool padded = false;
  } walk{ranges};
  bank.ForEachFile(
      [](const BankFileInfo& info, QFBank& owner, void* context) {
        Walk& state = *static_cast<Walk*>(context);
        const size_t before = state.ranges.size();
        CollectContentEntry(info, owner, &state.ranges);
        // The list grows only when the entry was accepted, so an empty padding entry does not set
        // the flag.
        if (state.ranges.size() != before &&
            std::strcmp(info.name.CStr(), kBankDummyPaddingName) == 0) {
          state.padded = true;
        }
      },
      &walk);
  // Stable, so that entries with equal offsets keep the walk's order and reach the digest in a
  // repeatable order.
  std::stable_sort(
      ranges.begin(), ranges.end(),
      [](const BankEntryRange& a, const BankEntryRange& b) { return a.offset < b.offset; });
  return walk.padded;
}

bool QFBank::HashRange(HashCalculator& calculator, uint64_t offset, uint64_t size) {
  // A plain read: a bank that shrank under the check fails its hash instead
  // of ending the process.
  return BankFilePieces(*this).Hash(calculator, offset, size);
}

bool QFBank::HashFileNames(AutoArray<uint8_t>& hash) {
  if (!LoadHeaders()) return false;
  std::vector<std::string> names;
  ForEachFile(AddEntryName, &names);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  });
  HashCalculator calculator;
  // The names run together with no terminator or separator; adding one would change the digest.
  for (const std::string& name : names) calculator.Update(name.data(), name.size());
  return Finish(calculator, hash);
}

bool QFBank::HashContent(AutoArray<uint8_t>& hash) {
  std::vector<BankEntryRange> ranges;
  CollectBankEntriesByOffset(*this, ranges);
  if (!HeadersLoaded()) return false;
  HashCalculator calculator;
  // A bank without content entries still gets a digest, made over these seven characters without
  // the terminating zero.
  if (ranges.empty()) {
    calculator.Update(kNothing, std::strlen(kNothing));
    return Finish(calculator, hash);
  }
  BankFilePieces pieces(*this);
  for (const BankEntryRange& range : ranges) {
    if (!pieces.Hash(calculator, range.offset, range.size)) return false;
  }
  return Finish(calculator, hash);
}

// Versions 0 and 1 take the same path and give the same digest; version 2 puts the content digest
// in place of the stored hash. With a four-character prefix the last digest is made over 20 + 20 +
// 4 = 44 bytes.
bool QFBank::GetSignatureHash(AutoArray<uint8_t>& hash, int kind, int version) {
  if (!LoadHeaders()) return false;
  if (kind == kBankHashStored) {
    return ReadStoredHash(hash) && hash.Size() == kSha1DigestSize;
  }
  if (kind != kBankHashSigned || version < 0 || version > 2) return false;

  AutoArray<uint8_t> first;
  const bool haveFirst =
      version == 2 ? HashContent(first) : ReadStoredHash(first) && first.Size() == kSha1DigestSize;
  AutoArray<uint8_t> names;
  if (!haveFirst || !HashFileNames(names)) return false;
  HashCalculator calculator;
  calculator.Update(first.Data(), static_cast<size_t>(first.Size()));
  calculator.Update(names.Data(), static_cast<size_t>(names.Size()));
  calculator.Update(prefix_.CStr(), std::strlen(prefix_.CStr()));
  return Finish(calculator, hash);
}

// After a failure the set may be partly filled, so its digests are complete only when this returns
// true.
bool QFBank::TestHashes(bool full, BankHashReport& report, BankHashSet& hashes) {
  const char* const path = openName_.CStr();
  if (!LoadHeaders() || !ReadStoredHash(hashes.stored) || hashes.stored.Size() != kSha1DigestSize) {
    ReportHashFailure(report, "Hash of %s not loaded. Error 0x10. Test FAILED!", path);
    return false;
  }
  if (full) {
    // The job finds its bank by list index, so a bank that is not listed cannot take the full
    // test.
    const int index = FindBankIndex(this);
    if (index < 0) {
      ReportHashFailure(report, "Hash of %s not computed. Error 0x31. Test FAILED!", path);
      return false;
    }
    BankHashJob job(index, BankHashJob::Mode::kOneBlockPerStep);
    while (!job.Advance()) report.KeepAlive();
    report.KeepAlive();
    if (!job.Verify()) {
      ReportHashFailure(report, "Hash of %s invalid. Error 0x32. Test FAILED!", path);
      return false;
    }
  }
  if (!GetSignatureHash(hashes.signedV0, kBankHashSigned, 0)) {
    ReportHashFailure(report, "Hash of %s not loaded. Error 0x20. Test FAILED!", path);
    return false;
  }
  if (!GetSignatureHash(hashes.signedV2, kBankHashSigned, 2)) {
    ReportHashFailure(report, "Hash of %s not loaded. Error 0x22. Test FAILED!", path);
    return false;
  }
  return true;
}

void ReportHashFailure(BankHashReport& report, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  report.Failure(text);
}
