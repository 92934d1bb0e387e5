// A menu entry through the record of its "UpdateUIAction" message and
// back: the display values and the action by type, target and parameter
// bytes; an entry without action, an unknown type, a target the receiver
// does not know or parameters that do not read whole.

#include <gtest/gtest.h>

#include <string>

#include "core/diagnostics.h"
#include "entities/action_classes.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_user_actions.h"
#include "tests/support/recording_frame_functions.h"

namespace ui_action_transfer_test {
namespace {

// Holds both ends of a transfer. The same TransferMsg writes the entry into the record with
// sending_ and reads it back with receiving_, so a test can send one entry and compare it with the
// one received.
class UIActionTransferTest : public ::testing::Test {
 protected:
  UIActionTransferTest() {
    // house_ can be named in a record through this identity. loose_ is given none, which is what
    // the test of the null identity needs.
    house_->SetNetworkId(NetworkId(2, 77));
    receiving_.sending = false;
    receiving_.nowMs = 1234;
    // Plays the receiver's object lookup: it knows house_ alone and answers null for any other
    // identity, such as (2, 78).
    receiving_.resolve = [this](const NetworkId& id) -> Object* {
      return id == house_->GetNetworkId() ? house_.Get() : nullptr;
    };
  }

  // Fills the display values with recognisable figures, so that a value lost on the way shows up.
  // The time stamp is left alone, because the receiving side sets it.
  static UIAction Entry(Ref<Action> action) {
    UIAction entry(std::move(action));
    entry.memoryPoints = {4, 2};
    entry.priority = 1.5f;
    entry.show = false;
    entry.showWindow = true;
    entry.hideOnUse = false;
    entry.highlight = true;
    entry.shortcut = 17;
    return entry;
  }

  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<EntityAI> house_{new EntityAI(nullptr, type_.Get(), CreationRecord{})};
  Ref<EntityAI> loose_{new EntityAI(nullptr, type_.Get(), CreationRecord{})};
  UIActionTransfer sending_;
  UIActionTransfer receiving_;
};

TEST_F(UIActionTransferTest, EveryClassOfThisLayerComesBackTheSameActionOnTheSameTarget) {
  Object* const house = house_.Get();
  // All of them act on house_, so one identity is expected in each record. The parameters differ
  // from none through numbers and text to a position and a byte list.
  Ref<Action> kinds[] = {Ref<Action>(new ActionBasic(9, house)),
                         Ref<Action>(new ActionIndex(3, house, 2)),
                         Ref<Action>(new ActionHouseDoor(63, house, 1, ActionHouseDoor::kClose)),
                         Ref<Action>(new ActionLadder(49, house, 0)),
                         Ref<Action>(new ActionLadderPos(46, house, 0, 1)),
                         Ref<Action>(new ActionSurface(house, "grass", 3, Vector3(1.0f, 2.0f, 3.0f))),
                         Ref<Action>(new ActionScript(house, "Knock", 4, {1, 2, 3})),
                         Ref<Action>(new ActionCrafting(house, "", nullptr))};
  for (const Ref<Action>& action : kinds) {
    UIAction sent = Entry(action);
    OfferedAction record;
    ASSERT_EQ(sent.TransferMsg(record, sending_), kTransferOk);
    EXPECT_EQ(record.action.type, action->Type());
    EXPECT_EQ(record.action.target, NetworkId(2, 77));
    // TransferMsg and ToRecord are two ways to the same record and have to agree.
    EXPECT_EQ(record, sent.ToRecord());

    UIAction received;
    ASSERT_EQ(received.TransferMsg(record, receiving_), kTransferOk);
    ASSERT_NE(received.action.Get(), nullptr) << action->Type();
    EXPECT_EQ(received.action->Target(), house) << action->Type();
    if (action->Type() == 63) {
      // The door operation is the building's: the received door opens
      // until the building's offer says otherwise.
      EXPECT_EQ(static_cast<const ActionHouseDoor&>(*received.action).Index(), 1);
      // The door was sent as closing and comes back as opening, so the equality checks below
      // cannot hold for it. Its index does travel and was compared above.
      continue;
    }
    EXPECT_TRUE(received.action->IsEqual(action.Get())) << action->Type();
    EXPECT_TRUE(received == sent) << action->Type();
    EXPECT_EQ(received.shortcut, 17);
    EXPECT_FALSE(received.show);
    EXPECT_TRUE(received.showWindow && received.highlight);
    EXPECT_FALSE(received.hideOnUse);
    // This is nowMs of the receiving transfer: the entry is stamped with the receiver's time.
    EXPECT_EQ(received.timeStamp, 1234);
  }
}

TEST_F(UIActionTransferTest, AnEntryWithoutActionGoesAsTypeMinusOneAndTheNullTarget) {
  UIAction sent;
  sent.priority = 2.0f;
  OfferedAction record;
  // Put there beforehand to show that sending without an action writes type and target but does
  // not touch the parameter bytes.
  record.action.params = {5};
  ASSERT_EQ(sent.TransferMsg(record, sending_), kTransferOk);
  EXPECT_EQ(record.action.type, -1);
  EXPECT_TRUE(record.action.target.IsNull());
  EXPECT_EQ(record.action.params, std::vector<uint8_t>{5}) << "left as it was";

  // The receiving entry starts with an action and two memory points, so the null and the empty
  // list below prove that old content is replaced and not merely left unset.
  UIAction received = Entry(Ref<Action>(new ActionBasic(9, house_.Get())));
  ASSERT_EQ(received.TransferMsg(record, receiving_), kTransferOk);
  EXPECT_EQ(received.action.Get(), nullptr);
  EXPECT_EQ(received.priority, 2.0f);
  EXPECT_TRUE(received.memoryPoints.empty());
}

TEST_F(UIActionTransferTest, ATargetWithoutNetworkIdentityGoesAsTheNullIdentity) {
  // The recorder and the reporting switch have to exist before ToRecord runs, since the line is
  // written during that call.
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  UIAction sent = Entry(Ref<Action>(new ActionIndex(3, loose_.Get(), 1)));
  const OfferedAction record = sent.ToRecord();
  EXPECT_TRUE(record.action.target.IsNull());
  const auto lines = log.Texts(vorn::test::Slot::LstF);
  ASSERT_EQ(lines.size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix
  // and leaves the rest of the line open.
  EXPECT_EQ(lines[0].rfind("Ref to nonnetwork object ", 0), 0u) << lines[0];
}

struct ReceivedCase {
  const char* what;
  int32_t type;
  NetworkId target;
  std::vector<uint8_t> params;
  // Whether an action is rebuilt at all; target_known is looked at only when it is.
  bool action;
  bool target_known;
};

TEST_F(UIActionTransferTest, WhatTheReceiverCannotRebuildLeavesTheRestOfTheEntry) {
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  // The bytes come from the class itself. The index takes four, lowest first, so 2 is {2, 0, 0,
  // 0}; the cases below offer two bytes and five, and both are refused.
  const std::vector<uint8_t> index2 = ActionIndex(3, nullptr, 2).WriteParams();
  // A target that does not resolve still gives an action, only with a null target. An unknown type
  // or parameters of the wrong length give no action.
  const ReceivedCase kCases[] = {
      {"a known type on a known target", 3, NetworkId(2, 77), index2, true, true},
      {"an unknown target", 3, NetworkId(2, 78), index2, true, false},
      {"an unknown type", 141, NetworkId(2, 77), {}, false, false},
      {"parameters cut short", 3, NetworkId(2, 77), {2, 0}, false, false},
      {"parameters too long", 3, NetworkId(2, 77), {2, 0, 0, 0, 1}, false, false},
  };
  for (const ReceivedCase& c : kCases) {
    OfferedAction record;
    record.action = InputAction{c.type, c.target, c.params};
    record.priority = 7.0f;
    record.shortcut = 3;
    UIAction received;
    // The transfer succeeds even where the action is dropped, and priority and shortcut still
    // arrive.
    EXPECT_EQ(received.TransferMsg(record, receiving_), kTransferOk) << c.what;
    EXPECT_EQ(received.action != nullptr, c.action) << c.what;
    if (received.action != nullptr) {
      EXPECT_EQ(received.action->Target() != nullptr, c.target_known) << c.what;
    }
    EXPECT_EQ(received.priority, 7.0f) << c.what;
    EXPECT_EQ(received.shortcut, 3) << c.what;
  }
  // Counted once after all five cases: neither the unresolved target nor the unreadable parameters
  // add a line to this slot.
  EXPECT_EQ(log.Texts(vorn::test::Slot::LstF).size(), 1u) << "the unknown type is reported";

  UIActionTransfer skipping = receiving_;
  // With skip set the record is not read: its priority of 9 is ignored and the entry keeps 0.
  skipping.skip = true;
  UIAction untouched;
  OfferedAction record;
  record.priority = 9.0f;
  EXPECT_EQ(untouched.TransferMsg(record, skipping), kTransferOk);
  EXPECT_EQ(untouched.priority, 0.0f);
}

}  // namespace
}  // namespace ui_action_transfer_test
