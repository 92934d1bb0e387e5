// Action lists of the cursor output: when two lists count as the same, and
// a list written into a message, encoded, decoded and read back; a list a
// client or a forged peer could send with a foreign or missing entry is
// refused and leaves the own list as it was.
#include "persistence/action_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fuzz/persistence/ui_action_fixture.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "tests/support/fuzz_seed_writer.h"

namespace action_list_test {

using ui_action_fixture::UiAction;
using ui_action_fixture::UiActionTypes;

// Builds a list that owns its actions, one for each (type, priority) pair and in the given order,
// which matters because comparison depends on order.
ActionList Actions(const std::vector<std::pair<int32_t, float>>& actions) {
  ActionList list;
  for (const auto& [type, priority] : actions) list.push_back(std::make_unique<UiAction>(type, priority));
  return list;
}

class ActionListTest : public ::testing::Test {
 protected:
  // The formats have to be registered before a test can create, encode or decode a message.
  ActionListTest() { RegisterFormats(); }

  // Returns a reference to the array inside the message, so it is usable only while the message
  // lives. The cast relies on the field being requested as a message array.
  static AutoArray<NetworkMessageRef>& MyActions(NetworkMessage& message) {
    return *static_cast<AutoArray<NetworkMessageRef>*>(MessageItemField(
        message, kUpdateServerCursorOutputType, "myActions", NetworkDataType::MessageArray));
  }
  // Writes the list into the message. The empty set of action types is enough in this direction,
  // because no action has to be created.
  static int32_t Into(NetworkMessage& message, ActionList& list) {
    NetworkMessageContext context(&message, nullptr, 0, NetworkTransferDirection::ObjectToRecord);
    return ActionListTransfer(context, MyActions(message), list, NoActionTypes());
  }
  // Reads the message into the list. This direction needs real action types, since each record has
  // to become a new action.
  static int32_t OutOf(NetworkMessage& message, ActionList& list, IActionTypes& types) {
    NetworkMessageContext context(&message, nullptr, 0, NetworkTransferDirection::RecordToObject);
    return ActionListTransfer(context, MyActions(message), list, types);
  }
  // The message as a peer receives it: encoded and decoded again.
  static NetworkMessageRef OverTheWire(NetworkMessage& message) {
    // Encoding and decoding use the same format, and the result is a separate message, so nothing
    // can pass from sender to receiver except through the bytes.
    const NetworkMessageFormat& format = *GetNetworkMessageFormat(kUpdateServerCursorOutputType);
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, message, format));
    NetworkMessageRef received = CreateNetworkMessage(kUpdateServerCursorOutputType);
    // The reader works on the writer's buffer, so the writer must stay alive until decoding is
    // done.
    NetworkMessageReader reader(writer.Data(), writer.Size());
    EXPECT_TRUE(DecodeItems(*received, reader, format, kUpdateServerCursorOutputType));
    return received;
  }
};

// With flag 0 only the types are compared; with flag 1 the priorities count too. {1, 5}, {2, 6}
// equals {1, 0}, {2, 0} under flag 0, and under flag 1 a single differing priority is enough to
// make lists unequal.
TEST_F(ActionListTest, EqualityIsTheSameListOrTheSameCountOfEqualPairs) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, float>> a, b;
    int32_t flag;
    bool equal;
  };
  const Case cases[] = {
      {"two empty lists", {}, {}, 0, true},
      {"other lengths", {{1, 0}}, {{1, 0}, {2, 0}}, 0, false},
      {"one empty", {}, {{1, 0}}, 0, false},
      {"same types, priorities ignored", {{1, 5}, {2, 6}}, {{1, 0}, {2, 0}}, 0, true},
      {"same types, priorities compared", {{1, 5}, {2, 6}}, {{1, 5}, {2, 0}}, 1, false},
      {"a later pair differs", {{1, 0}, {2, 0}}, {{1, 0}, {3, 0}}, 0, false},
      {"order matters", {{1, 0}, {2, 0}}, {{2, 0}, {1, 0}}, 0, false},
  };
  for (const Case& c : cases) {
    const ActionList a = Actions(c.a);
    const ActionList b = Actions(c.b);
    EXPECT_EQ(ActionListEquals(a, b, c.flag), c.equal) << c.what;
    // Swapped arguments must give the same answer, which matters most for lists of different
    // lengths.
    EXPECT_EQ(ActionListEquals(b, a, c.flag), c.equal) << c.what;
    EXPECT_TRUE(ActionListEquals(a, a, c.flag)) << c.what;
  }
}

