/*
 * Turns the platform layer's memory figures into report lines and a low-memory check. For the
 * address-space summary, each mapped region is fed to an accumulator that moves a cursor upward
 * through the range, counting gaps as free and regions as busy. Finish must run before the totals
 * are read, since it counts the gap above the last region.
 */
#include "core/memory/memory_report.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "platform/memory_status.h"

namespace {

constexpr uint64_t kMinimumCommitAvailable = 134'217'728;  // 128 MB

long long Megabytes(uint64_t bytes) {
  // The shift rounds down, so 1,048,575 bytes print as 0 MB; PrintLine gives the exact bytes too.
  return static_cast<long long>(bytes >> 20);
}
unsigned long long Bytes(uint64_t bytes) {
  return static_cast<unsigned long long>(bytes);
}

void PrintLine(const char* label, uint64_t bytes) {
  LstF("%s %lld MB (%llu B)", label, Megabytes(bytes), Bytes(bytes));
}

}  // namespace

void AddressSpaceUsage::AddFree(uint64_t bytes) {
  freeBytes += bytes;
  longestFree = std::max(longestFree, bytes);
}

void AddressSpaceUsage::Add(const platform::MappedRegion& region) {
  // Clipping to the cursor keeps overlaps from being counted twice: with the cursor at 30, a
  // region 25-40 adds only 10 bytes, and one ending at 30 or below adds none.
  const uint64_t start = std::max(region.start, next_);
  const uint64_t end = std::min(region.end, highest_);
  if (end <= start) return;
  if (start > next_) AddFree(start - next_);
  const uint64_t size = end - start;
  busy += size;
  if (region.accessible) {
    committed += size;
  } else {
    reserved += size;
  }
  // Mapped bytes are also in committed or reserved, so adding them to busy would count them twice.
  if (region.fileBacked) {
    mapped += size;
    if (size <= kSmallMappedRegion) {
      ++smallMappedCount;
      smallMappedBytes += size;
    }
  }
  next_ = end;
}

void AddressSpaceUsage::Finish() {
  if (highest_ > next_) AddFree(highest_ - next_);
  next_ = highest_;
}

uint64_t CommitAvailable(const platform::SystemMemoryStatus& status) {
  return status.availablePhysical + status.freeSwap;
}

void PrintMemoryStatus() {
  platform::SystemMemoryStatus system;
  platform::ReadSystemMemoryStatus(system);
  platform::ProcessMemoryStatus process;
  platform::ReadProcessMemoryStatus(process);

  const uint64_t virtualTotal = platform::AddressSpaceLimit();
  PrintLine("Virtual memory total", virtualTotal);
  // The comparison keeps the unsigned subtraction from wrapping to a huge figure.
  PrintLine("Virtual memory free",
            virtualTotal > process.virtualSize ? virtualTotal - process.virtualSize : 0);
  PrintLine("Physical memory free", system.availablePhysical);
  PrintLine("Page file free", CommitAvailable(system));
  PrintLine("Process working set", process.residentSize);
  PrintLine("Process page file used", process.dataSize);

  // The upper bound is exclusive, hence the added one.
  AddressSpaceUsage usage(platform::LowestApplicationAddress(),
                          platform::HighestApplicationAddress() + 1);
  platform::ForEachMappedRegion(
      [](const platform::MappedRegion& region, void* context) {
        static_cast<AddressSpaceUsage*>(context)->Add(region);
      },
      &usage);
  usage.Finish();
  LstF("Longest free VM region: %llu B", Bytes(usage.longestFree));
  LstF("VM busy %llu B (reserved %llu B, committed %llu B, mapped %llu B), free %llu B",
       Bytes(usage.busy), Bytes(usage.reserved), Bytes(usage.committed), Bytes(usage.mapped),
       Bytes(usage.freeBytes));
  LstF("Small mapped regions: %llu, size %llu B", Bytes(usage.smallMappedCount),
       Bytes(usage.smallMappedBytes));
}

void CheckSwapFile() {
  platform::SystemMemoryStatus system;
  // Without a reading there is nothing to judge, so a failed read does not end the process.
  if (!platform::ReadSystemMemoryStatus(system)) return;
  const uint64_t available = CommitAvailable(system);
  if (available >= kMinimumCommitAvailable) return;
  ErrorMessageF(
      "Out of memory.\nYour swap file is too small, only %lld MB of free space left.\n"
      "Increase your swap file size or delete some files from your hard disk\n",
      Megabytes(available));
}
