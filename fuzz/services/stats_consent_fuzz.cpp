// Arbitrary bytes as the statistics consent file, read and written back
// through the consent file's own steps in a temporary folder: the load at
// creation with its revision check, a switch, and the save. The first byte
// picks the user id the file is read for.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "services/telemetry/statistics_user_file.h"
#include "tests/support/temp_dir.h"

namespace stats_consent_fuzz {

const vorn::test::TempDir& ConsentFolder() {
  static const vorn::test::TempDir folder;
  return folder;
}

extern "C" int VORN_FUZZ_ENTRY(stats_consent_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string userId = (data[0] & 1) != 0 ? "u1" : "a";
  const vorn::test::TempDir& folder = ConsentFolder();
  folder.Write("Vorn/stats.Vorn.json",
               std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  StatisticsUserFile file(userId, true, folder.Path().string());
  const bool enabled = file.IsEnabled();
  file.SetEnabled(!enabled, 2);
  file.Save();
  file.Load();
  file.CheckRevision();
  // A save that went through leaves a file that reads back with the state.
  StatisticsUserFile again(userId, true, folder.Path().string());
  if (file.Save() && again.Load() && again.IsEnabled() != file.IsEnabled()) __builtin_trap();
  return 0;
}

}  // namespace stats_consent_fuzz
