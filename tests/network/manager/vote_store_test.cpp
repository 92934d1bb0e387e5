// The vote store: the tally with its tie rule, the pass rule with and
// without an early decision, votes of players without an identity, and the
// finishing of votings.

#include "network/manager/vote_store.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Collects in applied the key and value handed over for every voting a store finishes. The
// callback made in Server holds a pointer to this recorder, so the recorder has to outlive the
// servers it makes. Servers made with different identity lists still write to the one list.
struct VoteStoreRecorder {
  VoteServer Server(std::vector<int32_t> identities) {
    VoteServer server;
    server.identities = std::move(identities);
    server.apply = [this](const std::string& key, const std::string& value) {
      applied.emplace_back(key, value);
    };
    return server;
  }
  std::vector<std::pair<std::string, std::string>> applied;
};

// In the first case b gets its second vote before a does, yet a is expected to win the 2:2 tie.
// What counts there is that a was voted for first, not which value got to two first.
TEST(VoteStore, TallyCountsValuesAndTheFirstToReachTheTopWins) {
  struct Case {
    std::vector<std::string> votes;
    const char* winner;
    int32_t best;
    int32_t second;
  };
  // The last case has no votes: a null winner stands for "none", with both counts zero.
  for (const Case& c : {Case{{"a", "b", "b", "a"}, "a", 2, 2}, Case{{"b", "a", "a"}, "a", 2, 1},
                        Case{{"x"}, "x", 1, 0}, Case{{}, nullptr, 0, 0}}) {
    Voting voting("k", 2.0f, false, 0);
    // Each vote comes from a new player number, because a second vote by the same player would
    // replace the first instead of adding to the count.
    int32_t player = 1;
    for (const std::string& value : c.votes) voting.SetVote(player++, value);
    // Starting at -1 shows that Tally writes both counts even without votes, where 0 is expected.
    int32_t best = -1;
    int32_t second = -1;
    const std::string* winner = voting.Tally(best, second);
    if (c.winner == nullptr) {
      EXPECT_EQ(winner, nullptr);
    } else {
      ASSERT_NE(winner, nullptr);
      EXPECT_EQ(*winner, c.winner);
    }
    EXPECT_EQ(best, c.best);
    EXPECT_EQ(second, c.second);
  }
}

TEST(VoteStore, CountValuesListsTheMostVotedFirst) {
  Voting voting("k", 2.0f, false, 0);
  voting.SetVote(1, "a");
  voting.SetVote(2, "b");
  voting.SetVote(3, "b");
  const std::vector<VoteTallyEntry> entries = voting.CountValues();
  // Stops the test here if the size is wrong, since the lines below index both entries.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(*entries[0].value, "b");
  EXPECT_EQ(entries[0].count, 2);
  EXPECT_EQ(*entries[1].value, "a");
}

TEST(VoteStore, HasPassedByThresholdOrByAnEarlyDecision) {
  struct Case {
    const char* name;
    float threshold;
    // With an early decision a voting also passes once the votes still to come cannot overturn the
    // leader. With x, x of four, two are to come and can at best tie at 2:2, which the first
    // winner keeps; with a single x, three to come could win 3:1.
    bool decideEarly;
    // Raises the number of expected voters when fewer identities are present: with 2 identities
    // and a minimum of 5, three votes are still to come and could beat x, x by 3:2.
    int32_t minimumVoters;
    int32_t identities;
    std::vector<std::string> votes;
    bool passed;
  };
  const std::vector<Case> cases = {
      {"half of four, three votes", 0.5f, false, 0, 4, {"a", "a", "a"}, true},
      {"half of four, two votes", 0.5f, false, 0, 4, {"a", "a"}, false},
      {"early: the last voter cannot change it", 0.9999f, true, 3, 4, {"x", "x", "x"}, true},
      {"early: a tie keeps the first winner", 0.9999f, true, 3, 4, {"x", "x"}, true},
      {"early: three voters to come could overturn it", 0.9999f, true, 3, 4, {"x"}, false},
      {"early: a split vote waits", 0.9999f, true, 3, 4, {"x", "y"}, false},
      {"minimum voters raise the count", 0.9999f, true, 5, 2, {"x", "x"}, false},
      {"ten identities, four of five", 0.9999f, true, 5, 10, {"m", "m", "m", "m"}, false},
      {"ten identities, five of five", 0.9999f, true, 5, 10, {"m", "m", "m", "m", "m"}, true},
  };
  // Voters are numbered from 100 like the identities, so the votes in these cases all count. The
  // plain threshold has to be exceeded, not just met: 0.5 of four is 2, so two votes fail and
  // three pass.
  for (const Case& c : cases) {
    Voting voting("k", c.threshold, c.decideEarly, c.minimumVoters);
    std::vector<int32_t> identities;
    for (int32_t id = 0; id < c.identities; ++id) identities.push_back(100 + id);
    for (size_t i = 0; i < c.votes.size(); ++i) voting.SetVote(100 + int32_t(i), c.votes[i]);
    EXPECT_EQ(voting.HasPassed(identities), c.passed) << c.name;
  }
}

