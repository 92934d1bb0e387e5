/*
 * Checks the server browser's rules on values made in the test, with no server or network behind
 * them. A server's tag text is parsed into values, the player's choices become ordered filter
 * pairs, and single entries are held against an entry filter. The list's sorting and the saving
 * and loading of a filter's settings follow. The tri-state choices run through most of this, and
 * their sides are easy to mix up: for third person, Without asks for servers that carry the no3rd
 * tag, and Required for those that lack it.
 */
#include "services/browser/server_browser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "services/browser/server_tags.h"
#include "services/browser/session_filter.h"
#include "services/browser/sessions_container.h"

namespace {

// The name becomes part of the generated test's name, so it must be unique and hold only letters,
// digits and underscores. The expected values are filled by position.
struct TagTextCase {
  const char* name;
  const char* text;
  ServerTagValues expected;
};

class TagTextTest : public ::testing::TestWithParam<TagTextCase> {};

// Each field is compared on its own, so a failure names the tag that was misread. In the
// "Everything" case shardABC123 loses its prefix and gives ABC123, lqs3 gives 3 and the last item
// is the time.
TEST_P(TagTextTest, ReadsTheTagsInTheirFixedOrder) {
  const ServerTagValues got = ParseServerTagText(GetParam().text);
  const ServerTagValues& want = GetParam().expected;
  EXPECT_EQ(got.thirdPersonDisabled, want.thirdPersonDisabled);
  EXPECT_EQ(got.external, want.external);
  EXPECT_EQ(got.privateHive, want.privateHive);
  EXPECT_EQ(got.shard, want.shard);
  EXPECT_EQ(got.loginQueueLength, want.loginQueueLength);
  EXPECT_FLOAT_EQ(got.timeAcceleration, want.timeAcceleration);
  EXPECT_EQ(got.serverTime, want.serverTime);
}

// A tag that is absent leaves its default and does not stop the later ones from being read.
// Numbers out of range are limited, not refused: etm100.0 reads as 64, etm-5 as 0, and an
// oversized queue as the largest int32_t. In the out-of-order case lqs1 comes after the text taken
// as the time, so the queue length stays 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, TagTextTest,
    ::testing::Values(
        TagTextCase{"Everything", "no3rd,external,privHive,shardABC123,lqs3,etm4.000000,14:30",
                    {true, true, true, "ABC123", 3, 4.0f, "14:30"}},
        TagTextCase{"EmptyShard", "shard,lqs0,06:05", {false, false, false, "", 0, 0.0f, "06:05"}},
        TagTextCase{"AccelerationClamped", "shard,lqs0,etm100.0,12:00",
                    {false, false, false, "", 0, 64.0f, "12:00"}},
        TagTextCase{"NegativeAccelerationClamped", "etm-5,01:00",
                    {false, false, false, "", 0, 0.0f, "01:00"}},
        TagTextCase{"FlagsWithoutRegardToCase", "NO3RD,External,privhive,lqs2,03:00",
                    {true, true, true, "", 2, 0.0f, "03:00"}},
        // Out of order the tags are not recognised: "external" before "no3rd"
        // leaves the third one as the server time.
        TagTextCase{"OutOfOrder", "external,no3rd,lqs1",
                    {false, true, false, "", 0, 0.0f, "no3rd"}},
        TagTextCase{"Empty", "", {false, false, false, "", 0, 0.0f, ""}},
        TagTextCase{"HugeQueueNumberCapped", "lqs99999999999999,00:00",
                    {false, false, false, "", 2147483647, 0.0f, "00:00"}}),
    [](const ::testing::TestParamInfo<TagTextCase>& info) { return info.param.name; });

TEST(TagTextLimitTest, OnlyTheFirst128CharactersAreRead) {
  const std::string text = "shard" + std::string(200, 'X') + ",lqs5,10:00";
  const ServerTagValues values = ParseServerTagText(text);
  // No comma falls within the first 128 characters, so the shard runs up to the cut: 128 less the
  // 5 of "shard" leaves 123 X characters.
  EXPECT_EQ(values.shard.size(), kBrowserTagTextLimit - 5);
  EXPECT_EQ(values.loginQueueLength, 0) << "the rest lies past the limit";
}

TEST(BrowserFilterTest, PairsInOrderForTheChoices) {
  BrowserFilterValues values;
  // Without demands the tag, hence no3rd under gametagsand. The official exclusion comes from the
  // default choice, not from this line.
  values.thirdPerson = TriState::Without;
  const BrowserFilterPairs official = ServerBrowser::BuildFilter(values);
  const BrowserFilterPairs expected = {{"gamedir", "vorn"},        {"secure", "1"},
                                       {"white", "1"},             {"gametagsnor", "official"},
                                       {"gametagsand", "no3rd"}};
  EXPECT_EQ(official, expected);

  // Back to the defaults, so the third-person choice above adds no pair below.
  values = {};
  values.minPlayers = 1;
  values.officialOrExternal = 1;
  // Required excludes the tag, hence privHive under gametagsnor.
  values.privateHive = TriState::Required;
  const BrowserFilterPairs external = ServerBrowser::BuildFilter(values);
  const BrowserFilterPairs expectedExternal = {{"gamedir", "vorn"},          {"secure", "1"},
                                               {"white", "1"},               {"hasplayers", "1"},
                                               {"gametagsand", "external"},
                                               {"gametagsnor", "privHive"}};
  EXPECT_EQ(external, expectedExternal);
}

