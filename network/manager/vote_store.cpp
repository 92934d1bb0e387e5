/*
 * Collects votes under string keys, decides when a voting has passed and hands the winning value
 * to the server's apply callback. AddVote records a vote and tests the voting at once, while
 * FinishVote and FinishPassedVotes close votings on request; all three end in Finish. Votings are
 * addressed by their index in one vector, so an index or reference holds only until that vector
 * changes.
 */
#include "network/manager/vote_store.h"

#include <algorithm>

#include "core/diagnostics.h"

// A player has one vote per voting. Voting again replaces the value but keeps the place in the
// list, which decides ties.
void Voting::SetVote(int32_t player, const std::string& value) {
  for (Vote& vote : votes_) {
    if (vote.player == player) {
      vote.value = value;
      return;
    }
  }
  votes_.push_back({player, value});
}

bool Voting::RemoveVote(int32_t player) {
  return std::erase_if(votes_, [player](const Vote& vote) { return vote.player == player; }) > 0;
}

// The entries point at the strings inside votes_, so they are good only until the votes change.
std::vector<VoteTallyEntry> Voting::CountValues() const {
  std::vector<VoteTallyEntry> entries;
  for (const Vote& vote : votes_) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const VoteTallyEntry& e) {
      return *e.value == vote.value;
    });
    if (found != entries.end()) {
      ++found->count;
    } else {
      entries.push_back({&vote.value, 1});
    }
  }
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const VoteTallyEntry& a, const VoteTallyEntry& b) { return a.count > b.count; });
  return entries;
}

const std::string* Voting::Tally(int32_t& best, int32_t& second) const {
  // A stable sort keeps the first-voted value ahead on a tie.
  const std::vector<VoteTallyEntry> entries = CountValues();
  best = 0;
  second = 0;
  if (entries.empty()) return nullptr;
  // Votes B, A, A, B, C give best 2, second 2 and the winner B.
  best = entries[0].count;
  if (entries.size() > 1) second = entries[1].count;
  return entries[0].value;
}

bool Voting::HasPassed(const std::vector<int32_t>& identities) const {
  int32_t n = 0;
  for (const Vote& vote : votes_) {
    if (std::find(identities.begin(), identities.end(), vote.player) != identities.end()) ++n;
  }
  int32_t count = static_cast<int32_t>(identities.size());
  // With three players, a minimum of 4 and a threshold of 0.5, the count is 4, so all three must
  // vote to exceed 2.
  if (decideEarly_) count = std::max(count, minimumVoters_);
  // Strictly more is needed: of 10 players at 0.5, five votes do not pass and six do.
  if (static_cast<float>(n) > static_cast<float>(count) * threshold_) return true;
  // Take 10 players, a threshold of 0.8 and 7 votes, 5 for one value and 2 for another. Seven does
  // not exceed 8, but 5 >= 2 + 3, so the voting passes early.
  if (!decideEarly_) return false;
  int32_t best = 0;
  int32_t second = 0;
  if (Tally(best, second) == nullptr) return false;
  // The voters still to come cannot change the winner.
  return best >= second + (count - n);
}

// The lowest byte comes first: 0x44434241 gives "ABCD". The key is four characters long even when
// some bytes are zero.
std::string VoteKindKey(int32_t kind) {
  const auto bits = static_cast<uint32_t>(kind);
  std::string key(4, '\0');
  for (int i = 0; i < 4; ++i) key[static_cast<size_t>(i)] = static_cast<char>(bits >> (8 * i));
  return key;
}

int32_t VoteStore::FindVotingIndex(const std::string& key) const {
  for (size_t i = 0; i < votings_.size(); ++i) {
    if (votings_[i].Key() == key) return static_cast<int32_t>(i);
  }
  return -1;
}

const Voting* VoteStore::FindVoting(const std::string& key) const {
  const int32_t index = FindVotingIndex(key);
  return index < 0 ? nullptr : &votings_[static_cast<size_t>(index)];
}

// The threshold, decideEarly and minimumVoters count only when the key is new; an existing voting
// keeps those it was created with.
void VoteStore::AddVote(const VoteServer& server, const std::string& key, float threshold,
                        int32_t player, const std::string& value, bool decideEarly,
                        int32_t minimumVoters) {
  int32_t index = FindVotingIndex(key);
  if (index < 0) {
    votings_.emplace_back(key, threshold, decideEarly, minimumVoters);
    index = static_cast<int32_t>(votings_.size() - 1);
  }
  // Taken after the possible emplace_back, which may move the votings in memory.
  Voting& voting = votings_[static_cast<size_t>(index)];
  voting.SetVote(player, value);
  if (voting.HasPassed(server.identities)) Finish(server, static_cast<size_t>(index));
}

void VoteStore::Finish(const VoteServer& server, size_t index) {
  // The voting leaves the store before its result is applied: applying may
  // vote, remove votings or finish others.
  const Voting finished = votings_[index];
  votings_.erase(votings_.begin() + static_cast<std::ptrdiff_t>(index));
  int32_t best = 0;
  int32_t second = 0;
  const std::string* winner = finished.Tally(best, second);
  // The winner points into the local copy, so it stays valid while apply changes the store.
  if (winner != nullptr && server.apply) server.apply(finished.Key(), *winner);
}

bool VoteStore::FinishVote(const VoteServer& server, const std::string& key) {
  const int32_t index = FindVotingIndex(key);
  if (index < 0) return false;
  int32_t best = 0;
  int32_t second = 0;
  // A voting without votes has no winner, so it stays in the store and nothing is applied.
  if (votings_[static_cast<size_t>(index)].Tally(best, second) == nullptr) return false;
  Finish(server, static_cast<size_t>(index));
  return true;
}

void VoteStore::FinishPassedVotes(const VoteServer& server) {
  for (size_t i = 0; i < votings_.size();) {
    if (votings_[i].HasPassed(server.identities)) {
      // Finish erases this position and the next voting slides into it, so i stays. The size is
      // read anew each round because apply may change the vector too.
      Finish(server, i);
    } else {
      ++i;
    }
  }
}

// Votings left without votes stay in the store, and none is tested here; FinishPassedVotes does
// that.
void VoteStore::RemovePlayerVotes(int32_t player) {
  for (Voting& voting : votings_) voting.RemoveVote(player);
}

void VoteStore::RemoveVoting(const std::string& key) {
  const int32_t index = FindVotingIndex(key);
  if (index < 0) {
    ErrF("Voting not found");
    return;
  }
  votings_.erase(votings_.begin() + index);
}
