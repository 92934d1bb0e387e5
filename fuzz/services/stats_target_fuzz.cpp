// Arbitrary bytes as the configured statistics host and write key (split
// at the first line break) and as the command line the statistics manager
// walks: a target is either empty or an https URL (http only to 127.0.0.1)
// with a header line that cannot carry a second header.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "services/telemetry/statistics_manager.h"
#include "services/telemetry/telemetry_target.h"

namespace stats_target_fuzz {

extern "C" int VORN_FUZZ_ENTRY(stats_target_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const std::string host = input.substr(0, split);
  const std::string key = split == std::string::npos ? std::string() : input.substr(split + 1);
  std::string refusal;
  const TelemetryTarget target = MakeTelemetryTarget(host, key, &refusal);
  if (!target.postbackUrl.empty()) {
    const bool https = target.postbackUrl.rfind("https://", 0) == 0;
    const bool local = target.postbackUrl.rfind("http://127.0.0.1", 0) == 0;
    if (!https && !local) __builtin_trap();
    if (target.postbackUrl.find_first_of(" \r\n") != std::string::npos) __builtin_trap();
    if (target.writeKeyHeader.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    if (!refusal.empty()) __builtin_trap();
  }
  // The key is secret: a refusal never depends on its bytes. A masked key
  // of the same length is as invalid as an invalid one and must be refused
  // in the same words.
  if (target.postbackUrl.empty() && !key.empty() && !IsTelemetryWriteKey(key)) {
    std::string maskedRefusal;
    MakeTelemetryTarget(host, std::string(key.size(), '#'), &maskedRefusal);
    if (maskedRefusal != refusal) __builtin_trap();
  }
  for (const std::string& token : StatisticsOptionTokens(input)) {
    if (token.size() > input.size()) __builtin_trap();
  }
  return 0;
}

}  // namespace stats_target_fuzz
