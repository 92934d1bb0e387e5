// The cursor's action lists in their message record: what the server
// writes, the client reads back; a record a forged server could send with
// the wrong nested records or an impossible priority is refused whole.
#include "network/manager/cursor_output_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/object_message_items.h"

namespace cursor_output_message_test {

class CursorOutputMessageTest : public ::testing::Test {
 protected:
  CursorOutputMessageTest() { RegisterFormats(); }

  // Derives several fields from type, so that entries of different types differ in more than one
  // place and a mixed-up field shows in the comparison.
  static OfferedAction Offered(int32_t type, NetworkId target, std::vector<uint8_t> params,
                               float priority, bool showWindow, bool hideOnUse) {
    OfferedAction offered;
    offered.action = InputAction{type, target, std::move(params)};
    offered.priority = priority;
    offered.show = false;
    offered.showWindow = showWindow;
    offered.hideOnUse = hideOnUse;
    offered.highlight = true;
    // Gives shortcuts from -1 to 5: type 1 yields 0, while 7 and 98 both yield -1, so the round
    // trip covers a negative shortcut as well.
    offered.shortcut = type % 7 - 1;
    offered.memoryPoints = {type, type + 1};
    return offered;
  }
  // Reaches the nested array inside the record by item name, which lets a test damage a message
  // after the normal writer has made it. The cast relies on the item really being a MessageArray,
  // the type named in the lookup.
  static AutoArray<NetworkMessageRef>& List(NetworkMessage& message, const char* name) {
    return *static_cast<AutoArray<NetworkMessageRef>*>(MessageItemField(
        message, kUpdateServerCursorOutputType, name, NetworkDataType::MessageArray));
  }
};

TEST_F(CursorOutputMessageTest, BothListsComeBackAsTheyWereWritten) {
  // The entries complement each other: one has a target id and no parameters, the other parameters
  // and a default id. Priorities are positive, negative and zero across the lists, and the window
  // and hide flags vary.
  const std::vector<OfferedAction> mine = {Offered(1, NetworkId(2, 5), {}, 3.25f, false, true),
                                           Offered(7, NetworkId(), {9, 8, 7}, -2.0f, true, false)};
  const std::vector<OfferedAction> target = {Offered(98, NetworkId(), {1}, 0, true, true)};
  NetworkMessageRef message = MakeCursorOutputMessage(mine, target);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->GetNMType(), kUpdateServerCursorOutputType);
  CursorOutputLists lists;
  ASSERT_TRUE(ReadCursorOutputMessage(*message, lists));
  EXPECT_EQ(lists.myActions, mine);
  EXPECT_EQ(lists.targetActions, target);

  // lists still holds the entries of the first read, so finding it empty afterwards shows that
  // reading replaces old contents and does not append to them.
  NetworkMessageRef empty = MakeCursorOutputMessage({}, {});
  ASSERT_TRUE(empty);
  ASSERT_TRUE(ReadCursorOutputMessage(*empty, lists));
  EXPECT_TRUE(lists.myActions.empty());
  EXPECT_TRUE(lists.targetActions.empty());
}

// Four entries over the cap are cut from the end, and the message is still made. The second list,
// with three entries, passes through at full length.
TEST_F(CursorOutputMessageTest, AListLongerThanTheCapSendsItsFirstEntries) {
  std::vector<OfferedAction> many;
  for (int32_t i = 0; i < static_cast<int32_t>(kMaxCursorListEntries) + 4; ++i)
    many.push_back(Offered(i % 141, NetworkId(2, i), {}, i, false, true));
  NetworkMessageRef message = MakeCursorOutputMessage(many, {many.begin(), many.begin() + 3});
  ASSERT_TRUE(message);
  CursorOutputLists lists;
  ASSERT_TRUE(ReadCursorOutputMessage(*message, lists));
  ASSERT_EQ(lists.myActions.size(), kMaxCursorListEntries);
  // Every entry has its own id, NetworkId(2, i), so this comparison fails if the cut kept the last
  // entries or shifted them by one.
  EXPECT_EQ(lists.myActions.back(), many[kMaxCursorListEntries - 1]);
  EXPECT_EQ(lists.targetActions.size(), 3u);
}

TEST_F(CursorOutputMessageTest, ARecordWithAForeignEntryOrAnImpossiblePriorityIsRefusedWhole) {
  const std::vector<OfferedAction> one = {Offered(1, NetworkId(2, 5), {}, 3, false, false)};
  // Each case damages the first entry of a list in its own way. The lambdas capture nothing, which
  // is what lets them convert to a plain function pointer. NaN and infinity are separate cases
  // because NaN compares false with every bound, so a check that catches one can miss the other.
  struct Case {
    const char* what;
    void (*spoil)(AutoArray<NetworkMessageRef>& list);
  } cases[] = {
      {"an entry of another type",
       [](AutoArray<NetworkMessageRef>& list) { list[0] = CreateNetworkMessage(181); }},
      {"a missing entry", [](AutoArray<NetworkMessageRef>& list) { list[0] = nullptr; }},
      {"a priority that is not a number",
       [](AutoArray<NetworkMessageRef>& list) {
         *static_cast<float*>(
             MessageItemField(*list[0], kUpdateUIActionType, "priority", NetworkDataType::Float)) =
             std::numeric_limits<float>::quiet_NaN();
       }},
      {"a priority beyond any number",
       [](AutoArray<NetworkMessageRef>& list) {
         *static_cast<float*>(MessageItemField(*list[0], kUpdateUIActionType, "priority",
                                               NetworkDataType::Float)) = std::numeric_limits<float>::infinity();
       }},
  };
  for (const Case& c : cases) {
    // A fresh message for each case keeps one kind of damage from carrying over into the next.
    NetworkMessageRef message = MakeCursorOutputMessage(one, one);
    ASSERT_TRUE(message);
    // Only targetActions is damaged, while myActions stays readable. Both lists must still come
    // back empty, so a reader that fills the first list before checking the second would fail
    // here.
    c.spoil(List(*message, "targetActions"));
    CursorOutputLists lists;
    EXPECT_FALSE(ReadCursorOutputMessage(*message, lists)) << c.what;
    EXPECT_TRUE(lists.myActions.empty()) << c.what;
    EXPECT_TRUE(lists.targetActions.empty()) << c.what;
  }
}

}  // namespace cursor_output_message_test
