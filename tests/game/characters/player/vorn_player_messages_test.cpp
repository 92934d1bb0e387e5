// The player character's messages: their formats against the message
// table (the creation a person's, the update a character's), their error measures, the
// position update's difference coding, and what its transfer does on
// either side (the server never takes a client's word for the place; a
// client copy takes only a finite place inside the world).

#include "game/characters/player/vorn_player_messages.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "entities/entity_messages.h"
#include "game/characters/network/man_messages.h"
#include "game/characters/player/vorn_player.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace vorn_player_messages_test {
namespace {

// The messages are tested first on their own, then through a real player. Formats are built and
// compared with the message table, and error and difference coding run on bare records, with no
// player involved. The transfer tests load a player type, make a player and pass records to and
// from it through a transfer context. Their fixture installs an object network whose server flag
// decides which side the player is on, so a test sets the flag before it offers an update.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(VornPlayerMessageFormats, TheCreationIsAPersonsTheUpdateACharactersAndThePositionItsOwn) {
  struct Case {
    int32_t type;
    int32_t updateClass;
    // How many items at the end of the format are the message's own; those before them come from
    // the formats it extends.
    int own;
  };
  const Case cases[] = {
      {225, NMCCreate, 4}, {226, NMCUpdateGeneric, 22}, {227, NMCUpdatePosition, 2}};
  for (const Case& c : cases) {
    NetworkMessageFormat built;
    VornPlayer::CreateFormat(c.updateClass, built);
    const auto members = NetworkMessageClassMembers(c.type);
    // Stops before the unsigned subtraction below could wrap on a list shorter than the expected
    // count.
    ASSERT_GE(members.size(), static_cast<size_t>(c.own)) << c.type;
    ASSERT_GE(built.NItems(), c.own) << c.type;
    for (int i = 0; i < c.own; ++i) {
      // Both lists are matched from their ends, so inherited items need no counting. For the
      // position, with 2 own items out of 4, i = 0 is format index 2 and i = 1 is index 3.
      const NetworkMessageMember& member = *members[members.size() - static_cast<size_t>(c.own - i)];
      const int index = built.NItems() - c.own + i;
      EXPECT_STREQ(built.Item(index).name.CStr(), member.name) << c.type;
      EXPECT_EQ(built.Item(index).value.DataType(), member.type) << member.name;
      EXPECT_EQ(built.Item(index).value.Compression(), member.compression) << member.name;
      EXPECT_EQ(built.Errors()[index].kind, member.errorKind) << member.name;
    }
  }
  NetworkMessageFormat position;
  VornPlayer::CreateFormat(NMCUpdatePosition, position);
  EXPECT_EQ(position.NItems(), 4) << "the id items, position and heading";
  // A client decodes the player's creation as any person's, and its
  // update, with the moves it plays, as any character's.
  struct Same {
    int32_t updateClass;
    NetworkMessageFormat& (*build)(int32_t, NetworkMessageFormat&);
  };
  // Item order counts here as well as names and types, since the two formats are compared index by
  // index.
  for (const Same& same :
       {Same{NMCCreate, &CreatePersonFormat}, Same{NMCUpdateGeneric, &CreateManFormat}}) {
    NetworkMessageFormat player;
    VornPlayer::CreateFormat(same.updateClass, player);
    NetworkMessageFormat other;
    same.build(same.updateClass, other);
    ASSERT_EQ(player.NItems(), other.NItems()) << same.updateClass;
    for (int i = 0; i < player.NItems(); ++i) {
      EXPECT_STREQ(player.Item(i).name.CStr(), other.Item(i).name.CStr()) << same.updateClass;
      EXPECT_EQ(player.Item(i).value.DataType(), other.Item(i).value.DataType())
          << player.Item(i).name.CStr();
    }
  }
}

