// The economy's storage of what it placed, over restarts of the server on
// the sample: the base file holds the mission's date and sets the World's
// clock at the next start, the small house's loot is written with its
// persistent ids, comes back at its points without being placed again with
// its lifetimes running on, survives the server killed during its saves,
// and an item whose lifetime runs out is removed and gone from the files.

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

  // Starts the server, waits until the report holds `saves` lines of
  // saved storage files of this start, and ends it with SIGKILL: the files
  // being written then are left as the kill found them.
  void KillAfterSaves(int saves) {
    fs::remove(Report());
    fs::remove_all(dir_.File("tmp"));
    ServerProcess server(dir_.Path(), SampleArguments());
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
    const auto saved = [saves](const std::string& report) {
      int found = 0;
      for (size_t at = report.find("Saved ["); at != std::string::npos; at = report.find("Saved [", at + 1))
        ++found;
      return found >= saves;
    };
    EXPECT_TRUE(WaitForFileText(Report(), saved, std::chrono::seconds(180)))
        << saves << " saves\n" << TempDir::Read(Report());
    server.Signal(SIGKILL);
    const std::string report = TempDir::Read(Report());
    EXPECT_EQ(report.find("Failed to read"), std::string::npos) << "what the kill before left\n" << report;
    const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value() && WIFSIGNALED(*status)) << "the server did not end";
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

// With the server's time kept over restarts, the World's clock starts from
// the date the base file holds, not the default one: the mission here sets
// no date of its own.
TEST_F(EconomyStorageProcess, ARestartSetsTheWorldsClockFromTheBaseFile) {
  std::ofstream(dir_.File("server.cfg"), std::ios::app) << "serverTimePersistent = 1;\n";
  RunUntil("Saved [Storage] data file [4] items.");
  const fs::path base = Storage() / "demo.SampleIsland" / "base.bin";
  // A date of the same length, so that the file's framing stays whole.
  Replace(base, "2008/7/1/12/", "2011/3/9/17/");
  Replace(dir_.File("mpmissions") / "demo.SampleIsland" / "init.sqf", "setDate [2008, 7, 1, 12, 0];", "");
  const std::string second = RunUntil("Demo mission date ");
  EXPECT_NE(second.find("Demo mission date [2011,3,9,17,"), std::string::npos) << second;
}

// The server killed at ten different moments of its saves (the burst of
// the start, where every cell is written, and the rotation after it): each
// start reads what the last completed saves left, and the house's loot
// stays the four items first stored, each once, under its id.
TEST_F(EconomyStorageProcess, KilledDuringItsSavesTheServerKeepsEveryStoredItemOnce) {
  const std::string first = RunUntil("Saved [Storage] data file [4] items.");
  const std::map<int32_t, StoredLoot> stored = ById(StoredLootAroundTheHouse(Storage()));
  ASSERT_EQ(stored.size(), 4u) << first;
  for (int kill = 0; kill < 10; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    KillAfterSaves(1 + 3 * kill);
    if (HasFatalFailure()) return;
  }
  const std::string last = RunUntil("Sample mission: loot in the small house: ");
  EXPECT_EQ(NumberAfter(last, R"(LootRespawner\[PRIOutpost\]: Initial loot:(\d+))"), 0)
      << "nothing lost, so nothing is placed again\n" << last;
  EXPECT_EQ(NumberAfter(last, R"(Sample mission: loot in the small house: (\d+))"), 4) << last;
  EXPECT_EQ(last.find("Failed to read"), std::string::npos) << last;
  const std::vector<StoredLoot> again = StoredLootAroundTheHouse(Storage());
  EXPECT_EQ(again.size(), 4u) << "no item stored twice";
  const std::map<int32_t, StoredLoot> byId = ById(again);
  for (const auto& [id, loot] : stored) {
    SCOPED_TRACE(loot.type + " " + std::to_string(id));
    const auto found = byId.find(id);
    ASSERT_NE(found, byId.end());
    EXPECT_EQ(found->second.type, loot.type);
    EXPECT_FLOAT_EQ(found->second.x, loot.x);
    EXPECT_FLOAT_EQ(found->second.z, loot.z);
  }
}

// The initial spawn fills the house's points with hammers and beans in a
// mix that differs from run to run, so the wait is for the hammers first
// stored and no beans, not for a number of hammers.
TEST_F(EconomyStorageProcess, AnItemWhoseLifetimeRunsOutIsRemovedAndGoneFromTheFiles) {
  // The beans live a second or two and are not restocked during the run.
  Replace(Types(), "<type name=\"CannedBeans\">\n\t\t<nominal>2</nominal>\n\t\t<lifetime>3600</lifetime>\n\t\t<restock>0</restock>",
          "<type name=\"CannedBeans\">\n\t\t<nominal>2</nominal>\n\t\t<lifetime>1</lifetime>\n\t\t<restock>100000</restock>");
  // The start saves every cell at once, before the beans run out; after
  // that a cell file is written again only when the save rotation comes
  // back to it (every third rotation for the house's cell), and the house's
  // loot may lie in more than one cell. Each save writes the report, and
  // the files are read again then.
  std::map<int32_t, StoredLoot> hammers;
  bool beansStored = false;
  const auto theBeansGoneAndTheHammersKept = [&](const std::string&) {
    const std::vector<StoredLoot> stored = StoredLootAroundTheHouse(Storage());
    std::map<int32_t, StoredLoot> hammersNow;
    bool beansNow = false;
    for (const StoredLoot& loot : stored) {
      if (loot.type == "Hammer") {
        hammersNow[loot.persistentId] = loot;
        hammers.emplace(loot.persistentId, loot);
      } else {
        beansNow = true;
      }
    }
    beansStored = beansStored || beansNow;
    return beansStored && !beansNow && !hammers.empty() && hammersNow.size() == hammers.size();
  };
  RunUntil(theBeansGoneAndTheHammersKept, "the beans gone from the files and the hammers kept",
           std::chrono::seconds(600));
  EXPECT_TRUE(beansStored) << "the first save holds the beans";
  const std::vector<StoredLoot> stored = StoredLootAroundTheHouse(Storage());
  EXPECT_FALSE(stored.empty());
  for (const StoredLoot& loot : stored) {
    EXPECT_EQ(loot.type, "Hammer");
    EXPECT_TRUE(hammers.contains(loot.persistentId)) << loot.persistentId;
  }
  EXPECT_EQ(ById(stored).size(), hammers.size()) << "every hammer is still stored";
}

}  // namespace economy_storage_process_test
