#pragma once
// The server's votings: one per key, each with at most one vote per
// player, a pass threshold, an optional early decision once the remaining
// voters cannot change the winner, and a minimum number of voters. Keys
// and values are byte strings compared by length and bytes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a voting decides against: the players that have an identity, and
// the step that carries out a finished voting with its winning value.
struct VoteServer {
  std::vector<int32_t> identities;
  std::function<void(const std::string& key, const std::string& value)> apply;
};

struct VoteTallyEntry {
  const std::string* value = nullptr;
  int32_t count = 0;
};

class Voting {
 public:
  struct Vote {
    int32_t player = 0;
    std::string value;
  };

  Voting(std::string key, float threshold, bool decideEarly, int32_t minimumVoters)
      : key_(std::move(key)),
        threshold_(threshold),
        decideEarly_(decideEarly),
        minimumVoters_(minimumVoters) {}

  const std::string& Key() const { return key_; }
  const std::vector<Vote>& Votes() const { return votes_; }
  // Replaces the player's vote or adds one.
  void SetVote(int32_t player, const std::string& value);
  // False when the player had no vote.
  bool RemoveVote(int32_t player);

  // The value with the most votes (the first to get them on a tie), or
  // null without votes; `best` its count, `second` the highest count of
  // the other values.
  const std::string* Tally(int32_t& best, int32_t& second) const;
  // Every value with its count, most votes first.
  std::vector<VoteTallyEntry> CountValues() const;
  bool HasPassed(const std::vector<int32_t>& identities) const;

 private:
  std::string key_;
  std::vector<Vote> votes_;
  float threshold_;
  bool decideEarly_;
  int32_t minimumVoters_;
};

class VoteStore {
 public:
  // Sets the player's vote in the voting of `key` (made when missing);
  // a voting that has then passed is finished.
  void AddVote(const VoteServer& server, const std::string& key, float threshold, int32_t player,
               const std::string& value, bool decideEarly, int32_t minimumVoters);
  // Finishes the voting with its current winner whatever the counts;
  // false when there is no such voting or it has no votes.
  bool FinishVote(const VoteServer& server, const std::string& key);
  void FinishPassedVotes(const VoteServer& server);
  void RemovePlayerVotes(int32_t player);
  // Logs "Voting not found" when there is none.
  void RemoveVoting(const std::string& key);
  const Voting* FindVoting(const std::string& key) const;
  int32_t FindVotingIndex(const std::string& key) const;
  void Clear() { votings_.clear(); }
  bool Empty() const { return votings_.empty(); }

 private:
  void Finish(const VoteServer& server, size_t index);

  std::vector<Voting> votings_;
};

// The four bytes of a 32-bit vote kind, the server's voting keys.
std::string VoteKindKey(int32_t kind);
