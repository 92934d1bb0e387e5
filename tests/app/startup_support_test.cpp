/*
 * Checks the small helpers used at startup: path and version texts, shared strings, stream
 * positions, view distance limits, process flags, folder walks and sorting. Most tests run a table
 * of inputs with expected results and name the failing input in the message. The folder walks hand
 * entries to a callback with an untyped context, and the callback's result decides whether the
 * walk goes on. The process flags are global, so their test saves them first and restores them at
 * the end.
 */
#include "app/startup_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_flags.h"
#include "app/settings_file.h"
#include "banks/search_paths.h"
#include "banks/streams/output_stream.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

TEST(StartupSupportTest, PathAndListTexts) {
  struct Case {
    const char* path;
    size_t extension;
    const char* baseName;
  };
  // The extension is the index of the last '.' in the file name, or the text's length if there is
  // none: "data.d\file" gives 11. The base name instead ends at the first '.', so "file.tar.gz"
  // has its extension at 13 but the base name "file".
  const Case cases[] = {
      {"data\\file.txt", 9, "file"}, {"data\\file.tar.gz", 13, "file"},
      {"data.d\\file", 11, "file"},  // the folder's '.' is not the extension's
      {"C:file.txt", 6, "file"},     // after a drive
      {"C:.hidden", 2, ""},          {"/srv/game/report.RPT", 16, "report"},
      {"noext", 5, "noext"},         {"", 0, ""},
      {"folder\\", 7, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
    EXPECT_STREQ(FileBaseName(c.path).CStr(), c.baseName) << c.path;
  }
  EXPECT_STREQ(FirstListItem("a;b;c").CStr(), "a");
  EXPECT_STREQ(FirstListItem("alone").CStr(), "alone");
  EXPECT_STREQ(FirstListItem(";b").CStr(), "");

  // The null pointer marks the end of the list and must be there. Case is ignored, but the whole
  // name has to match, so "Out" does not find "Outpost".
  const char* const list[] = {"Core", "Outpost", nullptr};
  EXPECT_TRUE(IsNameInList("core", list));
  EXPECT_TRUE(IsNameInList("OUTPOST", list));
  EXPECT_FALSE(IsNameInList("Out", list));
  const char* const empty[] = {nullptr};
  EXPECT_FALSE(IsNameInList("core", empty));
}

TEST(StartupSupportTest, VersionNumberTexts) {
  struct Case {
    const char* text;
    int number;
  };
  // The number is the whole part times 1000 plus three decimal digits. Missing digits count as
  // zeros, so "1.5" is 1500 and "1.05" is 1050; further ones are cut, not rounded, so "1.1239" is
  // 1123. Reading stops at the 'x' of "12.345x".
  const Case cases[] = {
      {"1.05", 1050},   {"2", 2000}, {"0.62", 620}, {"1.5", 1500},      {"1.123", 1123},
      {"1.1239", 1123}, {"", 0},     {"3.", 3000},  {"12.345x", 12345},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseVersionNumber(c.text), c.number) << c.text;
}

TEST(StartupSupportTest, UniqueCharactersCopiesOnlyASharedString) {
  RString original("abc");
  RString shared = original;
  // Both strings share one buffer here, so shared must get its own copy before it is written to,
  // or original would change as well.
  char* const characters = UniqueCharacters(shared);
  ASSERT_NE(characters, nullptr);
  characters[0] = 'x';
  EXPECT_STREQ(shared.CStr(), "xbc");
  EXPECT_STREQ(original.CStr(), "abc");

  RString alone("def");
  const char* const before = alone.CStr();
  // Compares addresses, not text: a string with a single owner keeps its buffer.
  EXPECT_EQ(UniqueCharacters(alone), before);

  RString null;
  EXPECT_EQ(UniqueCharacters(null), nullptr);

  const CountedPair pair = MakeCountedPair(RString("a"), RString("b"));
  EXPECT_STREQ(pair.first.CStr(), "a");
  EXPECT_STREQ(pair.second.CStr(), "b");
}

TEST(StartupSupportTest, StreamPositionFromAPointerIntoItsBuffer) {
  QOStrStream stream;
  stream.Write("hello world", 11);
  // Offset 6 is the 'w' of "world", so the next write replaces those five characters and leaves
  // "hello " as it was.
  SetStreamPosition(stream, stream.GetData() + 6);
  stream.Write("there", 5);
  EXPECT_EQ(std::string(stream.GetData(), 11), "hello there");
}

TEST(StartupSupportTest, ViewDistance) {
  struct Case {
    float set;
    float stored;
    float clamped;
    float capped;
  };
  // Setting keeps the value within 1 to 2000. From the stored value, the clamped one is raised to
  // at least 100 and the capped one is held to at most 70: 50 is stored as 50, clamped to 100 and
  // capped to 50.
  const Case cases[] = {
      {0.5f, 1, 100, 1}, {3000, 2000, 2000, 70}, {1600, 1600, 1600, 70},
      {50, 50, 100, 50}, {-5, 1, 100, 1},
  };
  for (const Case& c : cases) {
    EngineSettings settings;
    SetViewDistance(settings, c.set);
    EXPECT_FLOAT_EQ(settings.viewDistance, c.stored) << c.set;
    // The reciprocal must follow the stored value, not the one passed in: 3000 gives 1/2000.
    EXPECT_FLOAT_EQ(settings.viewDistanceReciprocal, 1 / c.stored) << c.set;
    EXPECT_FLOAT_EQ(ClampedViewDistance(settings), c.clamped) << c.set;
    EXPECT_FLOAT_EQ(CappedViewDistance(settings), c.capped) << c.set;
  }
}

TEST(StartupSupportTest, ProcessSwitches) {
  const bool active = AppActive.load();
  const bool quit = RunQuit.load();
  AppActive.store(true);
  EXPECT_TRUE(IsApplicationActive());
  AppActive.store(false);
  EXPECT_FALSE(IsApplicationActive());
  RunQuit.store(false);
  EXPECT_FALSE(IsExitWanted());
  RunQuit.store(true);
  EXPECT_TRUE(IsExitWanted());
  // The checks above are EXPECTs, which do not leave the test on failure, so this restore is
  // reached even then.
  AppActive.store(active);
  RunQuit.store(quit);

  SetMouseMovement(true);
  EXPECT_TRUE(IsMouseMovementOn());
  SetMouseMovement(false);
  EXPECT_FALSE(IsMouseMovementOn());
}

struct Collected {
  std::vector<std::string> names;
  std::string stopAt;
};

bool Collect(const FolderEntry& entry, void* context) {
  Collected& collected = *static_cast<Collected*>(context);
  collected.names.push_back(std::string(entry.folder) + entry.name + (entry.isFolder ? "/" : ""));
  // True ends the walk. The test for an empty stopAt is needed because find("") succeeds on every
  // string and would stop at the first entry.
  return collected.names.back().find(collected.stopAt) != std::string::npos &&
         !collected.stopAt.empty();
}

TEST(StartupSupportTest, FileWalks) {
  TempDir dir;
  dir.Write("a.cfg", "");
  dir.Write("b.txt", "");
  dir.Write("sub/c.cfg", "");
  dir.Write("sub/deeper/d.cfg", "");
  // The folder has to end in a separator, as Collect joins folder and name without adding one.
  const std::string root = dir.Path().string() + "\\";

  Collected matching;
  // Only the folder itself is searched, so the .cfg files in sub are not found. The result is
  // false because no callback asked to stop.
  EXPECT_FALSE(ForEachFileMatching(root.c_str(), "*.cfg", &Collect, &matching));
  EXPECT_EQ(matching.names, std::vector<std::string>{root + "a.cfg"});

  Collected stopped{{}, "a.cfg"};
  EXPECT_TRUE(ForEachFileMatching(root.c_str(), "*", &Collect, &stopped));
  EXPECT_EQ(stopped.names.size(), 1u);

  Collected all;
  // WalkFolderEntry gets the walk as its context and descends into subfolders, passing only files
  // on to Collect: no name ending in "/" shows up.
  FolderWalk walk{&Collect, &all};
  EXPECT_FALSE(ForEachFileInFolder(root.c_str(), &WalkFolderEntry, &walk));
  EXPECT_EQ(all.names,
            (std::vector<std::string>{root + "a.cfg", root + "b.txt", root + "sub\\c.cfg",
                                      root + "sub\\deeper\\d.cfg"}));
}

TEST(StartupSupportTest, SortStringArray) {
  struct Case {
    std::vector<const char*> in;
    std::vector<const char*> out;
  };
  // The order ignores case. A plain byte comparison would put all capitals first, with "I" ahead
  // of "b". The empty list must pass through unharmed.
  const Case cases[] = {
      {{"b", "A", "c"}, {"A", "b", "c"}},
      {{}, {}},
      {{"one"}, {"one"}},
      {{"j", "I", "h", "G", "f", "E", "d", "C", "b", "A", "k"},
       {"A", "b", "C", "d", "E", "f", "G", "h", "I", "j", "k"}},
  };
  for (const Case& c : cases) {
    AutoArray<RString> strings;
    for (const char* text : c.in) AppendStringItem(strings, RString(text));
    SortStringArray(strings, &CompareStringsNoCase);
    std::vector<std::string> sorted;
    for (int i = 0; i < strings.Size(); ++i) sorted.emplace_back(strings[i].CStr());
    EXPECT_EQ(sorted, std::vector<std::string>(c.out.begin(), c.out.end()));
  }
}

}  // namespace