TEST_F(ActionListTest, AListComesBackFromTheWireAsItWasWrittenAndReplacesOldEntries) {
  NetworkMessageRef message = CreateNetworkMessage(kUpdateServerCursorOutputType);
  ASSERT_TRUE(message);
  // Five entries go in first so that the shorter list written next has something to replace: the
  // array must shrink from 5 to 3, with no type 9 left at its end.
  ActionList five = Actions({{9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}});
  ASSERT_EQ(Into(*message, five), kNetworkTransferOk);
  ASSERT_EQ(MyActions(*message).Size(), 5);

  // A fractional, a negative and a zero priority, so that the comparison after the round trip
  // covers more than small whole numbers.
  ActionList sent = Actions({{1, 3.5f}, {7, -2}, {98, 0}});
  ASSERT_EQ(Into(*message, sent), kNetworkTransferOk);
  ASSERT_EQ(MyActions(*message).Size(), 3);

  NetworkMessageRef received = OverTheWire(*message);
  UiActionTypes types;
  // Starts with an entry that was not sent, to show that reading replaces the list and does not
  // append to it.
  ActionList read = Actions({{4, 4}});
  ASSERT_EQ(OutOf(*received, read, types), kNetworkTransferOk);
  // Flag 1, so the priorities must survive the trip as well as the types.
  EXPECT_TRUE(ActionListEquals(read, sent, 1));

  ActionList none;
  ASSERT_EQ(Into(*message, none), kNetworkTransferOk);
  EXPECT_EQ(MyActions(*message).Size(), 0);
  NetworkMessageRef emptyReceived = OverTheWire(*message);
  // The list still holds the three actions read before, so ending up empty proves that an empty
  // message clears it.
  ASSERT_EQ(OutOf(*emptyReceived, read, types), kNetworkTransferOk);
  EXPECT_TRUE(read.empty());
}

TEST_F(ActionListTest, AReceivedListWithAnEntryNoActionTypeReadsIsRefusedAndLeavesTheOwnList) {
  UiActionTypes types;
  struct Case {
    const char* what;
    NetworkMessageRef entry;
    IActionTypes* types;
  };
  const Case cases[] = {
      {"a missing entry", NetworkMessageRef(), &types},
      {"a foreign record", CreateNetworkMessage(kUpdateServerCursorOutputType), &types},
      {"no action types yet", CreateNetworkMessage(kUpdateUIActionType), &NoActionTypes()},
  };
  // Each case writes its own message, because the extra entry added below stays in the array.
  for (const Case& c : cases) {
    NetworkMessageRef message = CreateNetworkMessage(kUpdateServerCursorOutputType);
    ActionList sent = Actions({{1, 0}, {2, 0}});
    ASSERT_EQ(Into(*message, sent), kNetworkTransferOk);
    // The odd entry follows two good ones, so a reader that filled the caller's list as it went
    // would already have changed it by the time it met the bad record.
    MyActions(*message).Add(c.entry);
    ActionList own = Actions({{5, 5}});
    // A refusal must return a code above 1, not merely something other than success.
    EXPECT_GT(OutOf(*message, own, *c.types), 1) << c.what;
    // Stops here if the size is wrong, as the next line reads the first element.
    ASSERT_EQ(own.size(), 1u) << c.what;
    EXPECT_EQ(static_cast<const UiAction&>(*own[0]).Type(), 5) << c.what;
  }
}

}  // namespace action_list_test

namespace action_list_test {

// The fuzz target's corpus: bodies of cursor output messages our own
// encoder wrote, each read back by the target's own reader.
TEST_F(ActionListTest, FuzzSeedsReadAsTheTargetReadsThem) {
  std::vector<std::vector<uint8_t>> seeds;
  // Three lists for each of the two fields give 3 * 3 = 9 messages. The pairs with different lists
  // would expose a reader that mixes up the two fields.
  const std::vector<std::vector<std::pair<int32_t, float>>> lists = {
      {}, {{1, 3}}, {{1, 0}, {7, -2}, {98, 0.5f}}};
  for (const auto& mine : lists) {
    for (const auto& target : lists) {
      NetworkMessageRef message = CreateNetworkMessage(kUpdateServerCursorOutputType);
      ActionList own = Actions(mine);
      ActionList theirs = Actions(target);
      // One context serves both lists, since both are written into the same message.
      NetworkMessageContext context(message.Get(), nullptr, 0, NetworkTransferDirection::ObjectToRecord);
      ASSERT_EQ(ActionListTransfer(context, MyActions(*message), own, NoActionTypes()), 0);
      ASSERT_EQ(ActionListTransfer(context, *ui_action_fixture::CursorList(*message, "targetActions"),
                                   theirs, NoActionTypes()),
                0);
      NetworkMessageWriter writer;
      ASSERT_TRUE(EncodeMessage(writer, *message,
                                *GetNetworkMessageFormat(kUpdateServerCursorOutputType)));
      // Copies the bytes out, because the writer and its buffer end with this pass of the loop.
      const std::vector<uint8_t> seed(writer.Data(), writer.Data() + writer.Size());
      ActionList readMine;
      ActionList readTarget;
      // Uses the fixture's reader for both lists at once, and success is 0.
      ASSERT_EQ(ui_action_fixture::ReadCursorActionLists(seed.data(), seed.size(), readMine, readTarget), 0);
      EXPECT_TRUE(ActionListEquals(readMine, own, 1));
      EXPECT_TRUE(ActionListEquals(readTarget, theirs, 1));
      seeds.push_back(seed);
    }
  }
  // Reached only when every combination was read back without a failed ASSERT, since such a
  // failure leaves the test earlier.
  vorn::test::WriteFuzzSeedsOnRequest("action_list_fuzz", seeds);
}

}  // namespace action_list_test