TEST(VornPlayerMessageErrors, TheUpdateWeighsThePlayerTheQuickBarTheLockAndTheLifeState) {
  NetworkMessageUpdateVornPlayer before;
  for (int i = 0; i < 5; ++i) before.quickBar.Add(NetworkRef{1, i});
  struct Case {
    const char* what;
    void (*change)(NetworkMessageUpdateVornPlayer&);
    // What the change adds to the error of an otherwise equal message, not the whole error.
    float error;
  };
  const Case cases[] = {
      {"3 entries against 5, the first 3 equal",
       [](NetworkMessageUpdateVornPlayer& m) {
         for (int i = 0; i < 3; ++i) m.quickBar.Add(NetworkRef{1, i});
       },
       2.0f},
      {"one entry changed",
       [](NetworkMessageUpdateVornPlayer& m) {
         for (int i = 0; i < 5; ++i) m.quickBar.Add(NetworkRef{1, i == 2 ? 9 : i});
       },
       1.0f},
  };
  // Measured rather than written down, so the cases hold whatever two messages with equal quick
  // bars already weigh.
  const float base = [&] {
    NetworkMessageUpdateVornPlayer same;
    for (int i = 0; i < 5; ++i) same.quickBar.Add(NetworkRef{1, i});
    return same.CalculateError(before);
  }();
  for (const Case& c : cases) {
    // Starts with an empty quick bar, so each case adds all its entries itself: 3 against 5 leaves
    // two unmatched, and an id of 9 at index 2 makes one differ.
    NetworkMessageUpdateVornPlayer now;
    c.change(now);
    EXPECT_FLOAT_EQ(now.CalculateError(before), base + c.error) << c.what;
  }
  NetworkMessageUpdateVornPlayer captive;
  // The same five entries as the reference, so the quick bar adds nothing and only the fields set
  // below can move the error.
  for (int i = 0; i < 5; ++i) captive.quickBar.Add(NetworkRef{1, i});
  captive.captive = 1;
  EXPECT_FLOAT_EQ(captive.CalculateError(before), base) << "captivity weighs nothing";
  // Captivity is still set, so the 10 comes from the life state alone.
  captive.lifeState = 1;
  EXPECT_FLOAT_EQ(captive.CalculateError(before), base + 10.0f);
}

TEST(VornPlayerMessageErrors, ThePositionWeighsItsDistanceAndAnyHeadingChange) {
  NetworkMessageUpdatePositionVornPlayer before;
  before.position = Vector3(1.0f, 0.0f, 1.0f);
  before.orientation = 0.5f;
  NetworkMessageUpdatePositionVornPlayer now;
  // The offset from the reference is (3, 0, 4), of length 5, and the heading differs by 0.25,
  // which together make 5.25.
  now.position = Vector3(4.0f, 0.0f, 5.0f);
  now.orientation = 0.25f;
  EXPECT_FLOAT_EQ(now.CalculateError(before), 5.25f);
  // Subtracting NaN from NaN gives NaN, which would fail the comparison with 0, so equal bits have
  // to be recognised before any arithmetic.
  NetworkMessageUpdatePositionVornPlayer nan;
  nan.orientation = kNaN;
  NetworkMessageUpdatePositionVornPlayer sameNan;
  sameNan.orientation = nan.orientation;
  EXPECT_FLOAT_EQ(sameNan.CalculateError(nan), 0.0f) << "bit-identical headings differ by nothing";
  // A record of another kind has no fields to measure against, so the result is the value that
  // always sends.
  NetworkMessageUpdateVornPlayer otherKind;
  EXPECT_EQ(now.CalculateError(otherKind), kNetworkAlwaysSendError);
}

TEST(VornPlayerMessageDifferences, EachFieldIsSentOnlyWhenItChangedAndOtherwiseTakenFromTheReference) {
  struct Case {
    const char* what;
    Vector3 position;
    float orientation;
    bool positionBit;
    bool orientationBit;
  };
  const Vector3 at(10.0f, 2.0f, 30.0f);
  // A heading is compared at full precision: 1.0001 against 1.0 sets its bit. A NaN counts as
  // unchanged, so the receiver falls back to the reference and never gets the NaN.
  const Case cases[] = {
      {"nothing changed", at, 1.0f, false, false},
      {"a heading change below one byte step", at, 1.0001f, false, true},
      {"moved", Vector3(10.0f, 2.0f, 31.0f), 1.0f, true, false},
      {"a NaN component is no change", Vector3(kNaN, 2.0f, 30.0f), 1.0f, false, false},
      {"a NaN heading is no change", at, kNaN, false, false},
  };
  for (const Case& c : cases) {
    NetworkMessageUpdatePositionVornPlayer reference;
    reference.position = at;
    reference.orientation = 1.0f;
    NetworkMessageUpdatePositionVornPlayer next;
    next.position = c.position;
    next.orientation = c.orientation;
    NetworkDiffMask mask;
    // This also changes the message, emptying a position that will not be sent. Later checks
    // therefore compare with the case's values and not with what the message held. Bit 0 stands
    // for the position, bit 1 for the heading.
    next.CalculateDiff(reference, mask);
    ASSERT_EQ(mask.Size(), 2) << c.what;
    EXPECT_EQ(mask.Get(0), c.positionBit) << c.what;
    EXPECT_EQ(mask.Get(1), c.orientationBit) << c.what;
    if (!c.positionBit) {
      EXPECT_EQ(next.position, Vector3()) << c.what << ": sent empty";
    }
    // The message just emptied now plays the received one: a clear bit fills the field from the
    // reference, a set bit leaves it as it came.
    ASSERT_EQ(next.ApplyDiff(&reference, mask), NetworkApplyDiffResult::Applied);
    EXPECT_EQ(next.position, c.positionBit ? c.position : at) << c.what << ": received, else the reference's";
    EXPECT_FLOAT_EQ(next.orientation, c.orientationBit ? c.orientation : 1.0f) << c.what;
  }
  NetworkMessageUpdatePositionVornPlayer reference;
  reference.position = at;
  NetworkMessageUpdatePositionVornPlayer shortMask;
  shortMask.position = Vector3(1.0f, 1.0f, 1.0f);
  shortMask.orientation = 2.0f;
  // A mask of one clear bit covers the position only, so the position comes from the reference and
  // the heading of 2 is kept.
  NetworkDiffMask one;
  one.Append(false);
  ASSERT_EQ(shortMask.ApplyDiff(&reference, one), NetworkApplyDiffResult::Applied);
  EXPECT_EQ(shortMask.position, at);
  EXPECT_FLOAT_EQ(shortMask.orientation, 2.0f) << "past the mask the received value stays";
  // The clear bit asks for a value from the reference, and with none given the result must say so
  // instead of reading through null.
  EXPECT_EQ(shortMask.ApplyDiff(nullptr, one), NetworkApplyDiffResult::MissingBase);
}