TEST(VoteStore, AVoteWithoutAnIdentityDoesNotCount) {
  Voting voting("k", 0.5f, false, 0);
  voting.SetVote(1, "a");
  voting.SetVote(2, "a");
  voting.SetVote(99, "a");  // no identity
  // Three votes are stored, but player 99 is not among the identities, so 2 of 4 count and do not
  // exceed half. The vote of player 3 makes it 3 of 4.
  EXPECT_FALSE(voting.HasPassed({1, 2, 3, 4}));
  voting.SetVote(3, "a");
  EXPECT_TRUE(voting.HasPassed({1, 2, 3, 4}));
}

TEST(VoteStore, APassedVotingIsFinishedAndHandedOverOnce) {
  VoteStore store;
  VoteStoreRecorder recorder;
  const VoteServer server = recorder.Server({1, 2, 3, 4});
  const std::string key = VoteKindKey(5);
  store.AddVote(server, key, 0.5f, 1, "a", false, 0);
  store.AddVote(server, key, 0.5f, 2, "a", false, 0);
  // The same player again replaces its vote: still two.
  store.AddVote(server, key, 0.5f, 2, "a", false, 0);
  // Two of four is exactly half, so nothing may have been applied yet.
  EXPECT_TRUE(recorder.applied.empty());
  // The vote that exceeds the threshold finishes the voting inside AddVote itself: the value is
  // applied and the voting leaves the store, with no separate call to finish it.
  store.AddVote(server, key, 0.5f, 3, "a", false, 0);
  ASSERT_EQ(recorder.applied.size(), 1u);
  EXPECT_EQ(recorder.applied[0].first, key);
  EXPECT_EQ(recorder.applied[0].second, "a");
  EXPECT_EQ(store.FindVoting(key), nullptr);
}

TEST(VoteStore, FinishVoteNeedsAWinner) {
  VoteStore store;
  VoteStoreRecorder recorder;
  const VoteServer server = recorder.Server({1, 2, 3, 4});
  const std::string key = VoteKindKey(5);
  EXPECT_FALSE(store.FinishVote(server, key));
  // No share of votes can reach this threshold, so AddVote leaves the voting open and FinishVote
  // alone decides here.
  store.AddVote(server, key, 1000000.0f, 1, "a", false, 0);
  store.RemovePlayerVotes(1);
  // A voting without votes stays.
  EXPECT_FALSE(store.FinishVote(server, key));
  EXPECT_NE(store.FindVoting(key), nullptr);
  store.AddVote(server, key, 1000000.0f, 2, "b", false, 0);
  // FinishVote does not look at the threshold: one vote is enough for a winner.
  EXPECT_TRUE(store.FinishVote(server, key));
  ASSERT_EQ(recorder.applied.size(), 1u);
  EXPECT_EQ(recorder.applied[0].second, "b");
}

TEST(VoteStore, APlayerLeavingCanLetTheOthersPass) {
  VoteStore store;
  VoteStoreRecorder recorder;
  const std::string key = VoteKindKey(5);
  // One vote of three does not exceed 0.7 * 3 = 2.1, so both votes leave the voting open.
  store.AddVote(recorder.Server({1, 2, 3}), key, 0.7f, 1, "a", false, 0);
  store.AddVote(recorder.Server({1, 2, 3}), key, 0.7f, 3, "b", false, 0);
  EXPECT_TRUE(recorder.applied.empty());
  store.RemovePlayerVotes(3);
  // Removing votes takes no server and so cannot apply a result; this second call checks the open
  // votings against the identities that remain. One vote of one exceeds 0.7.
  store.FinishPassedVotes(recorder.Server({1}));
  ASSERT_EQ(recorder.applied.size(), 1u);
  EXPECT_EQ(recorder.applied[0].second, "a");
}

TEST(VoteStore, KeysAreTheFourBytesOfTheKind) {
  // The length 4 is needed: without it the string would end at the first zero byte and hold a
  // single byte. The lowest byte of the kind comes first.
  EXPECT_EQ(VoteKindKey(5), std::string("\x05\0\0\0", 4));
  EXPECT_NE(VoteKindKey(5), VoteKindKey(19));
  VoteStore store;
  store.RemoveVoting(VoteKindKey(5));  // logs, changes nothing
  EXPECT_TRUE(store.Empty());
}

}  // namespace
