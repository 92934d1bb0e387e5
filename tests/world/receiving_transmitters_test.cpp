/*
 * Feeds ReceivingTransmitters with hand-built transmitter views and checks its two results: the
 * frequencies to subscribe to, and the calls it makes on the chat. Update takes a view's changed
 * flag and clears it, so a test that alters the same view must raise the flag again before the
 * next Update. TakeSubscription then hands over the distinct frequencies and settles the pending
 * change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity.h"
#include "world/receiving_transmitters.h"

namespace receiving_transmitters_test {
namespace {

// Answers the current channel from a plain field and appends the other calls to vectors, so a test
// can check their order and their null arguments.
class RecordingChat final : public ITransmitterChat {
 public:
  int32_t CurrentChatChannel() const override { return current; }
  void SetActiveChatChannel(int32_t channel) override { active.push_back(channel); }
  void SetPlayerStaticTransmitter(Entity* transmitter) override { staticLinks.push_back(transmitter); }
  void RebuildTalkingTransmitters(Entity* selected) override { rebuilt.push_back(selected); }

  int32_t current = 0;
  std::vector<int32_t> active;
  std::vector<Entity*> staticLinks;
  std::vector<Entity*> rebuilt;
};

// Meets the conditions for being listed but leaves broadcasting off, so a test that wants the
// talking side has to enable it.
TransmitterView Receiving(float frequency) {
  TransmitterView state;
  state.changed = true;
  state.on = true;
  state.nearCamera = true;
  state.receiveEnabled = true;
  state.frequency = frequency;
  return state;
}

class ReceivingTransmittersTest : public testing::Test {
 protected:
  ReceivingTransmitters list_;
  RecordingChat chat_;
  Ref<Entity> first_{new Entity(nullptr, nullptr, CreationRecord{})};
  Ref<Entity> second_{new Entity(nullptr, nullptr, CreationRecord{})};
};

TEST_F(ReceivingTransmittersTest, ANewFrequencyAsksForTheSubscriptionAndASubscribedOneDoesNot) {
  TransmitterView first = Receiving(91.3f);
  list_.Update(*first_, first, chat_);
  EXPECT_FALSE(first.changed) << "the change is taken";
  EXPECT_TRUE(list_.Contains(*first_));
  EXPECT_TRUE(list_.SubscriptionChanged());
  EXPECT_EQ(list_.TakeSubscription(), std::vector<float>{91.3f});
  EXPECT_FALSE(list_.SubscriptionChanged());

  TransmitterView second = Receiving(91.3f);
  list_.Update(*second_, second, chat_);
  EXPECT_EQ(list_.Size(), 2u);
  EXPECT_FALSE(list_.SubscriptionChanged()) << "already subscribed";
  EXPECT_EQ(list_.TakeSubscription(), std::vector<float>{91.3f}) << "distinct frequencies";
}

TEST_F(ReceivingTransmittersTest, LeavingAsksForTheSubscriptionOnlyWhenNoOtherHearsItsFrequency) {
  TransmitterView first = Receiving(91.3f);
  TransmitterView second = Receiving(91.3f);
  list_.Update(*first_, first, chat_);
  list_.Update(*second_, second, chat_);
  // Settles the change left by the two arrivals; otherwise the checks below would see that one
  // instead of the change caused by leaving.
  list_.TakeSubscription();

  first.changed = true;
  first.nearCamera = false;
  list_.Update(*first_, first, chat_);
  EXPECT_FALSE(list_.Contains(*first_));
  EXPECT_FALSE(list_.SubscriptionChanged()) << "the second still receives 91.3";

  second.changed = true;
  second.on = false;
  list_.Update(*second_, second, chat_);
  EXPECT_EQ(list_.Size(), 0u);
  EXPECT_TRUE(list_.SubscriptionChanged());
  // With the last receiver gone the list to subscribe to is empty, and that still counts as a
  // change.
  EXPECT_TRUE(list_.TakeSubscription().empty());
}

TEST_F(ReceivingTransmittersTest, ABroadcastingTransmitterNearTheCameraTalksOnTheTransmitterChannel) {
  TransmitterView state = Receiving(89.5f);
  state.broadcastEnabled = true;
  state.isStatic = true;
  list_.Update(*first_, state, chat_);
  EXPECT_EQ(chat_.staticLinks, std::vector<Entity*>{first_.Get()});
  EXPECT_EQ(chat_.rebuilt, std::vector<Entity*>{first_.Get()});
  ASSERT_FALSE(chat_.active.empty());
  // The first request is the one that matters here; further channel requests in the same update
  // are allowed.
  EXPECT_EQ(chat_.active.front(), ITransmitterChat::kTransmitterChannel);

  // Switched off: the link goes and the chat returns to its current channel.
  chat_.active.clear();
  chat_.current = 5;
  state.changed = true;
  state.on = false;
  list_.Update(*first_, state, chat_);
  // Null is the chat's sign for no transmitter, so the old link is replaced and not merely left
  // alone.
  EXPECT_EQ(chat_.staticLinks.back(), nullptr);
  EXPECT_EQ(chat_.rebuilt.back(), nullptr);
  EXPECT_EQ(chat_.active.front(), 5);
  EXPECT_FALSE(list_.Contains(*first_));
}

}  // namespace
}  // namespace receiving_transmitters_test
