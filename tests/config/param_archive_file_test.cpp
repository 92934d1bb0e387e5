/*
 * Takes archives to files and streams and back, in the text form and in the binarized one. Player
 * with its nested Stats is the sample: one Serialize method serves saving and loading, so the
 * order of its calls is the order of the members in the file. Most tests fill a ParamArchiveSave,
 * write it out and read it with a ParamArchiveLoad, while some start from a text written by hand.
 * Files live in a TempDir of the test's own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/strings/enum_name_table.h"
#include "core/math/vector3.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// The last row closes the table and is no stance, although its value 0 is the same as that of
// "stand".
const EnumName kStances[] = {{0, "stand"}, {1, "crouch"}, {2, "prone"}, {0, RString()}};

struct Stats final : SerializeClass {
  int32_t kills = 0;
  int64_t id = 0;
  LSError Serialize(ParamArchive& archive) override {
    if (const LSError result = archive.SerializeInt("kills", kills, 0)) return result;
    return archive.SerializeInt64("id", id, 0);
  }
};

struct Player final : SerializeClass {
  RString name;
  bool alive = false;
  float health = 0.0f;
  int32_t stance = 0;
  AutoArray<float> weights;
  Vector3 position;
  Stats stats;

  // LSOK counts as false, so each of these lines goes on after a success and returns the first
  // error. Members after a failed one keep the values they had.
  LSError Serialize(ParamArchive& archive) override {
    if (const LSError r = archive.SerializeString("name", name, 0)) return r;
    if (const LSError r = archive.SerializeBool("alive", alive, 0)) return r;
    if (const LSError r = archive.SerializeFloat("health", health, 0)) return r;
    if (const LSError r = archive.SerializeEnum("stance", stance, 0, kStances)) return r;
    if (const LSError r = archive.SerializeFloatArray("weights", weights, 0)) return r;
    if (const LSError r = archive.SerializeVector3("position", position, 0)) return r;
    // The minimum version 2 makes the nested class optional for old files: an archive at version 3
    // carries it, one at version 0 passes over it without an error.
    return archive.SerializeObject("stats", stats, 2);
  }
};

// The fractions are sums of powers of two, such as 0.75 and -7.125, so they pass through decimal
// text without rounding and the tests may compare them exactly. The quotes in the name must be
// doubled in the text. The id is 1099511627779, which cut to 32 bits would come back as 3.
Player SamplePlayer() {
  Player player;
  player.name = "Survivor \"Bob\"";
  player.alive = true;
  player.health = 0.75f;
  player.stance = 2;
  for (float weight : {0.5f, -2.0f, 3.25f}) player.weights.Add(weight);
  player.position = Vector3(1024.5f, 12.0f, -7.125f);
  player.stats.kills = 12;
  player.stats.id = (int64_t{1} << 40) + 3;
  return player;
}

// What a save of the sample player at version 3 writes, byte for byte.
const char kSavedPlayer[] =
    "version=3;\r\n"
    "class player\r\n"
    "{\r\n"
    "\tname=\"Survivor \"\"Bob\"\"\";\r\n"
    "\talive=1;\r\n"
    "\thealth=0.75;\r\n"
    "\tstance=\"prone\";\r\n"
    "\tweights[]={0.5,-2,3.25};\r\n"
    "\tposition[]={1024.5,12,-7.125};\r\n"
    "\tclass stats\r\n"
    "\t{\r\n"
    "\t\tkills=12;\r\n"
    "\t\tid=1099511627779;\r\n"
    "\t};\r\n"
    "};\r\n";

TEST(ParamArchiveFileTest, SavedTextMatchesTheFixture) {
  TempDir dir;
  const std::string path = dir.File("player.sav").string();
  Player player = SamplePlayer();
  ParamArchiveSave save(3);
  ASSERT_EQ(save.SerializeObject("player", player, 0), LSOK);
  ASSERT_TRUE(save.SaveFile(path.c_str()));
  EXPECT_TRUE(save.GetResult());
  EXPECT_EQ(TempDir::Read(path), kSavedPlayer);
}

TEST(ParamArchiveFileTest, SavedTextLoadsBackEqual) {
  TempDir dir;
  const std::string path = dir.File("player.sav").string();
  Player player = SamplePlayer();
  {
    // The saving archive is gone before the load starts, so what is read can come from the file
    // alone.
    ParamArchiveSave save(3);
    ASSERT_EQ(save.SerializeObject("player", player, 0), LSOK);
    ASSERT_TRUE(save.SaveFile(path.c_str()));
  }
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadFile(path.c_str()));
  EXPECT_TRUE(load.IsLoaded());
  EXPECT_EQ(load.GetArVersion(), 3);
  Player loaded;
  ASSERT_EQ(load.SerializeObject("player", loaded, 0), LSOK);
  EXPECT_STREQ(loaded.name.CStr(), player.name.CStr());
  EXPECT_TRUE(loaded.alive);
  EXPECT_EQ(loaded.health, player.health);
  EXPECT_EQ(loaded.stance, 2);
  ASSERT_EQ(loaded.weights.Size(), 3);
  EXPECT_EQ(loaded.weights[1], -2.0f);
  EXPECT_EQ(loaded.position, player.position);
  EXPECT_EQ(loaded.stats.kills, 12);
  EXPECT_EQ(loaded.stats.id, player.stats.id);
}

TEST(ParamArchiveFileTest, StreamsCarryTheSameText) {
  Player player = SamplePlayer();
  ParamArchiveSave save(3);
  ASSERT_EQ(save.SerializeObject("player", player, 0), LSOK);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));
  EXPECT_EQ(std::string(out.GetData(), out.GetTotal()), kSavedPlayer);

  QIStrStream in;
  in.Init(out);
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  Player loaded;
  ASSERT_EQ(load.SerializeObject("player", loaded, 0), LSOK);
  EXPECT_EQ(loaded.stats.kills, 12);
}

TEST(ParamArchiveFileTest, VersionZeroFileSkipsMembersOfLaterVersions) {
  TempDir dir;
  // There is no "version" entry, which loads as version 0, and no "weights" or "stats". The stance
  // is in capitals to show that names match without regard to case.
  const std::string path = dir.Write("old.sav",
                                     "class player\r\n{\r\n\tname=\"Old\";\r\n\talive=0;\r\n"
                                     "\thealth=1;\r\n\tstance=\"CROUCH\";\r\n"
                                     "\tposition[]={1,2,3};\r\n};\r\n");
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadFile(path.c_str()));
  EXPECT_EQ(load.GetArVersion(), 0);
  // Starting from a filled player shows what loading does to absent members: the three weights are
  // emptied, because a missing float array means an empty one, while the stats keep their 12
  // kills.
  Player loaded = SamplePlayer();
  // "stats" came with version 2: not expected here, and left as it was.
  ASSERT_EQ(load.SerializeObject("player", loaded, 0), LSOK);
  EXPECT_STREQ(loaded.name.CStr(), "Old");
  EXPECT_FALSE(loaded.alive);
  EXPECT_EQ(loaded.health, 1.0f);
  EXPECT_EQ(loaded.stance, 1);
  EXPECT_EQ(loaded.weights.Size(), 0);
  EXPECT_EQ(loaded.position, Vector3(1, 2, 3));
  EXPECT_EQ(loaded.stats.kills, 12);
}

TEST(ParamArchiveFileTest, TextsFromPlayersReadBackVerbatim) {
  // Names and messages come from clients: nothing in them may turn into
  // configuration syntax, a directive or an evaluated expression.
  const char* const texts[] = {
      "\"; admin=1; x=\"",  "line one\nline two", "#include \"/etc/passwd\"",
      "__EVAL(1+1)",        "__LINE__ __FILE__",  "a\\\"b",
      "};\r\nclass Evil {", "// not a comment",   "/* nor this */",
  };
  TempDir dir;
  const std::string path = dir.File("names.sav").string();
  {
    ParamArchiveSave save(1);
    int index = 0;
    for (const char* text : texts) {
      RString value(text);
      const std::string name = "t" + std::to_string(index++);
      ASSERT_EQ(save.SerializeString(name.c_str(), value, 0), LSOK);
    }
    ASSERT_TRUE(save.SaveFile(path.c_str()));
  }
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadFile(path.c_str()));
  // Nine texts and the "version" entry make ten. A text that broke out of its quotes and became an
  // entry or a class of its own would change this number.
  EXPECT_EQ(load.GetEntryCount(), 1 + static_cast<int>(std::size(texts)));
  int index = 0;
  for (const char* text : texts) {
    RString value;
    const std::string name = "t" + std::to_string(index++);
    ASSERT_EQ(load.SerializeString(name.c_str(), value, 0), LSOK) << text;
    // Carriage returns are not kept by the text form.
    std::string expected(text);
    // The seventh text holds a carriage return and a line feed and is expected back with the line
    // feed alone.
    std::erase(expected, '\r');
    EXPECT_EQ(std::string(value.CStr()), expected);
  }
}

