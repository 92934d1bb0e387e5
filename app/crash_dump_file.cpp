/*
 * Names, writes and ages the dump files that lie beside the crash report. One name pattern ties
 * the parts together: BuildDumpName appends a zero-padded time to the report's base name, so name
 * order is age order, and DeleteOldDumps matches base name and extension and removes the smallest
 * names first. DeleteOldDumps has to run before the new dump is created, because it leaves room
 * for one. The search keeps its names in a fixed array, since a signal handler must not use the
 * heap.
 */
#include "app/crash_dump_file.h"

#include <cstring>

#include "app/crash_report.h"
#include "app/startup_support.h"
#include "core/name_hash_crc.h"
#include "platform/signal_safe_files.h"
#include "platform/thread_context.h"

namespace {

constexpr size_t kPageSize = 4096;
constexpr int32_t kFormatValue = 103;
constexpr char kMagic[] = "STK7";

char FoldCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(const char* text, const char* prefix, size_t prefixLength) {
  for (size_t i = 0; i < prefixLength; ++i) {
    if (text[i] == '\0' || FoldCase(text[i]) != FoldCase(prefix[i])) return false;
  }
  return true;
}

// The dumps of one kind next to a report, and the oldest of them.
class OldDumpSearch {
 public:
  static constexpr size_t kBatch = 32;
  static constexpr size_t kNameLimit = 256;

  OldDumpSearch(const char* prefix, size_t prefixLength, const char* extension)
      : prefix_(prefix),
        prefixLength_(prefixLength),
        extension_(extension),
        extensionLength_(std::strlen(extension)) {}

  static bool Visit(const char* name, bool isFolder, void* user) {
    static_cast<OldDumpSearch*>(user)->Consider(name, isFolder);
    return false;
  }

  size_t Count() const { return count_; }
  size_t Kept() const { return kept_; }
  const char* Oldest(size_t index) const { return oldest_[index]; }

 private:
  void Consider(const char* name, bool isFolder) {
    const size_t length = std::strlen(name);
    // The length test comes first: it keeps the extension's start inside the name and stops prefix
    // and extension from overlapping. Names of 256 bytes or more would not fit a slot with their
    // terminator and are not counted either.
    if (isFolder || length < prefixLength_ + extensionLength_ || length >= kNameLimit) return;
    if (!StartsWithNoCase(name, prefix_, prefixLength_) ||
        !StartsWithNoCase(name + length - extensionLength_, extension_, extensionLength_)) {
      return;
    }
    // Matches beyond the 32 kept are counted too, since the surplus is worked out from the full
    // number.
    ++count_;
    // Keep the kBatch smallest names in order.
    size_t at = kept_;
    while (at > 0 && CompareNamesNoCase(name, oldest_[at - 1]) < 0) --at;
    if (at == kBatch) return;
    // When the batch is full the largest kept name falls out; otherwise the list grows by one.
    const size_t last = kept_ < kBatch ? kept_ : kBatch - 1;
    for (size_t i = last; i > at; --i) std::memcpy(oldest_[i], oldest_[i - 1], kNameLimit);
    std::memcpy(oldest_[at], name, length + 1);
    if (kept_ < kBatch) ++kept_;
  }

  const char* prefix_;
  size_t prefixLength_;
  const char* extension_;
  size_t extensionLength_;
  size_t count_ = 0;
  size_t kept_ = 0;
  char oldest_[kBatch][kNameLimit];
};

}  // namespace

void BuildDumpName(const char* reportPath, const platform::CivilTime& time, const char* extension,
                   platform::SignalSafeText& name) {
  name.Clear();
  name.Append(std::string_view(reportPath, GetFileExtension(reportPath)));
  // For "server.rpt" on 5 March 2024 at 07:08:09 the name starts "server_2024-03-05_07-08-09"; the
  // padding is what makes names sort by time.
  name.Append('_').Decimal(time.year).Append('-').Decimal(time.month, 2, '0');
  name.Append('-').Decimal(time.day, 2, '0').Append('_').Decimal(time.hour, 2, '0');
  name.Append('-').Decimal(time.minute, 2, '0').Append('-').Decimal(time.second, 2, '0');
  name.AppendText(extension);
}

int CompareNamesNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Compared as unsigned, bytes from 0x80 up sort after ASCII whatever the signedness of char.
    const auto left = static_cast<unsigned char>(FoldCase(*a));
    const auto right = static_cast<unsigned char>(FoldCase(*b));
    if (left != right || left == 0) return left - right;
  }
}

void DeleteOldDumps(const char* reportPath, const char* extension, const CrashReportSink& sink) {
  const size_t extensionAt = GetFileExtension(reportPath);
  size_t nameAt = extensionAt;
  while (nameAt > 0 && reportPath[nameAt - 1] != '/') --nameAt;
  platform::SignalSafeText folder;
  if (nameAt == 0) {
    folder.Append('.');
  } else {
    // "logs/server.rpt" gives "logs"; for "/server.rpt" the slash itself is kept, as an empty text
    // would not name the root.
    folder.Append(std::string_view(reportPath, nameAt > 1 ? nameAt - 1 : 1));
  }
  const char* prefix = reportPath + nameAt;
  const size_t prefixLength = extensionAt - nameAt;

  // Each pass deletes up to a batch of the oldest; more passes are needed
  // only when very many dumps have piled up.
  for (int pass = 0; pass < 64; ++pass) {
    OldDumpSearch search(prefix, prefixLength, extension);
    if (!platform::ForEachFolderEntrySignalSafe(folder.CString(), &OldDumpSearch::Visit, &search)) {
      return;
    }
    if (search.Count() < kKeptDumps) return;
    // With 12 dumps found the surplus is 3, leaving 9 beside the new one. With 50 it is 41: this
    // pass removes 32, the next finds 18 and removes 9.
    const size_t surplus = search.Count() - (kKeptDumps - 1);
    const size_t now = surplus < search.Kept() ? surplus : search.Kept();
    for (size_t i = 0; i < now; ++i) {
      platform::SignalSafeText path;
      path.Append(folder.View()).Append('/').AppendText(search.Oldest(i));
      const int error = platform::RemoveFileSignalSafe(path.CString());
      platform::SignalSafeText line;
      if (error == 0) {
        line.Append("Old crashdump deleted: ").Append(path.View()).Append('\n');
      } else {
        line.Append("Cannot delete old crashdump ").Append(path.View());
        line.Append(", error ").Decimal(error).Append("\r\n");
      }
      sink.Print(line);
      // A file that cannot be removed would come up again in the next pass, so the work ends here.
      if (error != 0) return;
    }
    if (now == surplus) return;
  }
}

uint32_t PageChecksum(const void* data, size_t size) {
  return DatagramCrc32(data, size);
}

bool WriteStackDumpFile(int descriptor, const StackDumpFacts& facts,
                        const platform::RegisterContextRecord& context) {
  platform::SignalSafeFileWriter out(descriptor);
  // The size includes the terminating zero, so five bytes are written; the two-letter mark further
  // down goes out without one.
  out.Bytes(kMagic, sizeof kMagic);
  out.U32(static_cast<uint32_t>(kFormatValue));
  out.U32(static_cast<uint32_t>(facts.versionNumber));
  out.U32(static_cast<uint32_t>(facts.buildNumber));
  out.U32(static_cast<uint32_t>(sizeof context.bytes));
  out.Bytes(context.bytes, sizeof context.bytes);
  for (const char* text : {facts.executableName, facts.computerName}) {
    const size_t length = std::strlen(text) + 1;
    out.U32(static_cast<uint32_t>(length));
    out.Bytes(text, length);
  }
  out.U32(facts.executableSize);
  out.Bytes("DS", 2);
  out.U64(facts.codeStart);
  out.U32(facts.codeLength);
  out.U64(facts.referenceAddress);
  const auto* code = reinterpret_cast<const unsigned char*>(facts.codeStart);
  // Only whole pages count: 10,000 bytes of code give two checksums and the last 1,808 bytes none.
  // The number of checksums is not stored, so a reader has to derive it from the code start and
  // length.
  for (size_t page = 0; facts.codeStart != 0 && (page + 1) * kPageSize <= facts.codeLength;
       ++page) {
    out.U32(PageChecksum(code + page * kPageSize, kPageSize));
  }
  out.U64(facts.stackBase);
  out.U32(static_cast<uint32_t>(facts.stackBase));
  return out.Flush();
}
