// The statistics consent file: per-user state in one JSON file shared by
// every user, read within its caps, written whole in place of the old one,
// other users' entries untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <rapidjson/document.h>

#include "services/statistics/stats_services/stats_json.h"
#include "services/telemetry/statistics_user_file.h"
#include "tests/support/temp_dir.h"

namespace statistics_user_file_test {

using vorn::test::TempDir;

class StatisticsUserFileTest : public ::testing::Test {
 protected:
  // The file lies in a subfolder of the folder handed to StatisticsUserFile, not directly in it.
  std::filesystem::path File() const { return dir_.File("Vorn/stats.Vorn.json"); }
  void WriteFile(const std::string& text) const { dir_.Write("Vorn/stats.Vorn.json", text); }
  rapidjson::Document Read() const {
    rapidjson::Document document;
    // A parse failure is reported with the file's text, but the document is still returned, as a
    // method with a result cannot use ASSERT.
    EXPECT_TRUE(StatisticsLib::ParseStatsJson(TempDir::Read(File()), document))
        << TempDir::Read(File());
    return document;
  }
  // Gives revision/reason/source, the order of the members in the file. StatsChangeRecord is
  // written revision, source, reason, so the last two numbers swap places between the two kinds of
  // check.
  static std::string Record(const rapidjson::Value& record) {
    return std::to_string(record["statsChangeRev"].GetInt()) + "/" +
           std::to_string(record["statsChangeReason"].GetInt()) + "/" +
           std::to_string(record["statsChangeSource"].GetInt());
  }

  TempDir dir_;
};

TEST_F(StatisticsUserFileTest, WithoutAFileTheUserIsNewAndTheFirstSaveWritesTheEntry) {
  StatisticsUserFile file("u1", true, dir_.Path().string());
  EXPECT_TRUE(file.IsNewUser());
  EXPECT_TRUE(file.IsEnabled());
  // The folder is there after construction, before the first Save.
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("Vorn"))) << "the folder is made";
  ASSERT_TRUE(file.Save());
  const rapidjson::Document document = Read();
  const rapidjson::Value& user = document["users"]["u1"];
  EXPECT_TRUE(user["statsEnabled"].GetBool());
  EXPECT_EQ(user["statsHistory"]["statsRevision"].GetInt(), kStatsFileRevision);
  // Revision -1 with zeros marks a change that has not happened yet.
  EXPECT_EQ(Record(user["statsHistory"]["statsEnabled"]), "-1/0/0");
  EXPECT_EQ(Record(user["statsHistory"]["statsDisabled"]), "-1/0/0");
  EXPECT_NE(TempDir::Read(File()).find("\n    \"users\": {"), std::string::npos)
      << "pretty, four spaces";
}

TEST_F(StatisticsUserFileTest, SwitchingOffRecordsTheChangeAndKeepsOtherUsers) {
  WriteFile(R"({"users":{"other":{"statsEnabled":false,"custom":[1,2]},"u1":{"statsEnabled":true}},"note":"kept"})");
  {
    StatisticsUserFile file("u1", true, dir_.Path().string());
    EXPECT_FALSE(file.IsNewUser());
    // SetEnabled writes the file itself: no Save follows, yet the new state is read back from disk
    // below. The entry had no history, so the change record is added to it.
    ASSERT_TRUE(file.SetEnabled(false, 2));
  }
  const rapidjson::Document document = Read();
  EXPECT_STREQ(document["note"].GetString(), "kept");
  // The other user's entry holds a member this code does not know. It must come back with the same
  // text, so an entry may not be rebuilt from known members alone.
  EXPECT_EQ(StatisticsLib::WriteStatsJson(document["users"]["other"]),
            R"({"statsEnabled":false,"custom":[1,2]})");
  const rapidjson::Value& user = document["users"]["u1"];
  EXPECT_FALSE(user["statsEnabled"].GetBool());
  EXPECT_EQ(Record(user["statsHistory"]["statsDisabled"]), "142963/2/1");
  auto member = document["users"].MemberBegin();
  EXPECT_STREQ(member->name.GetString(), "other") << "members keep their order";

  StatisticsUserFile again("u1", true, dir_.Path().string());
  EXPECT_FALSE(again.IsEnabled());
  // Source 1 and reason 2, the same change that reads "142963/2/1" in the file. The reason is the
  // 2 passed to SetEnabled.
  EXPECT_EQ(again.DisabledChange(), (StatsChangeRecord{142963, 1, 2}));
  EXPECT_TRUE(again.SetEnabled(false, 2)) << "no change";
}

