// The worth of a delayed message for one player: faded by age, weakened by
// distance beyond 20 m, the two thresholds, the per-player cap and the
// choice of the best when a frame has no room for all.

#include "network/server/delayed_messages.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "network/messages/network_bodies.h"

namespace delayed_messages_test {

class NoWorld final : public DelayedMessageWorld {};

Ref<DelayedMessageInfo> Message(float weight, float decay, Vector3 at, int32_t created = 0) {
  static const NoWorld world;
  const BowStateMessage body;
  Ref<DelayedMessageInfo> message(
      new DelayedMessageInfo(NetworkMessageRef(), BowStateMessage::kType, body, created, world));
  message->weight = weight;
  message->decay = decay;
  message->position = at;
  return message;
}

constexpr Vector3 kOrigin{0.0f, 0.0f, 0.0f};
constexpr Vector3 kUnknown{-FLT_MAX, -FLT_MAX, -FLT_MAX};

TEST(DelayedMessageScore, FadesWithAgeAndWeakensBeyondTwentyMetres) {
  struct Case {
    const char* what;
    float weight, decay;
    Vector3 at, centre;
    int64_t ageMs;
    float priority, score;
  };
  const Case cases[] = {
      {"30 m away, fresh", 1.0f, 0.1f, {30, 0, 0}, kOrigin, 0, 1.0f, 400.0f / 900.0f},
      {"inside 20 m keeps all", 1.0f, 0.1f, {0, 0, 19}, kOrigin, 0, 1.0f, 1.0f},
      {"exactly 20 m keeps all", 2.0f, 0.1f, {20, 0, 0}, kOrigin, 0, 2.0f, 2.0f},
      {"unknown centre", 1.0f, 0.1f, {300, 0, 0}, kUnknown, 0, 1.0f, 1.0f},
      {"unknown place", 1.0f, 0.1f, kUnknown, kOrigin, 0, 1.0f, 1.0f},
      {"2 s old at decay 0.1", 1.0f, 0.1f, kOrigin, kOrigin, 2000, 0.8f, 0.8f},
      {"10 s old at decay 0.2", 0.7f, 0.2f, kOrigin, kOrigin, 10000, -0.7f, -0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ref<DelayedMessageInfo> message = Message(c.weight, c.decay, c.at, 1000);
    const DelayedMessageScore score = ScoreDelayedMessage(*message, c.centre, 1000 + c.ageMs);
    EXPECT_NEAR(score.priority, c.priority, 1e-5f);
    EXPECT_NEAR(score.score, c.score, 1e-5f);
  }
}

TEST(DelayedMessageScore, AgeIsReadAcrossTheWrapOfTheThirtyTwoBitStamp) {
  const Ref<DelayedMessageInfo> message = Message(1.0f, 0.1f, kOrigin, INT32_MAX - 499);
  const int64_t now = int64_t{INT32_MAX} + 1501;  // 2 s later, past the wrap
  EXPECT_NEAR(ScoreDelayedMessage(*message, kOrigin, now).priority, 0.8f, 1e-5f);
}

TEST(DelayedMessageRanking, PassingMessagesBecomeCandidatesTheOthersLeaveTheList) {
  const DelayedMessageThresholds thresholds{0.001f, 0.01f};
  std::vector<Ref<DelayedMessageInfo>> list = {
      Message(1.0f, 0.1f, {30, 0, 0}),    // 0.444: sent
      Message(1.0f, 0.1f, {1000, 0, 0}),  // 0.0004: too weak
      Message(0.005f, 0.1f, kOrigin),     // faded priority below 0.01
      Message(1.0f, 0.1f, {0, 0, 5}),     // 1: sent
  };
  const DelayedMessageInfo* const first = list[0].Get();
  const DelayedMessageInfo* const last = list[3].Get();
  std::vector<DelayedCandidate> candidates;
  RankDelayedMessages(list, kOrigin, 0, thresholds, candidates);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].message.Get(), first);
  EXPECT_NEAR(candidates[0].score.score, 400.0f / 900.0f, 1e-5f);
  EXPECT_EQ(candidates[1].message.Get(), last);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Get(), first);
  EXPECT_EQ(list[1].Get(), last);
}

TEST(DelayedMessageRanking, AFullListDropsTheLowestScoreNewcomerIncluded) {
  std::vector<Ref<DelayedMessageInfo>> list;
  for (size_t i = 0; i < kMaxDelayedMessagesPerPlayer; ++i) {
    EXPECT_EQ(AppendDelayedMessage(list, Message(1.0f, 0.1f, kOrigin), kOrigin, 0), 0u);
  }
  list[7]->weight = 0.5f;
  const DelayedMessageInfo* const weakest = list[7].Get();
  // A stronger newcomer takes the weakest one's place.
  EXPECT_EQ(AppendDelayedMessage(list, Message(2.0f, 0.1f, kOrigin), kOrigin, 0), 1u);
  EXPECT_EQ(list.size(), kMaxDelayedMessagesPerPlayer);
  for (const Ref<DelayedMessageInfo>& message : list) EXPECT_NE(message.Get(), weakest);
  EXPECT_EQ(list.back()->weight, 2.0f);
  // A weaker newcomer is the one dropped.
  const Ref<DelayedMessageInfo> faint = Message(0.1f, 0.1f, kOrigin);
  EXPECT_EQ(AppendDelayedMessage(list, faint, kOrigin, 0), 1u);
  EXPECT_EQ(list.size(), kMaxDelayedMessagesPerPlayer);
  for (const Ref<DelayedMessageInfo>& message : list) EXPECT_NE(message.Get(), faint.Get());
}

TEST(DelayedMessageRanking, WithoutRoomForAllTheBestScoresGoTiesInListOrder) {
  std::vector<DelayedCandidate> candidates;
  for (const float score : {0.2f, 0.9f, 0.5f, 0.9f, 0.1f}) {
    candidates.push_back({Message(1.0f, 0.1f, kOrigin), {1.0f, score}});
  }
  const DelayedMessageInfo* const firstTop = candidates[1].message.Get();
  const DelayedMessageInfo* const secondTop = candidates[3].message.Get();
  KeepBestDelayedCandidates(candidates, 3);
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[0].message.Get(), firstTop);
  EXPECT_EQ(candidates[1].message.Get(), secondTop);
  EXPECT_FLOAT_EQ(candidates[2].score.score, 0.5f);
  KeepBestDelayedCandidates(candidates, 5);
  EXPECT_EQ(candidates.size(), 3u);
}

}  // namespace delayed_messages_test