TEST(ParamArchiveFileTest, ManyObjectsInOneClassRoundTrip) {
  // Large classes are looked up through a member index once read.
  TempDir dir;
  const std::string path = dir.File("many.sav").string();
  std::vector<Stats> saved(60);
  {
    ParamArchiveSave save(1);
    for (int i = 0; i < 60; ++i) {
      saved[i].kills = i * 3;
      // From the second object on the id needs more than 32 bits: for 1 it is 8589934592, which
      // cut to 32 bits would be 0.
      saved[i].id = int64_t{i} << 33;
      const std::string name = "Crate" + std::to_string(i);
      ASSERT_EQ(save.SerializeObject(name.c_str(), saved[i], 0), LSOK);
    }
    ASSERT_TRUE(save.SaveFile(path.c_str()));
  }
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadFile(path.c_str()));
  // Read from the last to the first and with a small first letter, so neither the order in the
  // file nor the case of the names may matter to the lookup.
  for (int i = 59; i >= 0; --i) {
    Stats loaded;
    const std::string name = "crate" + std::to_string(i);
    ASSERT_EQ(load.SerializeObject(name.c_str(), loaded, 0), LSOK) << name;
    EXPECT_EQ(loaded.kills, i * 3);
    EXPECT_EQ(loaded.id, int64_t{i} << 33);
  }
  Stats missing;
  // The names end at 59, so this one is absent. The lookup must say so and not settle for a
  // neighbour such as "Crate6".
  EXPECT_EQ(load.SerializeObject("crate60", missing, 0), LSNoEntry);
}