TEST(VornPlayerMessageRegistration, TheFourTypesMakeTheirRecords) {
  RegisterFormats();
  RegisterEntityMessageFormats();
  RegisterManMessageFormats();
  RegisterVornPlayerMessageFormats();
  // Each number has to make a record that reports the same number and also have a registered
  // format.
  for (const int32_t type : {225, 226, 227, 228}) {
    const NetworkMessageRef made = CreateNetworkMessage(type);
    ASSERT_NE(made.Get(), nullptr) << type;
    EXPECT_EQ(made->FormatType(), type);
    EXPECT_NE(GetRegisteredFormat(type), nullptr) << type;
  }
}

// Installs itself as the object network for as long as it lives and takes itself out when
// destroyed. Creating local objects does nothing, so a player can be made without a running
// network.
class SwitchedPlayerNetwork final : public ObjectNetwork {
 public:
  SwitchedPlayerNetwork() { InstallObjectNetwork(this); }
  ~SwitchedPlayerNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  // Starts as the server; a test clears it to make the same player a client's copy.
  bool server = true;
};

// The model path must be the one the fixture enters. This is a raw string, so the backslash stands
// single here and doubled in the fixture's ordinary literal.
constexpr const char* kPlayerClasses = R"(
    class WirePlayer: ManBase { simulation = "vornplayer"; model = "test\wire_player";
      class ZRNAnimSys { graphName = "player.agr"; startNode = "Player"; defaultInstance = "Anims/human/player.asi";
                         meshObject = "meshes/figure.xob"; }; };
)";

// Listed as the first base of the fixture, so the log and the scene exist before the type fixture
// is built and outlast it. The log comes first in turn, to be there while the scene is made.
struct WireScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

