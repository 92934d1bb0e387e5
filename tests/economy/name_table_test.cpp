/*
 * Checks the name table that gives strings of the economy stable integer indices. One test covers
 * adding and looking up, including the name cut from a path; another pins the saved bytes and
 * reads the same bytes back; the last feeds in damaged bytes and a name too long to save. Each
 * test builds its own tables, so none depends on another.
 */
#include "economy/name_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value_pack.h"
#include "economy/name_hash.h"

namespace {

TEST(WRNameTableTest, IndicesAreStableAndNamesKeepTheirCase) {
  WRNameTable table;
  EXPECT_EQ(table.IndexOf("anything"), -1);
  EXPECT_EQ(table.IndexOfHash(EconomyNameHash("anything")), -1);
  EXPECT_EQ(table.FindOrAddIndex("Tools"), 0);
  const std::string& first = table.FindOrAdd("Military");
  // Exact spelling decides here, so "military" becomes a new entry after "Tools" at 0 and
  // "Military" at 1.
  EXPECT_EQ(table.FindOrAddIndex("military"), 2);
  EXPECT_EQ(table.FindOrAddIndex("Military"), 1);
  for (int i = 0; i < 100; ++i) table.FindOrAdd("filler" + std::to_string(i));
  // Growing the table moves no name.
  EXPECT_EQ(&table.FindOrAdd("Military"), &first);
  // The hash ignores case, so entries 1 and 2 share it, and the lower index answers.
  EXPECT_EQ(table.IndexOfHash(EconomyNameHash("military")), 1);
  EXPECT_TRUE(table.Modified());

  struct PathCase {
    const char* path;
    const char* added;
  };
  // The added name is what follows the last backslash; a path ending in one adds the empty name.
  const PathCase paths[] = {
      {"dz\\structures\\Land_House.p3d", "Land_House.p3d"},
      {"NoFolder", "NoFolder"},
      {"ends\\with\\", ""},
  };
  for (const PathCase& c : paths) {
    EXPECT_EQ(table.AddFileName(c.path), c.added) << c.path;
    EXPECT_GE(table.IndexOf(c.added), 0) << c.path;
  }
}

TEST(WRNameTableTest, TheBinaryFormRoundTripsAndTheListingNamesEachIndex) {
  WRNameTable table;
  for (const char* name : {"Food", "", "Tools"}) table.FindOrAdd(name);
  ValuePackWriter writer;
  ASSERT_TRUE(table.Save(writer));
  EXPECT_FALSE(table.Modified());
  // A 32-bit little-endian count, then for each name a 16-bit length and its bytes without a
  // terminator; the empty name is just two zero bytes.
  const std::vector<uint8_t> expected = {3, 0, 0, 0, 4, 0, 'F', 'o', 'o', 'd', 0, 0,
                                         5, 0, 'T', 'o', 'o', 'l', 's'};
  EXPECT_EQ(std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size()), expected);

  WRNameTable loaded;
  loaded.FindOrAdd("replaced");
  ValuePackReader reader(expected.data(), expected.size());
  ASSERT_TRUE(loaded.Load(reader));
  EXPECT_FALSE(loaded.Modified());
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_EQ(loaded.IndexOf("Tools"), 2);
  EXPECT_EQ(loaded.IndexOf("replaced"), -1);

  std::string listing;
  loaded.WriteText(listing);
  EXPECT_EQ(listing, "count=3\r\n\r\n0000 Food\r\n0001 \r\n0002 Tools\r\n");
}

TEST(WRNameTableTest, BadFilesLeaveTheTableAsItWas) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool accepted;
  };
  // A count of zero or less succeeds and keeps "kept"; a count or length that runs past the bytes
  // fails.
  const std::vector<Case> cases = {
      {"no count", {1, 0}, false},
      {"count of zero keeps the names", {0, 0, 0, 0}, true},
      {"negative count keeps the names", {0xFF, 0xFF, 0xFF, 0xFF}, true},
      {"count larger than the bytes", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 'a'}, false},
      {"name longer than the bytes", {1, 0, 0, 0, 9, 0, 'a'}, false},
      {"cut length", {2, 0, 0, 0, 1, 0, 'a', 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WRNameTable table;
    table.FindOrAdd("kept");
    ValuePackReader reader(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(table.Load(reader), c.accepted);
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.Name(0), "kept");
  }

  // 70000 characters exceed 65535, the top of a 16-bit length; Save then writes nothing, not even
  // the count.
  WRNameTable tooLong;
  tooLong.FindOrAdd(std::string(70000, 'x'));
  ValuePackWriter writer;
  EXPECT_FALSE(tooLong.Save(writer));
  EXPECT_EQ(writer.Size(), 0u);
}

}  // namespace