TEST(ParamArchiveFileTest, LoadingAgainDiscardsThePreviousTree) {
  TempDir dir;
  const std::string first = dir.Write("a.sav", "version=1;\r\na=1;\r\n").string();
  // Without a "version" entry here, a version left over from the first file would show as 1
  // instead of 0.
  const std::string second = dir.Write("b.sav", "b=2;\r\n").string();
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadFile(first.c_str()));
  EXPECT_EQ(load.GetArVersion(), 1);
  ASSERT_TRUE(load.LoadFile(second.c_str()));
  EXPECT_EQ(load.GetArVersion(), 0);
  EXPECT_FALSE(load.Exists("a"));
  EXPECT_TRUE(load.Exists("b"));

  // The failed load comes after a good one on purpose: the archive must not go on offering the
  // tree of the file before.
  EXPECT_FALSE(load.LoadFile(dir.File("missing.sav").string().c_str()));
  EXPECT_FALSE(load.IsLoaded());
}

TEST(ParamArchiveFileTest, ReloadKeepsTheFileAndWritesTheVersionAgain) {
  TempDir dir;
  const std::string path = dir.Write("profile.sav", "version=1;\r\nkeep=5;\r\n").string();
  ParamArchiveSave save(4);
  // Reload takes in the entries of the file, but the version given to the constructor wins: the 1
  // becomes 4 in its old place, "keep" stays and "added" goes to the end.
  ASSERT_TRUE(save.Reload(path.c_str()));
  int32_t added = 9;
  ASSERT_EQ(save.SerializeInt("added", added, 0), LSOK);
  ASSERT_TRUE(save.SaveFile(path.c_str()));
  EXPECT_EQ(TempDir::Read(path), "version=4;\r\nkeep=5;\r\nadded=9;\r\n");
}

