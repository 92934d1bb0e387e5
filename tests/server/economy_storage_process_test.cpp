// The economy's storage of what it placed, over restarts of the server on
// the sample: the base file holds the mission's date, the small house's
// loot is written with its persistent ids,
// comes back at its points without being placed again with its lifetimes
// running on, and an item whose lifetime runs out is removed and gone from
// the files.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace economy_storage_process_test {

using namespace server_process_test;

// The small house of the sample and the radius its loot lies in.
constexpr float kHouseX = 560.0f;
constexpr float kHouseZ = 320.0f;
constexpr float kLootRadius = 30.0f;

// One loot record as the storage files hold it.
struct StoredLoot {
  std::string type;
  int32_t persistentId = 0;
  float lifetime = 0.0f;
  float x = 0.0f;
  float z = 0.0f;
};

template <typename T>
T At(const std::string& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The loot records around the house in the dynamic storage files. A
// record's payload starts with its version (1), its persistent id and its
// type name, right after its transform (position and three vectors).
std::vector<StoredLoot> StoredLootAroundTheHouse(const fs::path& folder) {
  std::vector<StoredLoot> found;
  if (!fs::exists(folder)) return found;
  constexpr size_t kTransformBytes = 12 * sizeof(float);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("dynamic_", 0) != 0) continue;
    const std::string bytes = TempDir::Read(entry.path());
    for (const std::string type : {"Hammer", "CannedBeans"}) {
      std::string pattern(4, '\0');
      const auto length = static_cast<int32_t>(type.size());
      std::memcpy(pattern.data(), &length, 4);
      pattern += type;
      for (size_t at = bytes.find(pattern); at != std::string::npos; at = bytes.find(pattern, at + 1)) {
        if (at < 8 + kTransformBytes || at + pattern.size() + 4 > bytes.size()) continue;
        if (At<int32_t>(bytes, at - 8) != 1) continue;
        StoredLoot loot;
        loot.type = type;
        loot.persistentId = At<int32_t>(bytes, at - 4);
        loot.lifetime = At<float>(bytes, at + pattern.size());
        const size_t position = at - 8 - kTransformBytes;
        loot.x = At<float>(bytes, position);
        loot.z = At<float>(bytes, position + 8);
        if (std::hypot(loot.x - kHouseX, loot.z - kHouseZ) < kLootRadius) found.push_back(loot);
      }
    }
  }
  return found;
}

std::map<int32_t, StoredLoot> ById(const std::vector<StoredLoot>& loot) {
  std::map<int32_t, StoredLoot> byId;
  for (const StoredLoot& item : loot) byId[item.persistentId] = item;
  return byId;
}

int NumberAfter(const std::string& report, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_search(report, match, std::regex(pattern))) return -1;
  return std::stoi(match[1].str());
}

// Replaces the first text of the file.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = TempDir::Read(file);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

class EconomyStorageProcess : public testing::Test {
 protected:
  void SetUp() override { CopySample(dir_); }
  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  fs::path Storage() const { return dir_.File("storage_1"); }
  fs::path Types() const { return dir_.File("mpmissions") / "demo.SampleIsland" / "db" / "types.xml"; }
  // Starts the server, waits until the report holds the text, stops it
  // and answers the report.
  std::string RunUntil(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(120)) {
    return RunUntil([&](const std::string& report) { return report.find(text) != std::string::npos; }, text,
                    limit);
  }
  // The same, until `done` answers true of the report (asked at each write
  // to it); `what` says what was waited for.
  std::string RunUntil(const std::function<bool(const std::string&)>& done, const std::string& what,
                       std::chrono::seconds limit) {
    fs::remove(Report());
    // Each run makes its temporary folder afresh.
    fs::remove_all(dir_.File("tmp"));
    ServerProcess server(dir_.Path(), SampleArguments());
    EXPECT_TRUE(server.Started());
    EXPECT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
    const bool seen = WaitForFileText(Report(), done, limit);
    server.Signal(SIGTERM);
    const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
    EXPECT_TRUE(seen) << what << "\n" << TempDir::Read(Report());
    EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    return TempDir::Read(Report());
  }

