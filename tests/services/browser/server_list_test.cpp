// The browser's list flow over a scripted client platform: answered
// servers become entries a few a call, filtered before and after they are
// read; friends and favourites are matched by address; the refresh ends
// once answers stop; ping, players and rules answers land on their entry.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "services/browser/server_browser.h"
#include "services/browser/sessions_container.h"
#include "tests/services/support/scripted_browser_platform.h"

namespace server_list_test {

using vorn::test::ScriptedBrowserPlatform;

constexpr uint32_t kAddress = 0x0A000001;  // 10.0.0.1

// Keeps what the browser reports. Entry indexes pile up in the order they were announced, while a
// new player list replaces the one before it.
class RecordingScreen final : public BrowserScreen {
 public:
  void SessionAdded(size_t entry) override { added.push_back(entry); }
  void PlayersListed(const std::vector<std::string>& names) override { players = names; }
  std::vector<size_t> added;
  std::vector<std::string> players;
};

// The fixed numbers are what the filter cases are built around: 3 of 10 players and a ping of 40.
// The query port is one above the connection port, so Server(2402, ...) is queried on 2403, which
// the favourites test relies on.
PlatformServerItem Server(uint16_t port, const std::string& name, const std::string& tags = "") {
  PlatformServerItem item;
  item.ipv4 = kAddress;
  item.connectionPort = port;
  item.queryPort = static_cast<uint16_t>(port + 1);
  item.appId = 221100;
  item.name = name;
  item.tags = tags;
  item.serverVersion = 62142963;
  item.players = 3;
  item.maxPlayers = 10;
  item.ping = 40;
  return item;
}

// The platform, the container and the screen are handed to the browser and must outlive it, so
// browser_ stays the last member and is destroyed first. Its destruction still calls the platform
// to release the list request.
class ServerListTest : public ::testing::Test {
 protected:
  ServerListTest() { entryFilter_.externalTest = false; }

  // Makes the browser on first use and hands it entryFilter_ only then. A test that needs another
  // entry filter has to change entryFilter_ before its first call of Browser() or
  // ListAndAnswerAll().
  ServerBrowser& Browser() {
    if (!browser_) {
      // The clock reads nowMs_ each time it is called, so a test moves time forward by adding to
      // that member.
      browser_ = std::make_unique<ServerBrowser>(platform_, sessions_, screen_,
                                                 [this] { return nowMs_; });
      browser_->SetEntryFilter(entryFilter_);
    }
    return *browser_;
  }
  // Asks for the unfiltered internet list and answers with the index of every scripted server. No
  // entry exists yet afterwards: the answers wait until ParseServerTags is called. Calling it a
  // second time plays a new refresh over the same servers.
  void ListAndAnswerAll() {
    Browser().RequestList(ServerListKind::Internet, {});
    std::vector<int32_t> all;
    for (size_t i = 0; i < platform_.servers.size(); ++i) all.push_back(static_cast<int32_t>(i));
    platform_.Answer(all);
  }
  // Follows the order in which entries are stored, not the container's Order().
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const SessionEntry& entry : sessions_.Entries()) names.push_back(entry.name);
    return names;
  }

  ScriptedBrowserPlatform platform_;
  CSessionsContainerBase sessions_;
  RecordingScreen screen_;
  BrowserEntryFilter entryFilter_;
  uint64_t nowMs_ = 1000;
  std::unique_ptr<ServerBrowser> browser_;
};

