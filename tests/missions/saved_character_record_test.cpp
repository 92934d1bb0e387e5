// A saved character of the profile's list: the server's host and port
// taken from its text, the stream strings, the stream form of version 2
// only, and a record read back whole with its persistence bytes and
// variables.

#include "missions/saved_character_record.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exprscript/game_value.h"
#include "tests/support/fuzz_seed_writer.h"

namespace saved_character_record_test {
namespace {

// Without a colon the host stays empty and the port 0; the text is not taken as a host. In "a:1:2"
// the port is read from "1:2" and stops at the second colon, giving 1.
TEST(SavedCharacterRecordTest, TheHostAndPortAreSplitAtTheFirstColon) {
  const struct {
    const char* text;
    const char* host;
    int32_t port;
  } cases[] = {{"server.example:2302", "server.example", 2302},
               {"server.example", "", 0},
               {":7", "", 7},
               {"a:1:2", "a", 1},
               {"", "", 0}};
  for (const auto& c : cases) {
    SavedCharacterRecord record;
    record.Set("uid", c.text, nullptr, false, false);
    EXPECT_EQ(record.Host(), c.host) << c.text;
    EXPECT_EQ(record.Port(), c.port) << c.text;
  }
}

TEST(SavedCharacterRecordTest, StreamStringsCarryASixteenBitLengthAndAnEmptyTextIsLengthZero) {
  std::vector<uint8_t> out;
  AppendStreamString(out, "");
  AppendStreamString(out, "abc");
  // The length comes low byte first, so "abc" is 3, 0 and then its three characters, with no
  // terminator.
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 3, 0, 'a', 'b', 'c'}));
  MenuDataReader in(out.data(), out.size());
  // Starts non-empty so that reading a zero length is seen to clear the old text.
  std::string text = "kept";
  ASSERT_TRUE(ReadStreamString(in, text));
  EXPECT_TRUE(text.empty());
  ASSERT_TRUE(ReadStreamString(in, text));
  EXPECT_EQ(text, "abc");
  // Claims five characters where one is present.
  const std::vector<uint8_t> past = {5, 0, 'a'};
  MenuDataReader cut(past.data(), past.size());
  EXPECT_FALSE(ReadStreamString(cut, text));
  // 0x00, 0x20 is the length 0x2000, or 8192, and all 8192 characters follow. The refusal
  // therefore comes from a limit on the length, not from missing data.
  std::vector<uint8_t> longer = {0x00, 0x20};
  longer.resize(2 + 8192, 'x');
  MenuDataReader tooLong(longer.data(), longer.size());
  EXPECT_FALSE(ReadStreamString(tooLong, text));
}

TEST(SavedCharacterRecordTest, ARecordComesBackWholeAndOnlyVersionTwoIsRead) {
  SavedCharacterRecord stored("character7");
  stored.Set("server-uid", "10.0.0.2:2402", nullptr, true, false);
  stored.Variables().Add(GameVariable("health", GameValue(87.5f), false));
  stored.Variables().Add(GameVariable("nick", GameValue("Ada"), false));
  std::vector<uint8_t> bytes;
  stored.Save(bytes);
  // name, server, host, port, second flag then first flag.
  const size_t flagsAt = 2 + 10 + 2 + 10 + 2 + 8 + 4;
  // flagsAt is 38: each string takes two length bytes plus its characters, and the port four
  // bytes. The check guards the reads of bytes 38 and 39 below.
  ASSERT_GT(bytes.size(), flagsAt + 1);
  EXPECT_EQ(bytes[flagsAt], 0);
  EXPECT_EQ(bytes[flagsAt + 1], 1);

  SavedCharacterRecord other("other");
  MenuDataReader refused(bytes.data(), bytes.size());
  EXPECT_FALSE(other.Load(refused, 1));
  // A refused version consumes nothing, so the reader still stands at the start.
  EXPECT_EQ(refused.Position(), 0u);

  MenuDataReader in(bytes.data(), bytes.size());
  SavedCharacterRecord loaded("loaded");
  ASSERT_TRUE(loaded.Load(in, 2));
  EXPECT_EQ(loaded.Name(), "character7");
  EXPECT_EQ(loaded.Identifier(), "server-uid");
  EXPECT_EQ(loaded.Host(), "10.0.0.2");
  EXPECT_EQ(loaded.Port(), 2402);
  EXPECT_TRUE(loaded.FirstFlag());
  EXPECT_FALSE(loaded.SecondFlag());
  ASSERT_NE(loaded.Variables().Find("health"), nullptr);
  EXPECT_EQ(loaded.Variables().Find("health")->value.GetScalar(), 87.5f);
  ASSERT_NE(loaded.Variables().Find("nick"), nullptr);
  EXPECT_STREQ(loaded.Variables().Find("nick")->value.GetString().CStr(), "Ada");
  std::vector<uint8_t> again;
  loaded.Save(again);
  // Saving the loaded record must give the same bytes, which also covers stored fields that have
  // no check of their own above.
  EXPECT_EQ(again, bytes);
  vorn::test::WriteFuzzSeedsOnRequest("saved_character_fuzz", {bytes});
}

TEST(SavedCharacterRecordTest, ARecordCutShortOrWithALengthPastItIsRefused) {
  SavedCharacterRecord stored("character1");
  stored.Set("uid", "host:1", nullptr, false, true);
  std::vector<uint8_t> bytes;
  stored.Save(bytes);
  // The fields before the variables' archive.
  const size_t archiveAt = 12 + 5 + 6 + 4 + 2 + 2 + 4;
  ASSERT_GT(bytes.size(), archiveAt);
  // archiveAt is 35. The last cut keeps every field before the archive and drops the archive
  // itself, and that must fail as well.
  for (size_t cut = 0; cut <= archiveAt; ++cut) {
    MenuDataReader in(bytes.data(), cut);
    SavedCharacterRecord loaded("loaded");
    EXPECT_FALSE(loaded.Load(in, 2)) << cut;
  }
  std::vector<uint8_t> past = bytes;
  // This is the first byte of the four-byte length in front of the archive. With 0xFF in it the
  // length claims at least 255 bytes, more than the record holds.
  past[archiveAt - 4] = 0xFF;
  MenuDataReader in(past.data(), past.size());
  SavedCharacterRecord loaded("loaded");
  EXPECT_FALSE(loaded.Load(in, 2));
}

// The number is the count before the new record joins it: with n alive the name is "character"
// plus n, and the count becomes n + 1. Destroying the record gives the number back, so a default
// name can occur again later. The test works from the count it finds, since other records may be
// alive.
TEST(SavedCharacterRecordTest, RecordsAreNamedByTheCountOfRecordsAlive) {
  const int32_t before = SavedCharacterRecord::LiveCount();
  {
    SavedCharacterRecord first;
    EXPECT_EQ(first.Name(), "character" + std::to_string(before));
    EXPECT_EQ(SavedCharacterRecord::LiveCount(), before + 1);
  }
  EXPECT_EQ(SavedCharacterRecord::LiveCount(), before);
}

}  // namespace
}  // namespace saved_character_record_test
