// Arbitrary bytes as the body of the batch service's answer, judged as a
// group's upload judges it: empty, or JSON whose "status" says "ok".

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/support/fuzz_entry.h"
#include "services/statistics/stats_services/batch/stats_batch_upload.h"

namespace stats_response_fuzz {

extern "C" int VORN_FUZZ_ENTRY(stats_response_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const bool accepted = StatisticsLib::CheckBatchResponseBody(body);
  if (size == 0 && !accepted) __builtin_trap();
  return 0;
}

}  // namespace stats_response_fuzz