TEST(BrowserEntryFilterTest, TriStatesKeepTheirSide) {
  SessionEntry tagged;
  tagged.thirdPersonDisabled = true;
  SessionEntry untagged;
  BrowserEntryFilter filter;
  // Takes the external flag out of the decision, leaving the tri-state alone to decide. Each reset
  // of the filter brings the default back, so the next step clears it again.
  filter.externalTest = false;
  filter.thirdPerson = TriState::Without;
  EXPECT_TRUE(PassesEntryFilter(tagged, filter)) << "2 keeps only servers tagged no3rd";
  EXPECT_FALSE(PassesEntryFilter(untagged, filter));
  filter.thirdPerson = TriState::Required;
  EXPECT_FALSE(PassesEntryFilter(tagged, filter));
  EXPECT_TRUE(PassesEntryFilter(untagged, filter));

  filter = {};
  filter.externalTest = false;
  filter.accelerateTime = TriState::Required;
  // A factor of 1 is normal speed and does not count as accelerated; 4 does.
  untagged.timeAcceleration = 1.0f;
  EXPECT_FALSE(PassesEntryFilter(untagged, filter)) << "1 keeps only accelerated servers";
  untagged.timeAcceleration = 4.0f;
  EXPECT_TRUE(PassesEntryFilter(untagged, filter));

  filter = {};
  filter.external = true;
  EXPECT_FALSE(PassesEntryFilter(untagged, filter)) << "the external flag must match";
  // With the external flag now matching, only the shard can still reject the entry.
  untagged.external = true;
  filter.shard = "ABC123";
  EXPECT_FALSE(PassesEntryFilter(untagged, filter));
  untagged.shard = "ABC123";
  EXPECT_TRUE(PassesEntryFilter(untagged, filter));
}

// Entries holds the sessions and Order the indices into it in display order. Sorting is judged by
// reading the names through Order.
class SortTestContainer : public ::testing::Test {
 protected:
  void Add(const char* name, int32_t players, bool marked) {
    SessionEntry entry;
    entry.name = name;
    entry.players = players;
    entry.markers[1] = marked;
    // The index is taken before the entry is added, so the size is the new entry's own position: 0
    // for the first.
    container.Order().push_back(container.Entries().size());
    container.Entries().push_back(entry);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const size_t index : container.Order()) names.push_back(container.Entries()[index].name);
    return names;
  }
  CSessionsContainerBase container;
};

TEST_F(SortTestContainer, MarkedEntriesStayApartInBothDirections) {
  Add("b", 5, true);
  Add("a", 1, false);
  Add("c", 9, false);
  Add("d", 7, true);
  // Column 5 sorts by players. The unmarked a (1) and c (9) come before the marked b (5) and d
  // (7); turning the direction round reverses each group but leaves the marked one last.
  container.Sort(5, true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "b", "d"}));
  container.Sort(5, false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a", "d", "b"}));
}

TEST_F(SortTestContainer, NamesSortWithoutRegardToCaseAndUnknownColumnsAreEqual) {
  Add("beta", 0, false);
  Add("Alpha", 0, false);
  Add("alpha2", 0, false);
  container.Sort(1, true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
  // Column 12 has no ordering, so the order of the sort before it must stand, even when
  // descending.
  container.Sort(12, false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
}

TEST(SessionFilterTest, DefaultsRoundTripAndUnknownNamesLoadAsNone) {
  SessionFilter filter;
  EXPECT_TRUE(filter.filterByPing);
  EXPECT_EQ(filter.maxPing, 100);
  const std::map<std::string, std::string> saved = filter.Save();
  EXPECT_EQ(saved.at("_favorite"), "none");
  EXPECT_EQ(saved.size(), 11u) << "ping, maxPing and nine tri-states";

  SessionFilter loaded;
  // Tri-states load from names as well as digits: "1" is Required, while "bogus" and "7" fall back
  // to None.
  loaded.Load({{"_favorite", "bogus"}, {"_thirdPerson", "without"}, {"_accTime", "7"},
               {"_public", "1"}, {"maxPing", "250"}, {"ping", "false"}});
  EXPECT_EQ(loaded.favorite, TriState::None);
  EXPECT_EQ(loaded.thirdPerson, TriState::Without);
  EXPECT_EQ(loaded.accelerateTime, TriState::None) << "above 2 loads as none";
  EXPECT_EQ(loaded.publicServers, TriState::Required);
  EXPECT_EQ(loaded.maxPing, 250);
  EXPECT_FALSE(loaded.filterByPing);
  // The loaded filter differs from the defaults in ping, maxPing and two tri-states, so losing one
  // of these on the way would show in the comparison.
  SessionFilter again;
  again.Load(loaded.Save());
  EXPECT_EQ(again.Save(), loaded.Save());
}

}  // namespace
