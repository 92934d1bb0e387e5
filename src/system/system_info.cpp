/*
 * Collects machine facts from the system's text files and platform calls, and answers a few
 * desktop requests. GatherSystemFacts drives the work: it reads each source whole, hands the text
 * to a parser and fills one SystemFacts, whose defaults stand wherever a source gives nothing. The
 * processor text is parsed first, because the fallback for the processor counts depends on whether
 * that text arrived. GetSystemFacts keeps one such result, while the clipboard, counter and
 * message box functions share no state with it.
 */
#include "src/system/system_info.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "core/strings/shortened_text.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/disk_file.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "src/system/utf8.h"

namespace zrn {
namespace {

// Sources larger than this are not machine facts.
constexpr size_t kLargestSource = 4u << 20;
constexpr size_t kLargestClipboardText = 1048575;
constexpr size_t kComputerNameRoom = 30;
constexpr size_t kLongestCacheIndex = 32;

// Reads in chunks until nothing more comes, since files under /proc do not tell their size
// beforehand. A read error ends the loop like the end of the file, and what arrived before it
// counts. An empty file is reported as a failure, so callers keep their defaults.
bool ReadSource(const std::string& path, std::string& text) {
  platform::File file = platform::File::OpenForReading(path);
  if (!file.IsOpen()) return false;
  text.clear();
  char chunk[4096];
  for (;;) {
    const int64_t count = file.Read(chunk, sizeof chunk);
    if (count <= 0) break;
    text.append(chunk, static_cast<size_t>(count));
    // Checked after each chunk, so the text grows at most one chunk past the limit before the read
    // is given up.
    if (text.size() > kLargestSource) return false;
  }
  return !text.empty();
}

// The result is a view into the argument's characters and must not outlive them. Text of nothing
// but blanks gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string Limited(std::string_view text, size_t longest) {
  return std::string(text.substr(0, std::min(text.size(), longest)));
}

// Cache types in the order the description lists them.
constexpr std::pair<std::string_view, std::string_view> kCacheTypes[] = {
    {"Unified", "Unif"}, {"Instruction", "Inst"}, {"Data", "Data"}, {"Trace", "Trac"}};

// The index doubles as the column in the size table of DescribeCaches, so the order of kCacheTypes
// decides both storage and output. The match is exact, which is why types are trimmed when they
// are read.
int CacheTypeIndex(std::string_view type) {
  for (size_t i = 0; i < std::size(kCacheTypes); ++i) {
    if (kCacheTypes[i].first == type) return static_cast<int>(i);
  }
  return -1;
}

// "32K", "8M" or a plain byte count; 0 when it is not a size.
uint64_t CacheBytes(std::string_view text) {
  text = Trimmed(text);
  uint64_t value = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Tested before the multiplication, so value stays below about 1.1e10. Even shifted by 30 bits
    // for "G", that still fits in 64 bits.
    if (value > (uint64_t{1} << 30)) return 0;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  // Without a leading digit there is no number, so "K" alone gives 0, which DescribeCaches skips.
  if (i == 0) return 0;
  const std::string_view unit = text.substr(i);
  if (unit.empty()) return value;
  if (unit == "K") return value << 10;
  if (unit == "M") return value << 20;
  if (unit == "G") return value << 30;
  return 0;
}

std::vector<CacheEntry> ReadCacheEntries(const std::string& folder) {
  std::vector<CacheEntry> entries;
  for (size_t index = 0; index < kLongestCacheIndex; ++index) {
    const std::string base = folder + "/index" + std::to_string(index) + "/";
    std::string level, type, size;
    // The folders are numbered without gaps, so the first one without a level ends the list. A
    // folder that has a level but lacks its type or size is only passed over.
    if (!ReadSource(base + "level", level)) break;
    if (!ReadSource(base + "type", type) || !ReadSource(base + "size", size)) continue;
    // The level text still ends in its line break, which atoi ignores. Text that is no number
    // becomes level 0, and DescribeCaches drops it.
    entries.push_back(CacheEntry{std::atoi(level.c_str()), std::string(Trimmed(type)),
                                 std::string(Trimmed(size))});
  }
  return entries;
}

OsVersionInfo ReadOsVersion() {
  OsVersionInfo os;
  const std::string text = platform::OsVersionText();
  if (!text.empty()) os.name = text;
  return os;
}

MemoryInfo ReadMemory(const std::string& memInfoPath) {
  MemoryInfo memory;
  std::string text;
  platform::SystemMemoryStatus status;
  // Either failure returns the zeroed defaults, so the totals are filled together or not at all.
  if (!ReadSource(memInfoPath, text) || !platform::ParseSystemMemoryStatus(text.c_str(), status)) {
    return memory;
  }
  memory.totalPhysical = status.totalPhysical;
  memory.totalPageFile = status.totalSwap;
  memory.totalVirtual = platform::AddressSpaceLimit();
  // Keeps the division from a zero total and the unsigned subtraction from wrapping. With 16000 in
  // total and 4000 available, the load is 12000 * 100 / 16000 = 75 percent, rounded down.
  if (status.totalPhysical > 0 && status.availablePhysical <= status.totalPhysical) {
    memory.memoryLoad = static_cast<uint32_t>((status.totalPhysical - status.availablePhysical) *
                                              100 / status.totalPhysical);
  }
  return memory;
}

}  // namespace