// Four servers are answered at once, but each call stops after it has made one new entry. The
// first call therefore yields only "one", and three more are needed for the rest, which shows that
// the unread answers are kept between calls.
TEST_F(ServerListTest, ANewEntryEndsTheCallAndNoAnsweredServerIsLost) {
  platform_.servers = {Server(2302, "one"), Server(2402, "two"), Server(2502, "three"),
                       Server(2602, "four")};
  ListAndAnswerAll();
  Browser().ParseServerTags();
  EXPECT_EQ(Names(), (std::vector<std::string>{"one"}));
  Browser().ParseServerTags();
  Browser().ParseServerTags();
  Browser().ParseServerTags();
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(screen_.added, (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_EQ(sessions_.Order(), (std::vector<size_t>{0, 1, 2, 3}));
}

TEST_F(ServerListTest, KnownServersAreUpdatedThreeACall) {
  platform_.servers = {Server(2302, "a"), Server(2402, "b"), Server(2502, "c"),
                       Server(2602, "d"), Server(2702, "e")};
  ListAndAnswerAll();
  // Five new servers need five calls, because each new entry ends its call.
  for (int i = 0; i < 5; ++i) Browser().ParseServerTags();
  ASSERT_EQ(sessions_.Entries().size(), 5u);
  // All three markers are set by hand so that the later update can show which of them it keeps.
  sessions_.Entries()[0].markers = {true, true, true};
  // Changes what the platform will report. The entry itself still says 3 players until the second
  // listing is read.
  platform_.servers[0].players = 9;

  ListAndAnswerAll();
  // Drops the reads made while the entries were created, so the counts below belong to updates
  // alone: three in the first call, then the remaining two, five in total.
  platform_.detailCalls = 0;
  Browser().ParseServerTags();
  EXPECT_EQ(platform_.detailCalls, 3) << "three known servers in one call";
  Browser().ParseServerTags();
  EXPECT_EQ(platform_.detailCalls, 5);
  EXPECT_EQ(sessions_.Entries().size(), 5u) << "updated in place";
  const SessionEntry& updated = sessions_.Entries()[0];
  EXPECT_EQ(updated.players, 9);
  EXPECT_EQ(updated.markers, (std::array<bool, 3>{true, false, false}))
      << "the first marker survives an update, the others are cleared";
}

TEST_F(ServerListTest, TheEntryIsFilledFromTheServerAndItsTags) {
  // Each tag fills one field: the text after "shard" is the shard name, the number after "lqs" the
  // login queue length, the one after "etm" the time acceleration, and the bare 14:30 the server's
  // time. The password flag does not come from the tags but from the server item.
  PlatformServerItem item =
      Server(2302, "", "no3rd,external,privHive,shardABC123,lqs3,etm4.000000,14:30");
  item.password = true;
  platform_.servers = {item};
  ListAndAnswerAll();
  Browser().ParseServerTags();
  ASSERT_EQ(sessions_.Entries().size(), 1u);
  const SessionEntry& entry = sessions_.Entries()[0];
  // The address text carries the connection port 2302, not the query port 2303.
  EXPECT_EQ(entry.address, "10.0.0.1:2302");
  EXPECT_EQ(entry.name, "10.0.0.1:2302") << "an empty name shows the address";
  // The version is one number, split at its last six digits: 62142963 gives 62 and 142963.
  EXPECT_EQ(entry.versionMajor, 62);
  EXPECT_EQ(entry.versionMinor, 142963);
  EXPECT_TRUE(entry.password);
  EXPECT_TRUE(entry.thirdPersonDisabled);
  EXPECT_TRUE(entry.external);
  EXPECT_TRUE(entry.privateHive);
  EXPECT_EQ(entry.shard, "ABC123");
  EXPECT_EQ(entry.loginQueueLength, 3);
  EXPECT_FLOAT_EQ(entry.timeAcceleration, 4.0f);
  EXPECT_EQ(entry.serverTime, "14:30");
}

// One row of the filter table. The name becomes part of the test's name, so it must be unique and
// may hold only letters and digits.
struct ServerFilterCase {
  const char* name;
  BrowserServerFilter filter;
  PlatformServerItem server;
  bool kept;
};

class ServerFilterTest : public ::testing::TestWithParam<ServerFilterCase> {};

// Calls the filter function directly, with no browser or platform involved. The address text is
// passed in beside the server because an empty server name is matched against it.
TEST_P(ServerFilterTest, DropsServersBeforeTheirEntryIsMade) {
  const ServerFilterCase& c = GetParam();
  const std::string address = ServerAddressText(c.server.ipv4, c.server.connectionPort);
  EXPECT_EQ(PassesServerFilter(c.server, address, c.filter), c.kept);
}

// Builds a default filter and lets the caller change it, so each row shows only the fields that
// matter. The parameter is a plain function pointer, which a lambda converts to only while it
// captures nothing.
BrowserServerFilter With(void (*set)(BrowserServerFilter&)) {
  BrowserServerFilter filter;
  set(filter);
  return filter;
}

// Has 10 of 10 players and a password, so one server serves both the full and the password rows.
// The capitals in its name matter to the row that searches for "house".
PlatformServerItem Full() {
  PlatformServerItem item = Server(2302, "Full House");
  item.players = item.maxPlayers;
  item.password = true;
  return item;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerFilterTest,
    ::testing::Values(
        ServerFilterCase{"NoFilter", {}, Server(2302, "x"), true},
        ServerFilterCase{"OtherAddress", With([](auto& f) { f.ipv4 = 0x0A000002; }),
                         Server(2302, "x"), false},
        ServerFilterCase{"NameContainedLowerCased", With([](auto& f) { f.name = "house"; }),
                         Full(), true},
        ServerFilterCase{"NameMissing", With([](auto& f) { f.name = "castle"; }), Full(), false},
        ServerFilterCase{"EmptyNameMatchesTheAddress", With([](auto& f) { f.name = "0.0.1:23"; }),
                         Server(2302, ""), true},
        ServerFilterCase{"MorePlayersThanTheMaximum", With([](auto& f) { f.maxPlayers = 2; }),
                         Server(2302, "x"), false},
        ServerFilterCase{"FewerPlayersThanTheMinimum", With([](auto& f) { f.minPlayers = 4; }),
                         Server(2302, "x"), false},
        ServerFilterCase{"PingAboveTheLimit",
                         With([](auto& f) { f.filterByPing = true; f.maxPing = 39; }),
                         Server(2302, "x"), false},
        ServerFilterCase{"PingLimitOff", With([](auto& f) { f.maxPing = 39; }), Server(2302, "x"),
                         true},
        ServerFilterCase{"PasswordRequired",
                         With([](auto& f) { f.password = TriState::Required; }), Server(2302, "x"),
                         false},
        ServerFilterCase{"PasswordWithout", With([](auto& f) { f.password = TriState::Without; }),
                         Full(), false},
        ServerFilterCase{"FullRequired", With([](auto& f) { f.fullServers = TriState::Required; }),
                         Full(), true},
        ServerFilterCase{"FullWithout", With([](auto& f) { f.fullServers = TriState::Without; }),
                         Full(), false}),
    [](const ::testing::TestParamInfo<ServerFilterCase>& info) { return info.param.name; });

// The wish is applied twice: the request values become a platform filter, and the entry filter
// checks the tags of what comes back. The scripted platform answers with both servers regardless,
// so it is the entry filter that removes "open".
TEST_F(ServerListTest, ThirdPersonWithoutAsksForNo3rdAndKeepsOnlyTaggedServers) {
  entryFilter_.thirdPerson = TriState::Without;
  platform_.servers = {Server(2302, "open", "shard,lqs0,10:00"),
                       Server(2402, "tagged", "no3rd,shard,lqs0,10:00")};
  BrowserFilterValues values;
  values.thirdPerson = TriState::Without;
  Browser().RequestList(ServerListKind::Internet, values);
  EXPECT_EQ(platform_.lastFilters.back(), (std::pair<std::string, std::string>{"gametagsand", "no3rd"}));
  platform_.Answer({0, 1});
  // One call is enough here, since a server that is filtered out does not end the call as a new
  // entry does.
  Browser().ParseServerTags();
  EXPECT_EQ(Names(), (std::vector<std::string>{"tagged"}));
}

TEST_F(ServerListTest, FriendsComeFromACacheRebuiltAtMostEveryTenSeconds) {
  // The three friends differ in one respect each: Ann plays this game on the first server, Bob is
  // at the same address and port in another game, and Cid is not playing.
  ScriptedBrowserPlatform::Friend here{7, "Ann", true, {221100, kAddress, 2302}};
  ScriptedBrowserPlatform::Friend otherGame{8, "Bob", true, {999, kAddress, 2302}};
  ScriptedBrowserPlatform::Friend idle{9, "Cid", false, {}};
  platform_.friends = {here, otherGame, idle};
  platform_.servers = {Server(2302, "one"), Server(2402, "two")};
  ListAndAnswerAll();
  Browser().ParseServerTags();
  EXPECT_EQ(sessions_.Entries()[0].friends, (std::vector<uint64_t>{7}))
      << "only friends in this game, on this address and port";
  // The cache was built at 1000, so the time is now exactly 10 s later and the second server is
  // still matched against the old cache.
  nowMs_ += kBrowserFriendCacheMs;
  Browser().ParseServerTags();
  EXPECT_EQ(platform_.friendCountCalls, 1) << "not rebuilt until more than 10 s passed";
  EXPECT_TRUE(sessions_.Entries()[1].friends.empty());

  // GetFriendsOnServer takes no entry and answers for the selected one, so the selection has to
  // come first.
  Browser().SelectEntry(0);
  std::vector<std::string> names;
  Browser().GetFriendsOnServer(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Ann"}));

  // One more millisecond makes the cache too old. The servers are answered again so that the next
  // call has something to match.
  nowMs_ += 1;
  ListAndAnswerAll();
  Browser().ParseServerTags();
  EXPECT_EQ(platform_.friendCountCalls, 2);
}

TEST_F(ServerListTest, AFavoriteNeedsItsFlagTheAddressAndEitherPort) {
  // The first favourite has a wrong connection port, but its query port 2403 belongs to server
  // 2402. The second matches address and port and lacks the favourite flag. The third has the flag
  // and both ports right, but lies on 10.0.0.9.
  platform_.favorites = {{221100, kAddress, 9999, 2403, kFavoriteFlagFavorite, 0},
                         {221100, kAddress, 2502, 0, 2, 0},
                         {221100, 0x0A000009, 2602, 2603, kFavoriteFlagFavorite, 0}};
  platform_.servers = {Server(2402, "by query port"), Server(2502, "history only"),
                       Server(2602, "other address")};
  ListAndAnswerAll();
  for (int i = 0; i < 3; ++i) Browser().ParseServerTags();
  ASSERT_EQ(sessions_.Entries().size(), 3u);
  EXPECT_TRUE(sessions_.Entries()[0].favorite);
  EXPECT_FALSE(sessions_.Entries()[1].favorite);
  EXPECT_FALSE(sessions_.Entries()[2].favorite);
}

TEST_F(ServerListTest, TheRefreshEndsTwoSecondsAfterTheLastBatch) {
  platform_.servers = {Server(2302, "one")};
  ListAndAnswerAll();
  EXPECT_TRUE(Browser().Refreshing());
  // The wait counts from the call that handled the batch, here at 1500, and not from the answer at
  // 1000. At 3500 exactly 2000 ms have passed and the refresh goes on; at 3501 it ends.
  nowMs_ += 500;
  Browser().ParseServerTags();
  nowMs_ += kBrowserRefreshEndMs;
  Browser().ParseServerTags();
  EXPECT_TRUE(Browser().Refreshing()) << "exactly 2000 ms is not more";
  nowMs_ += 1;
  Browser().ParseServerTags();
  EXPECT_FALSE(Browser().Refreshing());
}

TEST_F(ServerListTest, QueryAnswersLandOnTheirEntryAndEndTheirQuery) {
  platform_.servers = {Server(2302, "one")};
  ListAndAnswerAll();
  Browser().ParseServerTags();
  Browser().PingServer(sessions_.Entries()[0]);
  PlatformServerItem pinged = Server(2302, "one");
  pinged.ping = 77;
  PlatformServerItem unknown = Server(4000, "gone");
  unknown.ping = 5;
  // No entry has port 4000, so this answer must change nothing, and the proper one after it must
  // still be taken.
  platform_.pingAnswers->PingResponded(unknown);
  platform_.pingAnswers->PingResponded(pinged);
  EXPECT_EQ(sessions_.Entries()[0].ping, 77);

  Browser().RequestPlayers(sessions_.Entries()[0]);
  for (const char* name : {"zed", "Amy", "bob"}) platform_.playersAnswers->AddPlayerToList(name);
  // The names are collected as they arrive and reach the screen, sorted, only when the list is
  // complete.
  platform_.playersAnswers->PlayersRefreshComplete();
  EXPECT_EQ(screen_.players, (std::vector<std::string>{"Amy", "bob", "zed"})) << "byte order";

  Browser().RequestRules(sessions_.Entries()[0]);
  platform_.rulesAnswers->RulesResponded("requiredBuild", "5");  // nothing selected: ignored
  // Rules answers go to the selected entry, so from here on they have a place to land.
  Browser().SelectEntry(0);
  // Keys match whatever their case, and a number is read up to the first character that is not a
  // digit, so "140000x" gives 140000. The "island" key leaves both builds alone.
  platform_.rulesAnswers->RulesResponded("REQUIREDBUILD", "142963");
  platform_.rulesAnswers->RulesResponded("allowedbuild", "140000x");
  platform_.rulesAnswers->RulesResponded("island", "77");
  EXPECT_EQ(sessions_.Entries()[0].requiredBuild, 142963);
  EXPECT_EQ(sessions_.Entries()[0].allowedBuild, 140000);
  platform_.rulesAnswers->RulesRefreshComplete();

  // Only the ping query is still pending when the browser goes.
  Browser().PingServer(sessions_.Entries()[0]);
  // Forgets the earlier calls, so what remains comes from the browser's destruction: the list
  // request is released, then the pending ping is cancelled. The completed players and rules
  // queries need no cancel.
  platform_.calls.clear();
  browser_.reset();
  EXPECT_EQ(platform_.calls, (std::vector<std::string>{"ReleaseRequest(1)", "CancelServerQuery(104)"}));
}

// The server is answered but not yet read when the LAN list is asked for. The old request is
// released before the new one is made, and the waiting answer goes with it, so the later
// ParseServerTags finds nothing to turn into an entry.
TEST_F(ServerListTest, ANewRequestReleasesTheOldOneAndForgetsItsAnswers) {
  platform_.servers = {Server(2302, "one")};
  ListAndAnswerAll();
  Browser().RequestLanList();
  EXPECT_TRUE(Browser().LanList());
  EXPECT_EQ(platform_.calls,
            (std::vector<std::string>{"RequestServerList(0,221100)", "ReleaseRequest(1)",
                                      "RequestServerList(4,221100)"}));
  EXPECT_TRUE(platform_.lastFilters.empty()) << "the LAN list has no filters";
  Browser().ParseServerTags();
  EXPECT_TRUE(sessions_.Entries().empty());
}

// With the platform that stands for none, each call must return quietly, even a ping for an entry
// that was never filled.
TEST(ServerListWithoutPlatformTest, NothingIsListed) {
  CSessionsContainerBase sessions;
  BrowserScreen screen;
  ServerBrowser browser(NoGamePlatform(), sessions, screen, [] { return uint64_t{0}; });
  browser.RequestList(ServerListKind::Internet, {});
  browser.ParseServerTags();
  browser.PingServer(SessionEntry{});
  EXPECT_TRUE(sessions.Entries().empty());
}

}  // namespace server_list_test
