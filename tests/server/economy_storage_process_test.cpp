// The economy's storage of what it placed, over restarts of the server on
// the sample: the base file holds the mission's date and sets the World's
// clock at the next start, the small house's loot is written with its
// persistent ids, comes back at its points without being placed again with
// its lifetimes running on, survives the server killed during its saves,
// and an item whose lifetime runs out is removed and gone from the files;
// a stored character over the sea is not restored, a set the start
// cannot load for want of its proxy file is kept whole, and a backpack a
// script placed comes back holding its hammer at its cell.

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
#include <tuple>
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
    for (const std::string type : {"Hammer", "CannedBeans", "Mag_Sample30"}) {
      std::string pattern(4, '\0');
      const auto length = static_cast<int32_t>(type.size());
      std::memcpy(pattern.data(), &length, 4);
      pattern += type;
      for (size_t at = bytes.find(pattern); at != std::string::npos; at = bytes.find(pattern, at + 1)) {
        if (at < 8 + kTransformBytes || at + pattern.size() + 4 > bytes.size()) continue;
        // A payload of the current version (2).
        if (At<int32_t>(bytes, at - 8) != 2) continue;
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
  // Until the first save has stored the house's four items and the mission
  // script has set its date: the script runs over several frames, so on a
  // loaded machine the first save can come before its `setDate`, and the
  // base file written as the server stops would hold the island's own date.
  std::string RunUntilTheLootIsSavedOnTheMissionsDate() {
    const std::string saved = "Saved [Storage] data file [4] items.";
    const std::string dated = "Demo mission date ";
    return RunUntil(
        [&](const std::string& report) {
          return report.find(saved) != std::string::npos && report.find(dated) != std::string::npos;
        },
        saved + " and " + dated, std::chrono::seconds(120));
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
  const std::string first = RunUntilTheLootIsSavedOnTheMissionsDate();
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
  RunUntilTheLootIsSavedOnTheMissionsDate();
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

// A stored file's records, each from its end offset to the next.
struct StoredRecords {
  // The version, end offset and label: what comes before the count.
  std::string head;
  std::vector<std::string> records;
};

std::optional<StoredRecords> SplitRecords(const std::string& bytes) {
  if (bytes.size() < 10) return std::nullopt;
  const size_t labelEnd = 10 + At<uint16_t>(bytes, 8);
  if (labelEnd + 4 > bytes.size()) return std::nullopt;
  StoredRecords file{bytes.substr(0, labelEnd), {}};
  const int32_t count = At<int32_t>(bytes, labelEnd);
  size_t at = labelEnd + 4;
  for (int32_t i = 0; i < count; ++i) {
    if (at + 4 > bytes.size()) return std::nullopt;
    const auto end = static_cast<size_t>(At<int32_t>(bytes, at));
    if (end <= at || end > bytes.size()) return std::nullopt;
    file.records.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return file;
}

template <typename T>
void Put(std::string& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A record moved to (x, z) under another persistent id and restored as a
// character: its ground is asked of the World. Its end offset follows it to
// where it lands in the file.
std::string AsCharacterAt(std::string record, float x, float z, int32_t persistentId) {
  constexpr int32_t kCharacter = 0x80;
  constexpr size_t kFlags = 4;
  constexpr size_t kTransform = 12;
  // The payload follows the transform: its version, then the id.
  constexpr size_t kPayloadId = kTransform + 12 * sizeof(float) + 4;
  Put(record, kFlags, At<int32_t>(record, kFlags) | kCharacter);
  Put(record, kTransform, x);
  Put(record, kTransform + 8, z);
  Put(record, kPayloadId, persistentId);
  return record;
}

// The sample has no character class of the economy (the kind whose ground
// is checked), so a stored hammer stands in for one: written into the
// first cell's file, once over the sea south-west of the island and once
// on its land, it is restored on the land and refused over the sea.
TEST_F(EconomyStorageProcess, ACharacterOverTheSeaIsNotRestoredAndOneOnLandIs) {
  RunUntil("Saved [Storage] data file [4] items.");
  const fs::path copies = Storage() / "demo.SampleIsland" / "000";
  std::optional<std::string> hammer;
  for (const fs::directory_entry& entry : fs::directory_iterator(copies)) {
    if (entry.path().filename().string().rfind("dynamic_", 0) != 0) continue;
    const std::optional<StoredRecords> file = SplitRecords(TempDir::Read(entry.path()));
    ASSERT_TRUE(file) << entry.path();
    for (const std::string& record : file->records) {
      if (!hammer && record.find("Hammer") != std::string::npos) hammer = record;
    }
  }
  ASSERT_TRUE(hammer) << "a stored hammer";
  const std::string empty = TempDir::Read(copies / "dynamic_000.bin");
  const std::optional<StoredRecords> first = SplitRecords(empty);
  ASSERT_TRUE(first && first->records.empty()) << "the first cell holds nothing of the sample's";
  std::string bytes = first->head;
  const int32_t count = 2;
  bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
  for (const auto& [x, z, id] : {std::tuple{40.0f, 40.0f, 9001}, std::tuple{250.0f, 250.0f, 9002}}) {
    const size_t at = bytes.size();
    bytes += AsCharacterAt(*hammer, x, z, id);
    Put(bytes, at, static_cast<int32_t>(bytes.size()));
  }
  Put(bytes, 4, static_cast<int32_t>(bytes.size()));
  bytes += "_EOF";
  std::ofstream(copies / "dynamic_000.bin", std::ios::binary | std::ios::trunc) << bytes;

  const std::string second = RunUntil("Sample mission: loot in the small house: ");
  const size_t restoring = second.find("000/dynamic_000.bin\" 2 items.");
  ASSERT_NE(restoring, std::string::npos) << second;
  const size_t refused = second.find("!!! Inventory content reduced because of improper sorting", restoring);
  const size_t loaded = second.find("  1 items loaded", restoring);
  EXPECT_NE(refused, std::string::npos) << "the one over the sea\n" << second;
  EXPECT_NE(loaded, std::string::npos) << "the one on land\n" << second;
  EXPECT_LT(refused, loaded) << second;
}

// The initial spawn fills the house's points with hammers and beans in a
// mix that differs from run to run, so the wait is for the hammers first
// stored and no beans, not for a number of hammers.
TEST_F(EconomyStorageProcess, AnItemWhoseLifetimeRunsOutIsRemovedAndGoneFromTheFiles) {
  // The beans live a second or two and are not restocked during the run.
  Replace(Types(), "<type name=\"CannedBeans\">\n\t\t<nominal>2</nominal>\n\t\t<lifetime>3600</lifetime>\n\t\t<restock>0</restock>",
          "<type name=\"CannedBeans\">\n\t\t<nominal>2</nominal>\n\t\t<lifetime>1</lifetime>\n\t\t<restock>100000</restock>");
  // The magazine would take shelf points the beans need: this run's loot is
  // the hammers and the beans.
  Replace(Types(),
          "<type "
          "name=\"Mag_Sample30\">\n\t\t<nominal>2</nominal>\n\t\t<lifetime>3600</"
          "lifetime>\n\t\t<restock>0</restock>\n\t\t<min>1</min>",
          "<type "
          "name=\"Mag_Sample30\">\n\t\t<nominal>0</nominal>\n\t\t<lifetime>3600</"
          "lifetime>\n\t\t<restock>0</restock>\n\t\t<min>0</min>");
  // The start saves every cell at once, before the beans run out; after
  // that a cell file is written again only when the save rotation comes
  // back to it (every third rotation for the house's cell), and the house's
  // loot may lie in more than one cell. Each save writes the report, and
  // the files are read again then.
  // The rest of the loot (the hammers) lives on.
  std::map<int32_t, StoredLoot> kept;
  bool beansStored = false;
  const auto theBeansGoneAndTheRestKept = [&](const std::string&) {
    const std::vector<StoredLoot> stored = StoredLootAroundTheHouse(Storage());
    std::map<int32_t, StoredLoot> keptNow;
    bool beansNow = false;
    for (const StoredLoot& loot : stored) {
      if (loot.type == "CannedBeans") {
        beansNow = true;
      } else {
        keptNow[loot.persistentId] = loot;
        kept.emplace(loot.persistentId, loot);
      }
    }
    beansStored = beansStored || beansNow;
    return beansStored && !beansNow && !kept.empty() && keptNow.size() == kept.size();
  };
  RunUntil(theBeansGoneAndTheRestKept, "the beans gone from the files and the rest kept",
           std::chrono::seconds(600));
  EXPECT_TRUE(beansStored) << "the first save holds the beans";
  const std::vector<StoredLoot> stored = StoredLootAroundTheHouse(Storage());
  EXPECT_FALSE(stored.empty());
  for (const StoredLoot& loot : stored) {
    EXPECT_NE(loot.type, "CannedBeans");
    EXPECT_TRUE(kept.contains(loot.persistentId)) << loot.persistentId;
  }
  EXPECT_EQ(ById(stored).size(), kept.size()) << "everything else is still stored";
}

// Every file of a folder tree, by its path below the folder.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = TempDir::Read(entry.path());
  }
  return files;
}

// The proxy file gone while a storage is there: the start builds the loot
// positions and the proxy file anew from the configuration and cannot read
// the stored set with them, so the set is kept whole beside the new one,
// and brought back it is read again, with the proxy file that start wrote.
TEST_F(EconomyStorageProcess, WithTheProxyFileGoneTheStoredSetIsKeptWholeAndReadsAgain) {
  RunUntil("Saved [Storage] data file [4] items.");
  const fs::path set = Storage() / "demo.SampleIsland";
  const std::map<int32_t, StoredLoot> stored = ById(StoredLootAroundTheHouse(set));
  ASSERT_EQ(stored.size(), 4u);
  const std::map<std::string, std::string> files = FilesBelow(set);
  std::vector<fs::path> proxies;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_.Path())) {
    if (entry.path().filename().string().rfind("proxyexport", 0) == 0) proxies.push_back(entry.path());
  }
  ASSERT_FALSE(proxies.empty()) << "the first start writes the proxy file";
  for (const fs::path& proxy : proxies) fs::remove(proxy);

  const std::string second = RunUntil("Sample mission: loot in the small house: ");
  std::vector<fs::path> aside;
  for (const fs::directory_entry& entry : fs::directory_iterator(Storage())) {
    if (entry.path().filename().string().rfind("demo.SampleIsland-", 0) == 0) aside.push_back(entry.path());
  }
  ASSERT_EQ(aside.size(), 1u) << "the stored set is kept beside the new one\n" << second;
  EXPECT_NE(second.find("!!! [Storage] \"storage_1/demo.SampleIsland\" was not loaded, as no proxy file was "
                        "read: it is kept whole as \"storage_1/" +
                        aside[0].filename().string() + "\", and a new storage starts in its place"),
            std::string::npos)
      << second;
  EXPECT_TRUE(FilesBelow(aside[0]) == files) << "every file of the set as the first run left it";

  fs::remove_all(set);
  fs::rename(aside[0], set);
  const std::string third = RunUntil("Sample mission: loot in the small house: ");
  EXPECT_EQ(NumberAfter(third, R"(LootRespawner\[PRIOutpost\]: Initial loot:(\d+))"), 0)
      << "the restored loot is not placed again\n" << third;
  EXPECT_EQ(NumberAfter(third, R"(Sample mission: loot in the small house: (\d+))"), 4) << third;
  const std::map<int32_t, StoredLoot> again = ById(StoredLootAroundTheHouse(set));
  ASSERT_EQ(again.size(), 4u) << third;
  for (const auto& [id, loot] : stored) {
    SCOPED_TRACE(loot.type + " " + std::to_string(id));
    const auto found = again.find(id);
    ASSERT_NE(found, again.end()) << "the same item under the same id";
    EXPECT_FLOAT_EQ(found->second.x, loot.x);
    EXPECT_FLOAT_EQ(found->second.z, loot.z);
    EXPECT_LE(found->second.lifetime, loot.lifetime);
  }
}

// An item in a stored container's cargo: its cell and whether it is a hammer.
struct StoredCargoItem {
  int32_t row = -1;
  int32_t column = -1;
  bool hammer = false;
  bool operator==(const StoredCargoItem&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StoredCargoItem& item) {
  return out << (item.hammer ? "hammer" : "other") << " at row " << item.row << ", column " << item.column;
}

// A stored backpack lying in the world: where, under which id, and its cargo.
struct StoredBackpack {
  int32_t persistentId = 0;
  float x = 0.0f;
  float z = 0.0f;
  std::vector<StoredCargoItem> cargo;
};

// A length-prefixed type name as the payloads hold it.
std::string StoredTypeName(const std::string& type) {
  std::string pattern(4, '\0');
  const auto length = static_cast<int32_t>(type.size());
  std::memcpy(pattern.data(), &length, 4);
  return pattern + type;
}

// The cargo of the backpack whose payload's type name ends at `at`: behind
// the name come the lifetime, the source kind, the event spawn index and
// the archive (its size, then its bytes); then the cargo count and, per
// entry, a present byte, the row, the column and the nested item record,
// which starts with the file offset of its end. None when it does not read.
std::optional<std::vector<StoredCargoItem>> StoredCargoAfter(const std::string& bytes, size_t at) {
  const auto fits = [&](size_t offset, size_t size) { return offset <= bytes.size() && size <= bytes.size() - offset; };
  size_t p = at + 12;
  if (!fits(p, 4)) return std::nullopt;
  const int32_t archive = At<int32_t>(bytes, p);
  if (archive < 0) return std::nullopt;
  p += 4 + static_cast<size_t>(archive);
  if (!fits(p, 4)) return std::nullopt;
  const int32_t count = At<int32_t>(bytes, p);
  p += 4;
  if (count < 0 || count > 64) return std::nullopt;
  std::vector<StoredCargoItem> cargo;
  for (int32_t i = 0; i < count; ++i) {
    if (!fits(p, 1)) return std::nullopt;
    if (bytes[p++] == 0) continue;
    if (!fits(p, 12)) return std::nullopt;
    StoredCargoItem item;
    item.row = At<int32_t>(bytes, p);
    item.column = At<int32_t>(bytes, p + 4);
    p += 8;
    const int32_t end = At<int32_t>(bytes, p);
    if (end <= static_cast<int32_t>(p) || static_cast<size_t>(end) > bytes.size()) return std::nullopt;
    item.hammer = bytes.substr(p, static_cast<size_t>(end) - p).find(StoredTypeName("Hammer")) != std::string::npos;
    cargo.push_back(item);
    p = static_cast<size_t>(end);
  }
  return cargo;
}

// The backpacks stored in the dynamic files within `radius` of (x, z), by
// persistent id (one on a cell border is in two files); a record whose
// cargo does not read fails the test.
std::map<int32_t, StoredBackpack> StoredBackpacksNear(const fs::path& folder, float x, float z, float radius) {
  std::map<int32_t, StoredBackpack> found;
  if (!fs::exists(folder)) return found;
  constexpr size_t kTransformBytes = 12 * sizeof(float);
  const std::string pattern = StoredTypeName("Backpack_Sample");
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("dynamic_", 0) != 0) continue;
    const std::string bytes = TempDir::Read(entry.path());
    for (size_t at = bytes.find(pattern); at != std::string::npos; at = bytes.find(pattern, at + 1)) {
      if (at < 8 + kTransformBytes || At<int32_t>(bytes, at - 8) != 2) continue;
      StoredBackpack backpack;
      backpack.persistentId = At<int32_t>(bytes, at - 4);
      const size_t position = at - 8 - kTransformBytes;
      backpack.x = At<float>(bytes, position);
      backpack.z = At<float>(bytes, position + 8);
      if (std::hypot(backpack.x - x, backpack.z - z) >= radius) continue;
      const std::optional<std::vector<StoredCargoItem>> cargo = StoredCargoAfter(bytes, at + pattern.size());
      EXPECT_TRUE(cargo) << "the backpack's cargo in " << entry.path();
      if (cargo) backpack.cargo = *cargo;
      found[backpack.persistentId] = backpack;
    }
  }
  return found;
}