// Walks the text line by line and splits each at its first colon; lines without one, such as the
// blank lines between processors, are skipped. Fields that the text does not mention keep the
// values the caller passed in.
void ParseCpuInfo(std::string_view text, ProcessorInfo& processor) {
  uint32_t logical = 0;
  // Core ids repeat from one package to the next, so a core is known by the pair of package and
  // core id. Two packages of four cores with two threads each give 16 "processor" lines but only 8
  // pairs.
  std::set<std::pair<std::string, std::string>> cores;
  std::string physicalId;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(begin, end - begin);
    begin = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (key == "processor") {
      ++logical;
    } else if (key == "vendor_id" && !value.empty()) {
      processor.vendor = Limited(value, 63);
    } else if (key == "model name" && !value.empty()) {
      processor.model = Limited(value, 63);
    } else if (key == "physical id") {
      // Remembered for the "core id" line that follows in the same processor's block, so the order
      // of the two lines matters.
      physicalId.assign(value);
    } else if (key == "core id") {
      cores.emplace(physicalId, std::string(value));
    }
  }
  // Searches for a part of the name, since processors report "GenuineIntel" and "AuthenticAMD".
  // Any other vendor leaves vendorId as it was.
  if (processor.vendor.find("Intel") != std::string::npos) {
    processor.vendorId = kVendorIntel;
  } else if (processor.vendor.find("AMD") != std::string::npos) {
    processor.vendorId = kVendorAmd;
  }
  if (logical > 0) processor.logicalCount = logical;
  if (!cores.empty()) processor.coreCount = static_cast<uint32_t>(cores.size());
}

std::string DescribeCaches(const CacheEntry* entries, size_t count) {
  // The largest size per level and type.
  uint64_t largest[3][std::size(kCacheTypes)] = {};
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    const int type = CacheTypeIndex(entries[i].type);
    const uint64_t bytes = CacheBytes(entries[i].size);
    // The level becomes a row index below, so it must be within 1 to 3 before the table is
    // touched. A size of 0 marks a free slot and cannot be an entry.
    if (entries[i].level < 1 || entries[i].level > 3 || type < 0 || bytes == 0) continue;
    uint64_t& slot = largest[entries[i].level - 1][type];
    slot = std::max(slot, bytes);
    any = true;
  }
  if (!any) return "Unknown cache";
  std::string text;
  bool previousListed = false;
  // Once any entry is usable, each of the three levels is written, even one without caches: "L1
  // [Inst 32KB, Data 32KB], L2 [Unif 256KB], L3 []".
  for (int level = 0; level < 3; ++level) {
    if (previousListed) text += ", ";
    text += "L" + std::to_string(level + 1) + " [";
    bool listed = false;
    for (size_t type = 0; type < std::size(kCacheTypes); ++type) {
      if (largest[level][type] == 0) continue;
      if (listed) text += ", ";
      text += std::string(kCacheTypes[type].second) + " " +
              std::to_string(largest[level][type] / 1024) + "KB";
      listed = true;
    }
    text += "]";
    previousListed = listed;
  }
  return text;
}

