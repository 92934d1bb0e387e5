#pragma once
// Facts about the machine, gathered once and kept for the process: the
// operating system, the processor's vendor, model and caches, the processor
// counts, the memory totals and the computer name. Every query falls back
// to its default when its source cannot be read. Beside them, the few
// desktop services the engine calls, answered the way a headless server can.

#include <cstdint>
#include <string>
#include <string_view>

namespace zrn {

struct OsVersionInfo {
  uint32_t id = 0;  // no Windows release here
  uint32_t servicePack = 0;
  std::string name = "Unknown OS";
};

inline constexpr uint32_t kVendorUnknown = 0;
inline constexpr uint32_t kVendorIntel = 1;
inline constexpr uint32_t kVendorAmd = 2;

struct ProcessorInfo {
  std::string vendor = "Unknown vendor";
  std::string model = "Unknown CPU";
  uint32_t vendorId = kVendorUnknown;
  std::string caches = "Unknown cache";
  uint32_t logicalCount = 1;
  uint32_t coreCount = 1;
};

struct MemoryInfo {
  uint64_t totalPhysical = 0;
  uint64_t totalVirtual = 0;
  uint64_t totalPageFile = 0;
  uint32_t memoryLoad = 0;  // percent of physical memory in use
};

// Where the facts are read from; tests point them elsewhere.
struct SystemFactSources {
  std::string cpuInfo = "/proc/cpuinfo";
  std::string memInfo = "/proc/meminfo";
  // Holds "index0", "index1", ... with "level", "type" and "size".
  std::string cacheFolder = "/sys/devices/system/cpu/cpu0/cache";
};

struct SystemFacts {
  OsVersionInfo os;
  ProcessorInfo processor;
  MemoryInfo memory;
  std::string computerName = "Unknown";
};

SystemFacts GatherSystemFacts(const SystemFactSources& sources);
// Gathered at the first call, then kept.
const SystemFacts& GetSystemFacts();

// Parsers of the sources' texts.
void ParseCpuInfo(std::string_view text, ProcessorInfo& processor);
// One cache of the cache folder: its level (1-3), type text ("Data",
// "Instruction", "Unified") and size text ("32K").
struct CacheEntry {
  int level = 0;
  std::string type;
  std::string size;
};
// "L1 [Data 32KB, Inst 32KB], L2 [Unif 256KB]..."; "Unknown cache" when no
// entry is usable.
std::string DescribeCaches(const CacheEntry* entries, size_t count);
// Shortens a name that does not fit 30 characters to 28 and "..."; an
// empty name gives "Unknown".
std::string ComputerNameOrUnknown(std::string_view name);

// "vendor: model", at most 255 characters.
std::string ProcessorDescription(const ProcessorInfo& processor);

// Desktop services.
void ClipboardSetText(const char* text);
// Empty for a clipboard text of more than 1,048,575 bytes.
std::u16string ClipboardGetUnicodeText();
// A server reads no keyboard: never pressed.
bool IsKeyPressed(int virtualKey);
int CurrentProcessorNumber();
int64_t PerformanceCounterFrequency();
// Stops in an attached debugger; nothing happens without one.
void DebugBreakIfAttached();

// Result codes of ShowMessageBox.
enum MessageBoxResult : int {
  kMessageBoxAbort = 0,
  kMessageBoxCancel = 1,
  kMessageBoxContinue = 2,
  kMessageBoxIgnore = 3,
  kMessageBoxNo = 4,
  kMessageBoxOk = 5,
  kMessageBoxRetry = 6,
  kMessageBoxTryAgain = 7,
  kMessageBoxYes = 8,
};
// No one can press a button on a server: the text is reported and the
// answer is OK, whatever the buttons.
int ShowMessageBox(int kind, const char* caption, const char* text);

}  // namespace zrn
