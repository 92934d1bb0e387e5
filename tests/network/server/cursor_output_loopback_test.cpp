// The actions a player's cursor offers, over the loopback interface: a
// test client points its cursor at an object, the server works out what
// the player can do with itself and with that object and sends both lists;
// a cursor that moves without changing the lists sends nothing new.
#include <gtest/gtest.h>

#include <vector>

#include "network/formats/network_message_registry.h"
#include "network/manager/cursor_output_message.h"
#include "network/manager/network_client.h"
#include "network/messages/network_body.h"
#include "network/messages/object_message_items.h"
#include "network/server/message_items.h"
#include "network/server/network_server.h"
#include "tests/network/server/request_inventory_fake.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace cursor_output_loopback_test {

constexpr int32_t kInputCursor = 11;

class CursorOutputLoopbackTest : public ::testing::Test {
 protected:
  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options;
    options.computerName = "cursor-loopback";
    options.adjust = [this](ServerEnvironment& environment) {
      environment.game.inputSteppable = &world_;
    };
    return options;
  }

  // The client's cursor as its input sends it.
  static void PointAt(HeadlessClient& client, const NetworkId& object, const Vector3& at) {
    NetworkMessageRef cursor = CreateNetworkMessage(kInputCursor);
    ASSERT_TRUE(cursor);
    ASSERT_TRUE(SetMessageRef(*cursor, kInputCursor, "object", object));
    ASSERT_TRUE(SetMessageVectorItem(*cursor, kInputCursor, "position", at));
    ASSERT_GE(client.Client()->SendMessage(kServerPlayerId, *cursor, kInputCursor,
                                           network_send_flag::kGuaranteed),
              0);
  }
  static std::vector<CursorOutputLists> ListsReceived(const HeadlessClient& client) {
    std::vector<CursorOutputLists> received;
    for (const RecordedMessage& message : client.Received()) {
      if (message.type != kUpdateServerCursorOutputType) continue;
      CursorOutputLists lists;
      EXPECT_TRUE(ReadCursorOutputMessage(*message.record, lists));
      received.push_back(lists);
    }
    return received;
  }

  // Offers one action (type 1) on every object; objects of creator 1000
  // exist.
  vorn::test::RequestSteppedEntity world_;
  vorn::test::LoopbackServer loop_{Options()};
};

TEST_F(CursorOutputLoopbackTest, TheListsGoToThePlayerWhenTheyChangeAndOnlyThen) {
  ASSERT_TRUE(loop_.Create());
  HeadlessClient& ann = loop_.Join("Ann");
  const NetworkId crate(1000, 7);
  const NetworkId barrel(1000, 8);

  PointAt(ann, crate, Vector3(1.0f, 0.0f, 1.0f));
  ASSERT_NE(loop_.PumpUntilReceived(ann, kUpdateServerCursorOutputType), nullptr);
  std::vector<CursorOutputLists> lists = ListsReceived(ann);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].myActions.size(), 1u);
  EXPECT_EQ(lists[0].myActions[0].action.type, 1);
  EXPECT_EQ(lists[0].myActions[0].action.target, world_.person);
  ASSERT_EQ(lists[0].targetActions.size(), 1u);
  EXPECT_EQ(lists[0].targetActions[0].action.target, crate);

  // The same object a little further on offers the same: nothing is sent.
  // Another object changes the target list, which goes out again.
  PointAt(ann, crate, Vector3(3.0f, 0.0f, 1.0f));
  PointAt(ann, barrel, Vector3(3.0f, 0.0f, 1.0f));
  ASSERT_NE(loop_.PumpUntilNext(ann, kUpdateServerCursorOutputType), nullptr);
  lists = ListsReceived(ann);
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[1].targetActions.size(), 1u);
  EXPECT_EQ(lists[1].targetActions[0].action.target, barrel);
  EXPECT_EQ(lists[1].myActions, lists[0].myActions);
}

}  // namespace cursor_output_loopback_test
