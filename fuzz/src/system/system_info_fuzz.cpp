// Runs arbitrary text through the readers of the machine's processor list
// and cache descriptions: they must never crash, and whatever they answer
// stays within the records' limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "src/system/system_info.h"

namespace system_info_fuzz {

extern "C" int VORN_FUZZ_ENTRY(system_info_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  zrn::ProcessorInfo processor;
  zrn::ParseCpuInfo(text, processor);
  if (processor.vendor.size() > 63 || processor.model.size() > 63) std::abort();
  if (processor.logicalCount < 1 || processor.coreCount < 1) std::abort();
  if (zrn::ProcessorDescription(processor).size() > 255) std::abort();

  // Each line "level type size", as the cache folder's three files give them.
  std::vector<zrn::CacheEntry> entries;
  size_t begin = 0;
  while (begin < text.size() && entries.size() < 64) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(begin, end - begin);
    begin = end + 1;
    const size_t first = line.find(' ');
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos) continue;
    entries.push_back(zrn::CacheEntry{std::atoi(std::string(line.substr(0, first)).c_str()),
                                      std::string(line.substr(first + 1, second - first - 1)),
                                      std::string(line.substr(second + 1))});
  }
  const std::string caches = zrn::DescribeCaches(entries.data(), entries.size());
  if (caches.empty()) std::abort();
  zrn::ComputerNameOrUnknown(text);
  return 0;
}

}  // namespace system_info_fuzz
