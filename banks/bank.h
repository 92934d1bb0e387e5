#pragma once
// One open data bank: a ".pbo" file that packs many game files under a
// common path prefix. The bank knows its file, its header properties, its
// prefix and a table of its entries (loaded on demand and droppable), and
// hands out any entry as a file buffer that streams read from.

#include <cstdint>

#include "banks/bank_file_info.h"
#include "banks/bank_log.h"
#include "banks/streams/file_buffer.h"
#include "core/containers/auto_array.h"
#include "core/containers/map_string_to_class.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "platform/file.h"

class BankHashReport;
class HashCalculator;
class QIStreamDataSource;
class QFBank;
struct BankHashSet;

// Whatever the addon check of a bank needs beside the bank.
class BankContextBase : public RefCount {};

// Decides whether an opening bank is accepted; true accepts it.
using BankAddonCheck = bool (*)(QFBank& bank, BankContextBase* context);

struct BankProperty {
  RString key;
  RString value;
};

// True for a prefix (with its trailing backslash) that names a folder below
// the data root: not empty, no leading separator, no drive letter, no empty
// component ("\\") and no "..".
bool IsSafeBankPrefix(const char* prefix);

class QFBank : public RefCount {
 public:
  using FileVisit = void (*)(const BankFileInfo& info, QFBank& bank, void* context);
  using FileTable = MapStringToClass<BankFileInfo>;

  QFBank() = default;
  ~QFBank() override;
  QFBank(const QFBank&) = delete;
  QFBank& operator=(const QFBank&) = delete;

  // Opens "<path>.pbo" (at most 1,023 characters) and reads its header
  // extension; the check (when given) decides whether the bank is accepted.
  bool OpenBankFile(const char* path, BankAddonCheck check, Ref<BankContextBase> context);
  bool Open();
  bool OpenDataFile();
  // Loads the entry table unless it is loaded; every operation below that
  // needs entries calls it.
  bool LoadHeaders();

  // The record of the name (lower-cased, not otherwise changed), or the
  // table's null record (FileTable::IsNull) when absent. Does not load.
  const BankFileInfo& FindFileInfo(const char* name) const;
  bool FileExists(const char* name);
  // The entry's bytes from start, at most size of them (kRestOfFile: to the
  // end); null when absent or unreadable.
  Ref<IFileBuffer> Read(const char* name, uint64_t start = 0, uint64_t size = kRestOfFile);
  // Stored bytes of the bank file; a short read is fatal and gives false.
  bool ReadRaw(uint64_t offset, void* destination, uint64_t count, const char* name) const;
  // Loads the table and calls visit for every record.
  void ForEachFile(FileVisit visit, void* context);
  // The lowest data offset and the highest offset plus size over the table;
  // true when the end is not 0.
  bool GetDataRange(uint32_t& start, uint32_t& end) const;
  // The bytes after the order byte that follows the data, up to the size the
  // bank was opened with, read from the file itself; false when there are
  // none, the table is not loaded or the file is shorter now (the array is
  // then left alone).
  bool ReadStoredHash(AutoArray<uint8_t>& hash) const;
  // The bank's file opened anew. The hash and signature checks read it
  // rather than the file server's cached pieces, so that a bank changed on
  // disk never passes them with the bytes it had before.
  platform::ReadOnlyFile OpenFileItself() const;

  // The hashes that data signatures cover (bank_hashes.cpp). Kind 1 is the
  // stored hash; kind 2 joins a content hash (version 0 or 1: the stored
  // hash; version 2: HashContent), the name hash and the prefix. False for
  // any other kind or version, or when a part cannot be made.
  bool GetSignatureHash(AutoArray<uint8_t>& hash, int kind, int version);
  // SHA-1 over the lower-cased names of the non-empty entries in byte order.
  bool HashFileNames(AutoArray<uint8_t>& hash);
  // SHA-1 over the data of the content entries in file order; the digest of
  // "nothing" when there are none.
  bool HashContent(AutoArray<uint8_t>& hash);
  // Feeds the stored bytes of the range, read from the file itself, to the
  // calculator; false on a short read.
  bool HashRange(HashCalculator& calculator, uint64_t offset, uint64_t size);
  // Reads or makes the hashes of the set, reporting each failure; with full,
  // also hashes the whole bank against its stored hash.
  bool TestHashes(bool full, BankHashReport& report, BankHashSet& hashes);