class VornPlayerTransferTest : protected WireScene, public man_type_test::ManTypeTest {
 protected:
  // The order counts: the animation type, the model and the classes have to be in place before a
  // player of that class can be made.
  VornPlayerTransferTest() {
    EXPECT_TRUE(scene.LoadPlayerType(warm));
    EnterSurvivorModel("test\\wire_player");
    UseMen(kPlayerClasses);
    player_ = Ref<VornPlayer>(
        new VornPlayer(*static_cast<HumanType*>(BoundType("WirePlayer")), true, CreationRecord{}, nullptr));
  }
  // Runs before the members and bases are destroyed, so the network and the scene are still there
  // when the player is let go.
  ~VornPlayerTransferTest() override { player_.Free(); }
  // Applies a record to the player directly, without asking AcceptsRemoteUpdate, and returns what
  // the transfer reported.
  int32_t Read(NetworkMessage& message, int32_t updateClass) {
    NetworkMessageContext context(&message, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
    return player_->TransferMsg(context);
  }
  void Write(NetworkMessage& message, int32_t updateClass) {
    NetworkMessageContext context(&message, nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
    player_->TransferMsg(context);
  }
  // The agent keeps a transform of its own beside the character's, so a received place has to be
  // checked in both.
  Vector3 AgentPosition() const {
    Matrix4 transform;
    player_->Agent()->GetTransform(transform);
    return transform.position;
  }

  // Declared before the player, and so installed by the time the constructor makes one.
  SwitchedPlayerNetwork network_;
  Ref<VornPlayer> player_;
};

TEST_F(VornPlayerTransferTest, TheTypesAndTheSentPlaceAreThePlayersOwn) {
  EXPECT_EQ(player_->GetNMType(NMCCreate), 225);
  EXPECT_EQ(player_->GetNMType(NMCUpdateGeneric), 226);
  EXPECT_EQ(player_->GetNMType(NMCUpdatePosition), 227);
  EXPECT_EQ(player_->GetNMType(NMCUpdateBacktracking), 228);
  Matrix4 placed = kIdentityMatrix4;
  placed.orientation.SetRotationY(0.75f);
  placed.position = Vector3(12.0f, 3.0f, 40.0f);
  player_->SetTransform(placed);
  NetworkMessageUpdatePositionVornPlayer position;
  Write(position, NMCUpdatePosition);
  EXPECT_NEAR(position.position.x, 12.0f, 1e-4f);
  EXPECT_NEAR(position.position.z, 40.0f, 1e-4f);
  // Only the size of the angle is checked, so the test does not depend on which way a turn counts
  // as positive.
  EXPECT_NEAR(std::fabs(position.orientation), 0.75f, 1e-4f) << "the heading about the vertical axis";
  NetworkMessageBacktrackingStateVornPlayer state;
  // The backtracking state must carry the same place and heading as the position update, as both
  // describe the same player.
  Write(state, NMCUpdateBacktracking);
  EXPECT_FLOAT_EQ(state.orientation, position.orientation);
  EXPECT_EQ(state.position, position.position);
}

TEST_F(VornPlayerTransferTest, TheServerNeverTakesAClientsPlaceAndAClientCopyOnlyASoundOne) {
  NetworkMessageUpdatePositionVornPlayer moved;
  moved.position = Vector3(50.0f, 1.0f, 60.0f);
  moved.orientation = 0.5f;
  NetworkMessageBacktrackingStateVornPlayer state;
  state.position = moved.position;
  EXPECT_FALSE(player_->AcceptsRemoteUpdate(moved, 227, NMCUpdatePosition)) << "the server owns the player";
  EXPECT_FALSE(player_->AcceptsRemoteUpdate(state, 228, NMCUpdateBacktracking));

  network_.server = false;
  EXPECT_TRUE(player_->AcceptsRemoteUpdate(moved, 227, NMCUpdatePosition));
  struct Bad {
    const char* what;
    Vector3 position;
    float orientation;
  };
  // The last place is finite but 5.0e7 from the origin, so a check for finite numbers alone would
  // let it through.
  const Bad bad[] = {{"a NaN component", Vector3(kNaN, 0.0f, 0.0f), 0.0f},
                     {"an infinite heading", Vector3(), std::numeric_limits<float>::infinity()},
                     {"far outside the world", Vector3(5.0e7f, 0.0f, 0.0f), 0.0f}};
  for (const Bad& b : bad) {
    NetworkMessageUpdatePositionVornPlayer message;
    message.position = b.position;
    message.orientation = b.orientation;
    EXPECT_FALSE(player_->AcceptsRemoteUpdate(message, 227, NMCUpdatePosition)) << b.what;
    // The transfer has to refuse by itself too, since it is reached here without the acceptance
    // check, and the player must keep a finite place.
    EXPECT_EQ(Read(message, NMCUpdatePosition), kNetworkTransferRefused) << b.what;
    EXPECT_TRUE(player_->GetTransform().position.IsFinite()) << b.what;
  }

  // The same update that the server side turned down is now applied, after the refused ones left
  // the player usable.
  ASSERT_EQ(Read(moved, NMCUpdatePosition), kNetworkTransferOk);
  EXPECT_EQ(player_->GetTransform().position, moved.position);
  EXPECT_EQ(AgentPosition(), moved.position) << "the agent goes on from there";

  state.inputTimestamp = 77;
  // A place different from the one just applied, so the last check cannot pass on the old
  // position.
  state.position = Vector3(70.0f, 1.0f, 80.0f);
  ASSERT_EQ(Read(state, NMCUpdateBacktracking), kNetworkTransferOk);
  ASSERT_NE(player_->History(), nullptr);
  // The state's input timestamp becomes the step of the newest history entry. History() gives a
  // pointer to const, and the cast allows Ring() to be called through it.
  EXPECT_EQ(const_cast<PredictionHistory*>(player_->History())->Ring().Newest().step, 77);
  EXPECT_EQ(player_->GetTransform().position, state.position);
}

}  // namespace
}  // namespace vorn_player_messages_test