TEST_F(StatisticsUserFileTest, ADisabledUserWithoutARevisionIsSwitchedBackOn) {
  WriteFile(R"({"users":{"u1":{"statsEnabled":false,"statsHistory":{"statsDisabled":{"statsChangeRev":100,"statsChangeReason":2,"statsChangeSource":1}}}}})");
  StatisticsUserFile file("u1", true, dir_.Path().string());
  // The history has no statsRevision, so the stored false is not kept. The constructor switches
  // the user on, records that with reason 1, and leaves the old disabled record in place.
  EXPECT_TRUE(file.IsEnabled());
  EXPECT_EQ(file.EnabledChange(), (StatsChangeRecord{142963, 1, 1}));
  EXPECT_EQ(file.DisabledChange(), (StatsChangeRecord{100, 1, 2}));
  // Neither Save nor SetEnabled was called, so the correction was written by the constructor. With
  // the revision now in the file, a later switch-off is kept, as the reopened file in the test
  // above shows.
  const rapidjson::Document document = Read();
  EXPECT_TRUE(document["users"]["u1"]["statsEnabled"].GetBool());
  EXPECT_EQ(document["users"]["u1"]["statsHistory"]["statsRevision"].GetInt(), 142963);
}

TEST_F(StatisticsUserFileTest, OutOfRangeReasonsAndWrongTypesAreIgnored) {
  WriteFile(R"({"users":{"u1":{"statsEnabled":"no","statsHistory":{"statsRevision":142963,"statsEnabled":{"statsChangeRev":5,"statsChangeReason":7,"statsChangeSource":"x"}}}}})");
  StatisticsUserFile file("u1", true, dir_.Path().string());
  EXPECT_TRUE(file.IsEnabled());
  // Members are judged one by one: revision 5 is taken, while reason 7 and the text "x" leave
  // their zeros. Likewise "no" is not a boolean, so the user stays enabled.
  EXPECT_EQ(file.EnabledChange(), (StatsChangeRecord{5, 0, 0})) << "reason 7 keeps the old value";
}

struct BadFileCase {
  const char* name;
  std::string text;
  // Whether a save may write the file.
  bool saves;
};

class StatisticsUserFileBadTest : public StatisticsUserFileTest,
                                  public ::testing::WithParamInterface<BadFileCase> {};

// In all cases the user starts as new and enabled. What differs is whether the file may be
// replaced: text that does not parse is overwritten, while a file that is too large or has an
// unexpected shape is kept.
TEST_P(StatisticsUserFileBadTest, BadFilesLeaveTheStateInMemory) {
  WriteFile(GetParam().text);
  StatisticsUserFile file("u1", true, dir_.Path().string());
  EXPECT_TRUE(file.IsEnabled());
  EXPECT_TRUE(file.IsNewUser());
  // False means that the change did not reach the disk; the state in memory has changed all the
  // same, as the next check shows.
  EXPECT_EQ(file.SetEnabled(false, 2), GetParam().saves);
  EXPECT_FALSE(file.IsEnabled()) << "the state in memory follows the switch";
  if (!GetParam().saves) {
    EXPECT_EQ(TempDir::Read(File()), GetParam().text) << "left as it was";
  }
}

std::string ManyUsers() {
  std::string text = R"({"users":{)";
  // The fillers alone use up the limit, so "u1" comes one entry too late. Its false is not seen,
  // and the user counts as new and enabled.
  for (size_t i = 0; i < kStatsUserFileUserLimit; ++i) text += "\"x" + std::to_string(i) + "\":{},";
  return text + R"("u1":{"statsEnabled":false}}})";
}

// "TooDeep" is well-formed JSON that is refused for its 100 nested arrays. In "LargerThanTheCap"
// the padding alone is as long as the limit, and the ten characters around it push the file over.
INSTANTIATE_TEST_SUITE_P(
    Files, StatisticsUserFileBadTest,
    ::testing::Values(BadFileCase{"NotJson", "{\"users\":", true},
                      BadFileCase{"TooDeep", std::string(100, '[') + std::string(100, ']'), true},
                      BadFileCase{"UsersOfTheWrongType", R"({"users":[1]})", false},
                      BadFileCase{"LargerThanTheCap",
                                  "{\"pad\":\"" + std::string(kStatsUserFileByteLimit, 'p') + "\"}",
                                  false},
                      // The user lies past the entries looked at.
                      BadFileCase{"UserBeyondTheUserCap", ManyUsers(), false}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return info.param.name; });

TEST_F(StatisticsUserFileTest, WithoutFileAccessNothingIsReadOrWritten) {
  WriteFile(R"({"users":{"u1":{"statsEnabled":false}}})");
  StatisticsUserFile file("u1", false, dir_.Path().string());
  // The file says false, so true here proves that it was not read.
  EXPECT_TRUE(file.IsEnabled());
  EXPECT_TRUE(file.SetEnabled(false, 2));
  // SetEnabled succeeds without file access because the state in memory is all there is to change,
  // while an explicit Save reports false.
  EXPECT_FALSE(file.Save());
  EXPECT_EQ(TempDir::Read(File()), R"({"users":{"u1":{"statsEnabled":false}}})");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.File("Vorn"))) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u) << "no temporary file left";
}

}  // namespace statistics_user_file_test