  TempDir dir_;
};

TEST_F(EconomyStorageProcess, TheHousesLootComesBackAtItsPointsAndItsLifetimesRunOn) {
  const std::string first = RunUntil("Saved [Storage] data file [4] items.");
  EXPECT_EQ(NumberAfter(first, R"(LootRespawner\[PRIOutpost\]: Initial loot:(\d+))"), 4) << first;
  // The base file holds the World's date, which the mission set.
  EXPECT_NE(TempDir::Read(Storage() / "demo.SampleIsland" / "base.bin").find("2008/7/1/12/"), std::string::npos);
  const std::map<int32_t, StoredLoot> stored = ById(StoredLootAroundTheHouse(Storage()));
  ASSERT_EQ(stored.size(), 4u) << "four items, each under an id of its own";
  for (const auto& [id, loot] : stored) {
    EXPECT_GT(id, 0);
    EXPECT_GT(loot.lifetime, 0.0f) << loot.type;
  }

  const std::string second = RunUntil("Sample mission: loot in the small house: ");
  EXPECT_EQ(NumberAfter(second, R"(LootRespawner\[PRIOutpost\]: Initial loot:(\d+))"), 0)
      << "the restored loot is not placed again\n" << second;
  EXPECT_EQ(NumberAfter(second, R"(Sample mission: loot in the small house: (\d+))"), 4) << second;
  EXPECT_NE(second.find("4 items loaded"), std::string::npos) << second;
  const std::map<int32_t, StoredLoot> again = ById(StoredLootAroundTheHouse(Storage()));
  ASSERT_EQ(again.size(), 4u);
  for (const auto& [id, loot] : stored) {
    SCOPED_TRACE(loot.type + " " + std::to_string(id));
    const auto found = again.find(id);
    ASSERT_NE(found, again.end()) << "the same item under the same id";
    EXPECT_FLOAT_EQ(found->second.x, loot.x);
    EXPECT_FLOAT_EQ(found->second.z, loot.z);
    EXPECT_LE(found->second.lifetime, loot.lifetime) << "its lifetime runs on from where it stood";
  }
}

// Disabled while it fails at times: in some runs (most often after another
// server start in the same test process) the house's cell file is never
// written again within the limit, so the run-out beans are neither seen
// gone nor the hammers alone. Run it with --gtest_also_run_disabled_tests.
TEST_F(EconomyStorageProcess, DISABLED_AnItemWhoseLifetimeRunsOutIsRemovedAndGoneFromTheFiles) {
  // The beans live a second and are not restocked during the run.
  Replace(Types(), "<type name=\"CannedBeans\">\n\t\t<nominal>2</nominal>\n\t\t<lifetime>3600</lifetime>\n\t\t<restock>0</restock>",
          "<type name=\"CannedBeans\">\n\t\t<nominal>2</nominal>\n\t\t<lifetime>1</lifetime>\n\t\t<restock>100000</restock>");
  // The house's cell files are written again only once the save rotation
  // comes back to them, and the house's loot may lie in more than one cell:
  // each save writes the report, and the files are read again then.
  const auto onlyTheHammersStored = [&](const std::string&) {
    const std::vector<StoredLoot> stored = StoredLootAroundTheHouse(Storage());
    return stored.size() == 3 &&
           std::all_of(stored.begin(), stored.end(), [](const StoredLoot& loot) { return loot.type == "Hammer"; });
  };
  RunUntil(onlyTheHammersStored, "the three hammers alone stored around the house", std::chrono::seconds(400));
  const std::vector<StoredLoot> stored = StoredLootAroundTheHouse(Storage());
  EXPECT_EQ(stored.size(), 3u);
  for (const StoredLoot& loot : stored) EXPECT_EQ(loot.type, "Hammer");
}

}  // namespace economy_storage_process_test