int StoredHammers(const StoredBackpack& backpack) {
  return static_cast<int>(std::count_if(backpack.cargo.begin(), backpack.cargo.end(),
                                        [](const StoredCargoItem& item) { return item.hammer; }));
}

// The archives of the sample magazines stored in the dynamic files within
// `radius` of (x, z): behind the type name come the lifetime, the source
// kind, the event spawn index and the archive's size and bytes, whose
// "ammoInfo" names one class "Item<n>" per round.
std::vector<std::string> StoredMagazineArchivesNear(const fs::path& folder, float x, float z, float radius) {
  std::vector<std::string> found;
  if (!fs::exists(folder)) return found;
  constexpr size_t kTransformBytes = 12 * sizeof(float);
  const std::string pattern = StoredTypeName("Mag_Sample30");
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("dynamic_", 0) != 0) continue;
    const std::string bytes = TempDir::Read(entry.path());
    for (size_t at = bytes.find(pattern); at != std::string::npos; at = bytes.find(pattern, at + 1)) {
      if (at < 8 + kTransformBytes || At<int32_t>(bytes, at - 8) != 2) continue;
      const size_t position = at - 8 - kTransformBytes;
      if (std::hypot(At<float>(bytes, position) - x, At<float>(bytes, position + 8) - z) >= radius) continue;
      const size_t size = at + pattern.size() + 12;
      if (size + 4 > bytes.size()) continue;
      const int32_t archive = At<int32_t>(bytes, size);
      if (archive < 0 || size + 4 + static_cast<size_t>(archive) > bytes.size()) continue;
      found.push_back(bytes.substr(size + 4, static_cast<size_t>(archive)));
    }
  }
  return found;
}

