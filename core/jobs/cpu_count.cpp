/*
 * Derives the processor count from an override, if positive, or else from the affinity set. The
 * override is cached in one atomic, filled by SetCpuCountOverride or by the first CpuCountOverride
 * call.
 */
#include "core/jobs/cpu_count.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <string_view>
#include <strings.h>

#include "platform/cpu.h"
#include "platform/process.h"

namespace {

// Lies outside the 0..31 that can be stored, so an override of 0 still counts as read.
constexpr int kOverrideNotRead = -1;
std::atomic<int> gCpuCountOverride{kOverrideNotRead};

int ClampOverride(long long count) { return static_cast<int>(std::clamp<long long>(count, 0, kMaxCpuCount)); }

}  // namespace

int CpuCountFrom(int overrideCount, int affinityProcessorCount) {
  if (overrideCount > 0) return std::min(overrideCount, kMaxCpuCount);
  int count = std::max(affinityProcessorCount, 0);
  // 7 stays 7 but 8 becomes 4; 64 becomes 32 and is then cut to 31.
  if (count > 7) count /= 2;
  return std::min(count, kMaxCpuCount);
}

int CpuCountOptionFrom(const std::vector<std::string>& arguments) {
  static constexpr std::string_view kOption = "-cpucount=";
  for (const std::string& argument : arguments) {
    // The size test also skips an option with nothing after the equals sign.
    if (argument.size() <= kOption.size() ||
        strncasecmp(argument.c_str(), kOption.data(), kOption.size()) != 0) {
      continue;
    }
    long long value = 0;
    const char* first = argument.c_str() + kOption.size();
    const char* last = argument.c_str() + argument.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // On overflow from_chars leaves the value unset, so the sign picks the bound.
    if (error == std::errc::result_out_of_range) return first[0] == '-' ? 0 : kMaxCpuCount;
    // Trailing text makes the whole value invalid: "4x" gives 0.
    if (error != std::errc() || end != last) return 0;
    return ClampOverride(value);
  }
  return 0;
}

int CpuCountOverride() {
  int current = gCpuCountOverride.load();
  if (current != kOverrideNotRead) return current;
  const int fromCommandLine = CpuCountOptionFrom(platform::CommandLineArguments());
  // A concurrent SetCpuCountOverride wins over the command line.
  gCpuCountOverride.compare_exchange_strong(current, fromCommandLine);
  // Read again because a concurrent setter may have won the exchange.
  return gCpuCountOverride.load();
}

void SetCpuCountOverride(int count) { gCpuCountOverride.store(ClampOverride(count)); }

int GetCpuCount() { return CpuCountFrom(CpuCountOverride(), platform::AffinityProcessorCount()); }
