// The search-path text and its iteration, finding files through it, resource
// names, hex texts and folder listings.

#include "banks/search_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/banks/bank_fixture.h"

namespace vorn::test {
namespace {

// Restores the search-path text it found.
class SearchPathsTest : public ::testing::Test {
 protected:
  SearchPathsTest() : saved_(GetSearchPaths()) {}
  ~SearchPathsTest() override { SetSearchPaths(saved_.CStr()); }

  static std::vector<std::string> Visit(bool forward, const char* stopAt = nullptr) {
    struct Walk {
      std::vector<std::string> entries;
      const char* stopAt;
    } walk{{}, stopAt};
    const auto visit = [](const char* entry, void* context) {
      Walk& walk = *static_cast<Walk*>(context);
      walk.entries.emplace_back(entry);
      return walk.stopAt != nullptr && walk.entries.back() == walk.stopAt;
    };
    const bool stopped =
        forward ? ForEachSearchPathForward(visit, &walk) : ForEachSearchPath(visit, &walk);
    EXPECT_EQ(stopped, stopAt != nullptr);
    return walk.entries;
  }

 private:
  RString saved_;
};

TEST_F(SearchPathsTest, IterateBothWaysEndingWithTheGameFolder) {
  using Entries = std::vector<std::string>;
  struct Case {
    const char* text;
    Entries backward;
    Entries forward;
  };
  const Case cases[] = {
      {"ModA;ModB", {"ModB", "ModA", ""}, {"ModA", "ModB", ""}},
      {"ModA;;ModB", {"ModB", "", "ModA", ""}, {"ModA", "", "ModB", ""}},
      {"", {""}, {""}},
      {"Only", {"Only", ""}, {"Only", ""}},
      {"A;", {"", "A", ""}, {"A", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetSearchPaths(c.text);
    EXPECT_EQ(Visit(false), c.backward);
    EXPECT_EQ(Visit(true), c.forward);
  }
  SetSearchPaths("ModA;ModB;ModC");
  EXPECT_EQ(Visit(false, "ModB"), (Entries{"ModC", "ModB"}));
  EXPECT_EQ(Visit(true, "ModB"), (Entries{"ModA", "ModB"}));
}

TEST_F(SearchPathsTest, AppendAddsASeparatorOnlyBetweenEntries) {
  SetSearchPaths("");
  AppendSearchPath("@first");
  EXPECT_STREQ(GetSearchPaths().CStr(), "@first");
  AppendSearchPath("@second");
  EXPECT_STREQ(GetSearchPaths().CStr(), "@first;@second");
}

TEST_F(SearchPathsTest, FindFileLooksInModFoldersFirst) {
  BankDataFolder folder;
  folder.WriteFile("@moda/worlds/map.wrp", "a");
  folder.WriteFile("@modb/worlds/map.wrp", "b");
  folder.WriteFile("@modb/worlds/only_b.wrp", "b");
  folder.WriteFile("worlds/base.wrp", "base");
  SetSearchPaths("@moda;@modb");
  struct Case {
    const char* name;
    const char* found;
  };
  const Case cases[] = {
      {"Worlds\\Map", "@moda\\worlds\\map.wrp"},
      {"worlds\\only_b.wrp", "@modb\\worlds\\only_b.wrp"},
      {"worlds\\base", "worlds\\base.wrp"},
      {"worlds\\nowhere", "worlds\\nowhere.wrp"},
      {"\\worlds\\map", "worlds\\map.wrp"},  // rooted: never looked up in mods
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(FindFileInSearchPaths(c.name, ".wrp").CStr(), c.found);
  }
}

TEST(ResourceNames, NormalizeWithDefaultExtension) {
  struct Case {
    const char* name;
    const char* texture;
  };
  const Case cases[] = {
      {"\\Data\\Sky.PAA", "data\\sky.paa"},
      {"data\\sky", "data\\sky.paa"},
      {"data.old\\sky", "data.old\\sky.paa"},
      {"#(argb,8,8,3)color(1,1,1,1)", "#(argb,8,8,3)color(1,1,1,1)"},
      {"", ""},
      {"\\\\Double", "\\double.paa"},
      {"sky.", "sky."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(NormalizeTextureName(c.name).CStr(), c.texture);
  }
  EXPECT_STREQ(NormalizeModelName("A\\B").CStr(), "a\\b.p3d");
  EXPECT_STREQ(NormalizeAnimationName("walk").CStr(), "walk.rtm");
  EXPECT_STREQ(NormalizeSoundName("Shot").CStr(), "shot.wss");
  EXPECT_STREQ(NormalizeFileName(nullptr, ".paa").CStr(), "");

  // At most 255 characters, the extension only as far as it fits.
  EXPECT_EQ(NormalizeTextureName(std::string(300, 'a').c_str()).GetLength(), 255u);
  EXPECT_STREQ(NormalizeTextureName(std::string(253, 'a').c_str()).CStr(),
               (std::string(253, 'a') + ".p").c_str());
}

TEST(HexString, TwoDigitsPerByte) {
  const uint8_t bytes[] = {0x0A, 0xFF, 0x00, 0x9b};
  EXPECT_STREQ(HexString(bytes, 2, true).CStr(), "0aff");
  EXPECT_STREQ(HexString(bytes, 2, false).CStr(), "0AFF");
  EXPECT_STREQ(HexString(bytes, 4, true).CStr(), "0aff009b");
  EXPECT_STREQ(HexString(bytes, 0, true).CStr(), "");
}

TEST(FolderListing, NamesEveryEntryAndStopsWhenAsked) {
  BankDataFolder folder;
  folder.WriteFile("list/b.txt", "b");
  folder.WriteFile("list/A.pbo", "a");
  folder.WriteFile("list/sub/inner.txt", "inner");
  struct Listing {
    std::vector<std::string> entries;
    int stopAfter;
  };
  const auto visit = [](const FolderEntry& entry, void* context) {
    Listing& listing = *static_cast<Listing*>(context);
    listing.entries.push_back(std::string(entry.folder) + entry.name + (entry.isFolder ? "/" : ""));
    return static_cast<int>(listing.entries.size()) == listing.stopAfter;
  };
  Listing all{{}, -1};
  EXPECT_FALSE(ForEachFileInFolder("list\\", visit, &all));
  EXPECT_EQ(all.entries, (std::vector<std::string>{"list\\A.pbo", "list\\b.txt", "list\\sub/"}));
  Listing first{{}, 1};
  EXPECT_TRUE(ForEachFileInFolder("list\\", visit, &first));
  EXPECT_EQ(first.entries.size(), 1u);
  Listing none{{}, -1};
  EXPECT_FALSE(ForEachFileInFolder("missing\\", visit, &none));
  EXPECT_TRUE(none.entries.empty());
}

}  // namespace
}  // namespace vorn::test