// Whether the archive names the round class.
bool NamesRound(const std::string& archive, int round) {
  const std::string name = "Item" + std::to_string(round);
  return archive.find(std::string(name.c_str(), name.size() + 1)) != std::string::npos;
}

// The sample mission's script lays a backpack by the quay and packs a
// hammer and two cans into it. The economy stores it with its cargo, and
// after a restart (where the script lays its new backpack elsewhere) the
// stored one is back at its place under its id with the hammer at its cell.
TEST_F(EconomyStorageProcess, ABackpackAScriptPlacedComesBackWithItsHammerAtItsCell) {
  constexpr float kBackpackX = 412.0f;
  constexpr float kBackpackZ = 160.0f;
  std::map<int32_t, StoredBackpack> first;
  RunUntil(
      [&](const std::string&) {
        first = StoredBackpacksNear(Storage(), kBackpackX, kBackpackZ, 1.0f);
        return first.size() == 1 && StoredHammers(first.begin()->second) == 1;
      },
      "the backpack stored with its hammer", std::chrono::seconds(180));
  // The end's save writes it again; that is what the next start reads.
  first = StoredBackpacksNear(Storage(), kBackpackX, kBackpackZ, 1.0f);
  ASSERT_EQ(first.size(), 1u);
  const StoredBackpack& stored = first.begin()->second;
  ASSERT_EQ(stored.cargo.size(), 3u) << "the hammer and the two cans";
  ASSERT_EQ(StoredHammers(stored), 1);

  Replace(dir_.File("scripts") / "Mission" / "sample_mission.c", "\"412 0 160\"", "\"412 0 170\"");
  const std::string second = RunUntil(
      [](const std::string& report) {
        return report.find("Sample mission: loot in the small house: ") != std::string::npos &&
               report.find("Sample mission: the backpack's inventory walk lists") != std::string::npos;
      },
      "the storage read and the new backpack made", std::chrono::seconds(120));
  // Every record is restored as an entity: one the load refused would be
  // kept and written back as it was, and the files alone would not tell.
  EXPECT_NE(second.find(" items loaded, "), std::string::npos) << second;
  for (const char* refused : {"Storage record of \"Backpack_Sample\" refused", "Unable to load/ entity",
                              "no longer matches its type", "!!! Storage record at", "Serious stream damage",
                              "Inventory content reduced"}) {
    EXPECT_EQ(second.find(refused), std::string::npos) << refused << "\n" << second;
  }
  const std::map<int32_t, StoredBackpack> again = StoredBackpacksNear(Storage(), kBackpackX, kBackpackZ, 1.0f);
  ASSERT_EQ(again.size(), 1u) << "the stored backpack, once\n" << second;
  const StoredBackpack& restored = again.begin()->second;
  EXPECT_EQ(restored.persistentId, stored.persistentId);
  EXPECT_FLOAT_EQ(restored.x, stored.x);
  EXPECT_FLOAT_EQ(restored.z, stored.z);
  EXPECT_EQ(restored.cargo, stored.cargo) << "each item at the cell it was stored at";
  EXPECT_EQ(StoredBackpacksNear(Storage(), kBackpackX, 170.0f, 1.0f).size(), 1u) << "the script's new one";
}