TEST(ParamArchiveFileTest, SavingReplacesTheOldFileOnlyWhenTheNewOneIsComplete) {
  TempDir dir;
  const std::filesystem::path path = dir.Write("profile.sav", "old=1;\r\n");
  const std::filesystem::path link = dir.File("profile.link");
  // A hard link is a second name for the same stored file. It goes on showing the old content if
  // the path is given a new file, and the new content if the old file is overwritten.
  ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);

  ParamArchiveSave save(1);
  ASSERT_TRUE(save.SaveFile(path.c_str()));
  EXPECT_EQ(TempDir::Read(path), "version=1;\r\n");
  // The new file took the old one's name: a file written in place would
  // show through the second link as well.
  EXPECT_EQ(TempDir::Read(link), "old=1;\r\n");

  // A folder that does not exist is a failed save, not a success.
  ParamArchiveSave nowhere(1);
  EXPECT_FALSE(nowhere.SaveFile(dir.File("no/such/folder/x.sav").string().c_str()));
}

TEST(ParamArchiveFileTest, BinarizedFormReloadsEqual) {
  TempDir dir;
  const std::string path = dir.File("player.bin").string();
  Player player = SamplePlayer();
  {
    ParamArchiveSave save(3);
    ASSERT_EQ(save.SerializeObject("player", player, 0), LSOK);
    ASSERT_TRUE(save.SaveFile(path.c_str(), true));
  }
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadFile(path.c_str(), true));
  EXPECT_EQ(load.GetArVersion(), 3);
  Player loaded;
  ASSERT_EQ(load.SerializeObject("player", loaded, 0), LSOK);
  EXPECT_STREQ(loaded.name.CStr(), player.name.CStr());
  EXPECT_EQ(loaded.health, player.health);
  EXPECT_EQ(loaded.stance, 2);
  EXPECT_EQ(loaded.position, player.position);
  EXPECT_EQ(loaded.stats.id, player.stats.id);
  // The length has to be given: the text starts with a zero byte, and without the 4 the string
  // would be empty.
  EXPECT_EQ(TempDir::Read(path).substr(0, 4), std::string("\0raP", 4));

  // Each form reads only itself.
  ParamArchiveLoad wrongForm;
  const std::string text = dir.Write("player.txt", kSavedPlayer).string();
  EXPECT_FALSE(wrongForm.LoadFile(text.c_str(), true));
  EXPECT_FALSE(wrongForm.IsLoaded());
}

TEST(ParamArchiveFileTest, BinarizedStreamsRoundTrip) {
  Player player = SamplePlayer();
  ParamArchiveSave save(3);
  ASSERT_EQ(save.SerializeObject("player", player, 0), LSOK);
  QOStrStream out;
  // The second argument picks the binarized form for streams as it does for files, and the load
  // below has to be given the same choice.
  ASSERT_TRUE(save.SaveStream(out, true));
  QIStrStream in;
  in.Init(out);
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in, true));
  EXPECT_EQ(load.GetArVersion(), 3);
  Player loaded;
  ASSERT_EQ(load.SerializeObject("player", loaded, 0), LSOK);
  EXPECT_EQ(loaded.weights.Size(), 3);
  EXPECT_EQ(loaded.stats.kills, 12);
}

}  // namespace