  // The value of the first property with that key (ASCII case ignored), or
  // an empty text.
  const RString& GetProperty(const char* key) const;
  const AutoArray<BankProperty>& GetProperties() const { return properties_; }

  // Replaces the prefix; with used-file logging on, opens a log for it.
  void SetPrefix(const RString& prefix);
  // Marks the entries that loose files below "<prefix><subfolder>" replace.
  void PatchFromDisk(const RString& prefix, const RString& subfolder);

  bool CanUnload() const;
  // Drops the table and the data file when nobody else reads from it.
  void Unload();
  // Lets the data file's read handle outlive the file server's stop.
  void KeepCached();
  bool HasFailed() const { return failed_ && !headersLoaded_; }
  bool HeadersLoaded() const { return headersLoaded_; }

  const RString& GetOpenName() const { return openName_; }
  const RString& GetPrefix() const { return prefix_; }
  bool SignatureCheckMark() const { return signatureCheckMark_; }
  void SetSignatureCheckMark(bool marked) { signatureCheckMark_ = marked; }
  // The bank declared an addon's patches (its configuration was merged).
  bool IsPatchBank() const { return patchBank_; }
  void SetPatchBank(bool patchBank) { patchBank_ = patchBank; }
  // Some entries are replaced by loose files on disk.
  bool IsPatched() const { return patched_; }
  // File position after the header extension's properties; 0 without one.
  uint64_t GetHeaderExtensionEnd() const { return headerExtensionEnd_; }
  const Ref<IFileBuffer>& GetDataFile() const { return dataFile_; }
  const FileTable& GetFileTable() const { return table_; }

 private:
  // Counts the records from the stream's position to the first empty name,
  // then returns to that position; -1 for a damaged record.
  int CountRecords(QIStreamDataSource& in) const;
  // Reads records into the table up to the first empty name; false for a
  // damaged record. The running offset continues across calls.
  bool ReadRecords(QIStreamDataSource& in, uint64_t& running, int& added, BankFileInfo& terminator);
  // Reports a damaged bank and leaves it failed.
  bool RefuseDamaged(const char* why);
  void PatchFolder(const RString& prefix, const RString& subfolder);
  Ref<IFileBuffer> ReadPacked(const BankFileInfo& info, uint64_t start, uint64_t size) const;

  Ref<IBankLog> log_;
  RString openName_;
  BankAddonCheck check_ = nullptr;
  Ref<BankContextBase> context_;
  bool signatureCheckMark_ = false;
  bool patchBank_ = false;
  bool patched_ = false;
  RString prefix_;
  FileTable table_;
  AutoArray<BankProperty> properties_;
  Ref<IFileBuffer> dataFile_;
  bool headersLoaded_ = false;
  bool failed_ = true;
  uint64_t headerExtensionEnd_ = 0;
};

// A lasting reference to a file wherever it lives, in a bank or on disk.
class QFBankPointer : public RefCount {
 public:
  virtual Ref<IFileBuffer> OpenBuffer() const = 0;
  virtual RString GetName() const = 0;
  virtual Ref<QFBankPointer> SubRange(uint64_t offset, uint64_t size) const = 0;
};

class QFBankPointerToAny : public QFBankPointer {
 public:
  QFBankPointerToAny(RString path, uint64_t start, uint64_t size)
      : path_(std::move(path)), start_(start), size_(size) {}

  // The range found through the bank registry: bank first, else disk.
  Ref<IFileBuffer> OpenBuffer() const override;
  RString GetName() const override { return path_; }
  // The same path from start + min(size, offset), at most the rest.
  Ref<QFBankPointer> SubRange(uint64_t offset, uint64_t size) const override;

  uint64_t GetStart() const { return start_; }
  uint64_t GetSize() const { return size_; }

 private:
  RString path_;
  uint64_t start_;
  uint64_t size_;
};

// Attaches the stream to the whole entry of the bank (a failed stream when
// the bank lacks it).
void OpenInBank(QIStreamDataSource& stream, QFBank& bank, const char* name);
// Attaches the stream to the pointer's range.
void OpenInBank(QIStreamDataSource& stream, const QFBankPointer& pointer);
