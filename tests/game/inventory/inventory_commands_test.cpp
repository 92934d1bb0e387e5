// Inventory commands replayed by a client, by type, and the server's swap
// with its command; a received command read from its message with ids that
// name nothing here.

#include "game/inventory/inventory_commands.h"

#include <gtest/gtest.h>

#include "game/inventory/inventory_location_message.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "network/messages/object_message_items.h"
#include "tests/game/inventory/inventory_move_fixture.h"

namespace inventory_commands_test {

// Applies inventory commands to the fixture's hammer, crate and backpack, then checks both the
// answer and where the items ended up. A test builds its places with the fixture's helpers, wraps
// them in a command and calls Apply; the shared network_ double keeps the commands and changes
// sent, and its server flag decides which side the test plays. The last test takes the longer way
// round: it writes the places into a message record, reads a command back from it and applies
// that.
class InventoryCommandsTest : public inventory_move_fixture::InventoryMovesTest {
 protected:
  // Fills in the first item's two places only. A swap also needs item1Source and item1Destination,
  // which the caller sets afterwards.
  InventoryCommand Command(int32_t type, const InventoryLocation& source, const InventoryLocation& destination) {
    InventoryCommand command;
    command.type = type;
    command.item0Source = source;
    command.item0Destination = destination;
    return command;
  }
};

TEST_F(InventoryCommandsTest, AMoveAppliesOnlyWhereTheItemStillIsAForcedMoveAnywhere) {
  const InventoryLocation ground = hammer_->CurrentLocation();
  const InventoryLocation inBackpack = Cargo(*backpack_, *hammer_, 0, 0);
  const InventoryLocation inCrate = Cargo(*crate_, *hammer_, 1, 1);
  ASSERT_TRUE(Command(InventoryCommand::kMove, ground, inBackpack).Apply());
  EXPECT_TRUE(backpack_->HasEntityInCargo(hammer_.Get()));
  // The hammer has moved meanwhile: a move from the ground is stale.
  EXPECT_FALSE(Command(InventoryCommand::kMove, ground, inCrate).Apply());
  EXPECT_TRUE(backpack_->HasEntityInCargo(hammer_.Get()));
  ASSERT_TRUE(Command(InventoryCommand::kForcedMove, inBackpack, inCrate).Apply());
  // The Ex form also checks the cell, so this fails if the hammer reached the crate anywhere but
  // at the 1, 1 that inCrate names.
  EXPECT_TRUE(crate_->HasEntityInCargoEx(hammer_.Get(), 1, 1));
  EXPECT_FALSE(backpack_->HasEntityInCargo(hammer_.Get()));
}

TEST_F(InventoryCommandsTest, ACommandWithAnInvalidPlaceOrOfAnUnknownTypeChangesNothing) {
  const InventoryLocation ground = hammer_->CurrentLocation();
  InventoryLocation orphan = Cargo(*crate_, *hammer_, 0, 0);
  // The place was complete until here, so the missing parent alone makes it invalid.
  orphan.parent = nullptr;
  const Ref<EntityAI> other = MakeItem("Hammer");
  OnGround(*other, Vector3(5.0f, 0.0f, 0.0f));
  // The hammer's half of this swap is valid and just the other item's destination is not. Both
  // halves have to be checked before either item moves, or the hammer would already have left the
  // ground when the second half is refused.
  InventoryCommand swap = Command(InventoryCommand::kSwap, ground, Cargo(*crate_, *hammer_, 0, 0));
  swap.item1Source = other->CurrentLocation();
  swap.item1Destination = orphan;
  // The place was built for the hammer; naming the other item here leaves the parent as the one
  // thing wrong with it.
  swap.item1Destination.item = other.Get();
  struct Case {
    const char* what;
    InventoryCommand command;
    bool answer;
  };
  // The commands share one ground place taken before the loop, so a case that moved the hammer
  // would also upset the cases after it.
  const Case cases[] = {
      {"move to an invalid place", Command(InventoryCommand::kMove, ground, orphan), false},
      {"forced move to an invalid place", Command(InventoryCommand::kForcedMove, ground, orphan), false},
      {"swap with one invalid place", swap, false},
      {"type 7", Command(7, ground, Cargo(*crate_, *hammer_, 0, 0)), false},
      {"hands move outside a person", Command(InventoryCommand::kHandsMove, Cargo(*crate_, *hammer_, 0, 0), ground),
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.command.Apply(), c.answer) << c.what;
    EXPECT_TRUE(hammer_->CurrentLocation() == ground) << c.what;
    EXPECT_FALSE(crate_->HasEntityInCargo(other.Get())) << c.what;
  }
}

TEST_F(InventoryCommandsTest, AClientMoveOnTheGroundMovesTheItemYetAnswersFalse) {
  Matrix4 there = kIdentityMatrix4;
  there.position = Vector3(3.0f, 0.0f, 4.0f);
  InventoryLocation elsewhere;
  elsewhere.SetGround(hammer_.Get(), there);
  // A false answer from this type does not mean that nothing happened: the two checks below find
  // the item at its new place.
  EXPECT_FALSE(Command(InventoryCommand::kClientMove, hammer_->CurrentLocation(), elsewhere).Apply());
  // One coordinate is read from the inventory location and the other from the entity's state, so
  // the two records of the position must both have followed the move.
  EXPECT_NEAR(hammer_->CurrentLocation().pos.x, 3.0f, 1e-5f);
  EXPECT_NEAR(hammer_->CurrentState().Position().z, 4.0f, 1e-5f);
}

TEST_F(InventoryCommandsTest, TheServersSwapExchangesTwoItemsAndSendsOneSwapCommand) {
  ASSERT_TRUE(TakeEntityToCargoEx(*crate_, *hammer_, 0, 0));
  const Ref<EntityAI> other = MakeItem("Hammer");
  OnGround(*other);
  ASSERT_TRUE(TakeEntityToCargoEx(*backpack_, *other, 0, 0));
  // Drops whatever the set-up moves recorded, so that the counts below belong to the swap alone.
  network_.commands.clear();
  network_.changes.clear();
  const InventoryLocation hammerFrom = hammer_->CurrentLocation();
  const InventoryLocation otherFrom = other->CurrentLocation();
  // Each destination is the cell the other item still fills when the call begins, so two plain
  // moves in turn would find the first target taken. A place also carries its item: the backpack
  // cell is built for the hammer and the crate cell for the other item.
  ASSERT_TRUE(InventoryLocationSwap(hammerFrom, otherFrom, Cargo(*backpack_, *hammer_, 0, 0),
                                    Cargo(*crate_, *other, 0, 0)));
  EXPECT_TRUE(backpack_->HasEntityInCargo(hammer_.Get()));
  EXPECT_TRUE(crate_->HasEntityInCargo(other.Get()));
  // Two items move, yet one change and one command go out.
  ASSERT_EQ(network_.changes.size(), 1u);
  ASSERT_EQ(network_.commands.size(), 1u);
  EXPECT_EQ(network_.commands[0].type, InventoryCommand::kSwap);

  // The same swap as a received command, back again.
  InventoryCommand back = Command(InventoryCommand::kSwap, hammer_->CurrentLocation(), hammerFrom);
  // The places recorded before the first swap serve as destinations now, which brings both items
  // back to where they began.
  back.item1Source = other->CurrentLocation();
  back.item1Destination = otherFrom;
  // From here the code runs as a client. The command count checked at the end stays at the one
  // sent by the server's swap, so replaying a command does not send it again.
  network_.server = false;
  ASSERT_TRUE(back.Apply());
  EXPECT_TRUE(crate_->HasEntityInCargo(hammer_.Get()));
  EXPECT_TRUE(backpack_->HasEntityInCargo(other.Get()));
  EXPECT_EQ(network_.commands.size(), 1u);
}

TEST_F(InventoryCommandsTest, AReceivedCommandNamingAnUnknownItemIsDropped) {
  RegisterFormats();
  NetworkMessageRef record = CreateNetworkMessage(208);
  ASSERT_NE(record, nullptr);
  *static_cast<int32_t*>(MessageItemField(*record, 208, "type", NetworkDataType::Integer)) = InventoryCommand::kMove;
  // The places written below refer to the hammer by this id, so it has to be set before they are
  // recorded.
  hammer_->SetNetworkId(NetworkId(2, 77));
  const InventoryLocation ground = hammer_->CurrentLocation();
  const InventoryLocation places[] = {ground, Cargo(*crate_, *hammer_, 0, 0)};
  const char* const names[] = {"item0_src", "item0_dst"};
  for (int i = 0; i < 2; ++i) {
    // Each place travels as a nested message of its own, stored in the field of the outer record
    // that bears its name.
    NetworkMessageRef nested = CreateNetworkMessage(kInventoryLocationMessageType);
    ASSERT_TRUE(WriteInventoryLocationRecord(places[i], *nested));
    *static_cast<NetworkMessageRef*>(MessageItemField(*record, 208, names[i], NetworkDataType::Message)) = nested;
  }
  // No resolver knows id 2:77 here: the places read without their item.
  InventoryCommand read;
  // An item that cannot be resolved does not fail the reading: the type arrives and the item is
  // null. It is Apply that turns the command down.
  ASSERT_TRUE(ReadInventoryCommand(*record, nullptr, read));
  EXPECT_EQ(read.type, InventoryCommand::kMove);
  EXPECT_EQ(read.item0Destination.item.Get(), nullptr);
  EXPECT_FALSE(read.Apply());
  EXPECT_TRUE(hammer_->CurrentLocation() == ground);
  InventoryCommand untouched;
  // A record of another message type is refused by the reader itself, before there is a command to
  // apply.
  EXPECT_FALSE(ReadInventoryCommand(*CreateNetworkMessage(kInventoryLocationMessageType), nullptr, untouched));
}

}  // namespace inventory_commands_test