// A script lays a sample magazine by the quay and sets its count to 17;
// the economy stores it with its rounds (the archive's classes Item0 to
// Item16), and after a restart (where the script lays its new one
// elsewhere) the stored magazine is restored and written back with the
// same 17 rounds.
TEST_F(EconomyStorageProcess, AMagazineAScriptPlacedComesBackWithItsSeventeenRounds) {
  constexpr float kMagazineX = 416.0f;
  constexpr float kMagazineZ = 160.0f;
  const fs::path script = dir_.File("scripts") / "Mission" / "sample_mission.c";
  const std::string walk = "\t\tPrint(\"Sample mission: the backpack's inventory walk lists";
  Replace(script, walk,
          "\t\tMagazine magazine = GetGame().CreateObject(\"Mag_Sample30\", \"416 0 160\", false, false);\n"
          "\t\tmagazine.SetAmmoCount(17);\n"
          "\t\tPrint(\"Sample mission: a magazine of \" + magazine.GetAmmoCount().ToString() + \" rounds\");\n" +
              walk);
  const auto seventeen = [](const std::vector<std::string>& archives) {
    return archives.size() == 1 && NamesRound(archives[0], 16) && !NamesRound(archives[0], 17);
  };
  const std::string first = RunUntil(
      [&](const std::string&) { return seventeen(StoredMagazineArchivesNear(Storage(), kMagazineX, kMagazineZ, 1.0f)); },
      "the magazine stored with 17 rounds", std::chrono::seconds(180));
  EXPECT_NE(first.find("Sample mission: a magazine of 17 rounds"), std::string::npos) << first;
  const std::vector<std::string> stored = StoredMagazineArchivesNear(Storage(), kMagazineX, kMagazineZ, 1.0f);
  ASSERT_TRUE(seventeen(stored)) << first;

  Replace(script, "\"416 0 160\"", "\"416 0 170\"");
  const std::string second = RunUntil(
      [](const std::string& report) {
        return report.find("Sample mission: a magazine of 17 rounds") != std::string::npos &&
               report.find(" items loaded, ") != std::string::npos;
      },
      "the storage read and the new magazine made", std::chrono::seconds(120));
  for (const char* refused : {"Storage record of \"Mag_Sample30\" refused", "Unable to load/ entity",
                              "no longer matches its type", "!!! Storage record at", "cartridge list refused"}) {
    EXPECT_EQ(second.find(refused), std::string::npos) << refused << "\n" << second;
  }
  const std::vector<std::string> again = StoredMagazineArchivesNear(Storage(), kMagazineX, kMagazineZ, 1.0f);
  EXPECT_TRUE(seventeen(again)) << again.size() << " stored, naming round 17: "
                                << (!again.empty() && NamesRound(again[0], 16)) << ", round 30: "
                                << (!again.empty() && NamesRound(again[0], 29)) << "\n" << second;
  EXPECT_TRUE(seventeen(StoredMagazineArchivesNear(Storage(), kMagazineX, 170.0f, 1.0f))) << "the script's new one";
}

}  // namespace economy_storage_process_test