std::string ComputerNameOrUnknown(std::string_view name) {
  if (name.empty()) return "Unknown";
  // A name of exactly 30 characters stays whole; one of 31 is already cut.
  if (name.size() <= kComputerNameRoom) return std::string(name);
  return CutWithEllipsis(name, kComputerNameRoom - 2);
}

std::string ProcessorDescription(const ProcessorInfo& processor) {
  // ParseCpuInfo limits both parts to 63 characters, so its results need at most 128 here. The
  // limit matters for a ProcessorInfo filled in another way.
  return Limited(processor.vendor + ": " + processor.model, 255);
}

SystemFacts GatherSystemFacts(const SystemFactSources& sources) {
  SystemFacts facts;
  facts.os = ReadOsVersion();
  std::string cpuInfo;
  if (ReadSource(sources.cpuInfo, cpuInfo)) ParseCpuInfo(cpuInfo, facts.processor);
  const std::vector<CacheEntry> caches = ReadCacheEntries(sources.cacheFolder);
  facts.processor.caches = DescribeCaches(caches.data(), caches.size());
  if (cpuInfo.empty()) {
    // Without the processor list the system's own count stands for both.
    const int online = platform::OnlineProcessorCount();
    // The affinity count is asked only when the online count is not positive. If neither is, both
    // counts keep their default of 1.
    const int usable = online > 0 ? online : platform::AffinityProcessorCount();
    if (usable > 0) {
      facts.processor.logicalCount = static_cast<uint32_t>(usable);
      facts.processor.coreCount = static_cast<uint32_t>(usable);
    }
  }
  facts.memory = ReadMemory(sources.memInfo);
  facts.computerName = ComputerNameOrUnknown(platform::HostName());
  return facts;
}

const SystemFacts& GetSystemFacts() {
  // A local static is initialised once even when several threads make the first call together; the
  // others wait for it. The reference stays valid until the statics are destroyed at exit.
  static const SystemFacts facts = GatherSystemFacts(SystemFactSources{});
  return facts;
}

void ClipboardSetText(const char* text) {
  platform::SetClipboardText(text != nullptr ? text : "");
}

std::u16string ClipboardGetUnicodeText() {
  const std::string text = platform::ClipboardText();
  if (text.empty() || text.size() > kLargestClipboardText) return {};
  // UTF-8 text never needs more UTF-16 units than it has bytes: one byte gives one unit, four
  // bytes give two. The extra unit leaves room for a terminator.
  std::u16string wide(text.size() + 1, u'\0');
  const uint32_t units =
      Utf8ToWideN(wide.data(), text.data(), text.size(), static_cast<uint32_t>(wide.size()));
  // Cuts the string to the units written and keeps the spare terminator unit out of its length.
  wide.resize(std::min<size_t>(units, text.size()));
  return wide;
}

bool IsKeyPressed(int /*virtualKey*/) {
  return false;
}

int CurrentProcessorNumber() {
  return platform::CurrentProcessorNumber();
}

int64_t PerformanceCounterFrequency() {
  return platform::PerformanceFrequency();
}

void DebugBreakIfAttached() {
  platform::BreakIntoDebugger();
}

int ShowMessageBox(int /*kind*/, const char* caption, const char* text) {
  // Null strings are replaced by empty ones before the platform call.
  platform::ShowMessageBox(caption != nullptr ? caption : "", text != nullptr ? text : "",
                           platform::MessageBoxIcon::None);
  return kMessageBoxOk;
}

}  // namespace zrn
