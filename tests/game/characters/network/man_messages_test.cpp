// The character's update messages: their formats, differences and errors,
// both directions of the transfer with what a receiver refuses or leaves
// alone, and the error the server's scheduling weighs.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "entities/entity_network.h"
#include "game/characters/network/man_messages.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "objects/object_network.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/support/recording_frame_functions.h"

namespace man_type_test {
namespace {

using man_test::TestMan;

// Installs itself for its lifetime and leaves nothing installed afterwards, instead of restoring
// an earlier network, so two of these must not be nested. It starts as a client, and a test sets
// the flag to play the server.
class SwitchableObjectNetwork final : public ObjectNetwork {
 public:
  SwitchableObjectNetwork() { InstallObjectNetwork(this); }
  ~SwitchableObjectNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

// Answers only whether the client is in the game and ignores the rest. It follows the same install
// rule as the object network: its destructor leaves none installed, so only one may exist at a
// time.
class LoadingEntityNetwork final : public EntityNetwork {
 public:
  LoadingEntityNetwork() { InstallEntityNetwork(this); }
  ~LoadingEntityNetwork() override { InstallEntityNetwork(nullptr); }
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  bool IsClientInGame() const override { return inGame; }
  bool inGame = true;
};

// A character whose unit may sit in a vehicle.
class SeatedMan final : public Man {
 public:
  explicit SeatedMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  // Lets a test seat the character by setting a flag, without building a vehicle.
  bool UnitInVehicle() const override { return seated; }
  bool seated = false;
};

struct FormatCase {
  int32_t type;
  int32_t updateClass;
};
// Each row belongs to the entry of kOwnItems at the same index, so the two tables must keep the
// same order and length.
constexpr FormatCase kManFormats[] = {{61, NMCUpdateGeneric}, {62, NMCUpdatePosition}, {63, NMCUpdateBacktracking}};
// The character's own items at the end of each table.
constexpr int kOwnItems[] = {22, 12, 3};

// Compares a format item's stored default with the message table. The storage is cast according to
// the table's type, so the result has meaning only when the item has that type too. Vectors and
// references have no default in the table and must equal their empty value, and a type without a
// case here returns false, so it fails until one is added.
bool SameManDefault(const NetworkMessageMember& member, const NetworkFormatValue& value) {
  const void* const stored = value.Storage();
  if (stored == nullptr) return false;
  switch (member.type) {
    case NetworkDataType::Bool: return *static_cast<const bool*>(stored) == (member.number != 0.0f);
    case NetworkDataType::Integer: return *static_cast<const int32_t*>(stored) == static_cast<int32_t>(member.number);
    case NetworkDataType::Float: return *static_cast<const float*>(stored) == member.number;
    case NetworkDataType::String: return std::strcmp(static_cast<const RString*>(stored)->CStr(), member.text) == 0;
    case NetworkDataType::Vector: return *static_cast<const Vector3*>(stored) == Vector3();
    case NetworkDataType::Ref: return *static_cast<const NetworkRef*>(stored) == NetworkRef{};
    default: return false;
  }
}

TEST(ManMessageFormats, EachClassEndsWithTheItemsOfTheMessageTable) {
  for (size_t k = 0; k < std::size(kManFormats); ++k) {
    const FormatCase& c = kManFormats[k];
    NetworkMessageFormat built;
    CreateManFormat(c.updateClass, built);
    const auto members = NetworkMessageClassMembers(c.type);
    ASSERT_FALSE(members.empty()) << c.type;
    // The two id items stand in front of every format and are not in the table, so table entry i
    // is format item i + 2.
    ASSERT_EQ(built.NItems(), static_cast<int>(members.size()) + 2) << c.type << ": the id items, then the table's";
    const int first = built.NItems() - static_cast<int>(members.size());
    // Only the tail of the table is compared, the items the character adds itself. For the
    // backtracking state the tail is the whole table: three entries, which are format items 2 to 4
    // of 5.
    for (size_t i = members.size() - static_cast<size_t>(kOwnItems[k]); i < members.size(); ++i) {
      const NetworkMessageMember& member = *members[i];
      const int index = first + static_cast<int>(i);
      const NetworkMessageFormatItem& item = built.Item(index);
      EXPECT_STREQ(item.name.CStr(), member.name) << c.type;
      EXPECT_EQ(item.value.DataType(), member.type) << member.name;
      EXPECT_EQ(item.value.Compression(), member.compression) << member.name;
      EXPECT_EQ(built.Errors()[index].kind, member.errorKind) << member.name;
      EXPECT_EQ(built.Errors()[index].coefficient, member.errorCoefficient) << member.name;
      EXPECT_TRUE(SameManDefault(member, item.value)) << c.type << " " << member.name;
    }
    EXPECT_FALSE(built.HasTooManyDiffItems()) << c.type;
  }
  NetworkMessageFormat backtracking;
  CreateManFormat(NMCUpdateBacktracking, backtracking);
  EXPECT_EQ(backtracking.NItems(), 5) << "the id items, then the three of the state";
  NetworkMessageFormat position;
  CreateManFormat(NMCUpdatePosition, position);
  // The character's twelve items come last, so the thirteenth from the end is the last one of the
  // format it builds on.
  EXPECT_STREQ(position.Item(position.NItems() - 13).name.CStr(), "posFlags") << "after the vehicle position";
}

// The error compares two records field by field with a weight for each. The seven fields changed
// first have no weight, so even together they add 0.
TEST(ManMessageErrors, OnlyTheWeighedItemsOfTheGeneralUpdateCount) {
  NetworkMessageUpdateMan a;
  NetworkMessageUpdateMan b;
  b.tired = 0.7f;
  b.walkSpeedWanted = 3.0f;
  b.sideSpeedWanted = -1.0f;
  b.unitPosCommanded = 0;
  b.unitPosScripted = 1;
  b.shakeBodyFactor = 0.5f;
  b.shakeHandsFactor = 0.25f;
  EXPECT_FLOAT_EQ(b.CalculateError(a), 0.0f);
  struct Case {
    void (*change)(NetworkMessageUpdateMan&);
    float expected;
  };
  // Each case changes one field of a fresh record, so the result is that field's weight alone. The
  // sinking value counts by its difference, 0.25, while the others count a fixed amount however
  // far apart they are: move 3 against the default costs 100, as any other move would. The lambdas
  // capture nothing, which is what lets them be stored as function pointers.
  const Case cases[] = {
      {[](NetworkMessageUpdateMan& m) { m.hideBodyWanted = 0.25f; }, 0.25f},
      {[](NetworkMessageUpdateMan& m) { m.nvg = true; }, 10.0f},
      {[](NetworkMessageUpdateMan& m) { m.movesPlayMove = 3; }, 100.0f},
      {[](NetworkMessageUpdateMan& m) { m.gestureInitOnClient = true; }, 10.0f},
      {[](NetworkMessageUpdateMan& m) { m.faceTexture = RString("Face1"); }, 1.0f},
      {[](NetworkMessageUpdateMan& m) { m.move = 2; }, 100.0f},
      {[](NetworkMessageUpdateMan& m) { m.ladderBuilding = NetworkRef{2, 7}; }, 100.0f},
      {[](NetworkMessageUpdateMan& m) { m.ladderIndex = 0; }, 10.0f},
  };
  for (const Case& c : cases) {
    NetworkMessageUpdateMan changed;
    c.change(changed);
    EXPECT_FLOAT_EQ(changed.CalculateError(a), c.expected);
  }
  NetworkMessageUpdateMan lower;
  NetworkMessageUpdateMan upper;
  lower.faceMaterial = RString("skin");
  upper.faceMaterial = RString("SKIN");
  EXPECT_FLOAT_EQ(upper.CalculateError(lower), 0.0f) << "face names compare without case";
}

TEST(ManMessageErrors, ThePositionUpdateWeighsAnglesAndTheLadderPosition) {
  NetworkMessageUpdatePositionMan a;
  NetworkMessageUpdatePositionMan b;
  b.ladderPosition = 0.05f;
  // The ladder position weighs 10 times its difference: 0.05 * 10 = 0.5. It is set back to 0
  // before the angles are changed, so that their sum stands alone.
  EXPECT_NEAR(b.CalculateError(a), 0.5f, 1e-5f);
  b.ladderPosition = 0.0f;
  b.headYRotWanted = 0.3f;
  b.leanZRotWanted = -0.2f;
  // Angles weigh a tenth of their absolute difference, (0.3 + 0.2) * 0.1 = 0.05. Changes of
  // opposite sign add up and do not cancel.
  EXPECT_NEAR(b.CalculateError(a), 0.05f, 1e-6f);
  NetworkMessageBacktrackingStateMan c;
  NetworkMessageBacktrackingStateMan d;
  d.position = Vector3(5.0f, 0.0f, 0.0f);
  // The backtracking state has no error of its own, even for a position 5 m away.
  EXPECT_FLOAT_EQ(d.CalculateError(c), 0.0f);
  EXPECT_EQ(d.GetNMType(), 63);
  EXPECT_EQ(NetworkMessageBacktrackingStateVornPlayer().GetNMType(), 228);
}

class ManMessageDifferences : public testing::Test {
 protected:
  // Runs once, before the first test of the suite, because the tests ask for format and message 62
  // by number and find them only after registration.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterManMessageFormats();
  }
};

TEST_F(ManMessageDifferences, AShortMaskLeavesTheFieldsItDoesNotReach) {
  const NetworkMessageFormat* const format = GetRegisteredFormat(62);
  ASSERT_NE(format, nullptr);
  NetworkMessageUpdatePositionMan reference;
  reference.gunXRotWanted = 0.4f;
  reference.ladderPosition = 0.5f;
  const NetworkMessageRef received = CreateNetworkMessage(62);
  ASSERT_NE(received.Get(), nullptr);
  auto& current = static_cast<NetworkMessageUpdatePositionMan&>(*received);
  current.gunXRotWanted = 0.1f;
  current.ladderPosition = 0.9f;
  NetworkDiffMask mask;
  // A clear bit means the item is taken from the reference. The character's own items begin at bit
  // 7, just past this mask, so they keep the received 0.1 and 0.9 and do not take 0.4 and 0.5.
  mask.Resize(7);  // the vehicle position's items only, all taken from the reference
  ASSERT_EQ(current.ApplyDiff(&reference, mask), NetworkApplyDiffResult::Applied);
  EXPECT_FLOAT_EQ(current.gunXRotWanted, 0.1f);
  EXPECT_FLOAT_EQ(current.ladderPosition, 0.9f);

  // A full difference of one changed angle sets that item's bit alone.
  const NetworkMessageRef copy = reference.Clone();
  auto& next = static_cast<NetworkMessageUpdatePositionMan&>(*copy);
  next.headYRotWanted = 1.0f;
  NetworkDiffMask diff;
  // This also changes the record it is called on: items equal to the reference are emptied. The
  // record is whole again only after ApplyDiff with the same reference.
  next.CalculateDiff(reference, diff);
  // Seven items of the vehicle position come first, then gunXRotWanted, gunYRotWanted,
  // headXRotWanted and headYRotWanted, so the changed angle is bit 7 + 3 = 10.
  EXPECT_EQ(diff.Bits(), uint64_t{1} << (7 + 3));
  EXPECT_FLOAT_EQ(next.gunXRotWanted, 0.0f) << "an unchanged item is emptied to encode short";
  ASSERT_EQ(next.ApplyDiff(&reference, diff), NetworkApplyDiffResult::Applied);
  EXPECT_FLOAT_EQ(next.gunXRotWanted, 0.4f);
  EXPECT_FLOAT_EQ(next.headYRotWanted, 1.0f);
}

TEST_F(ManMessageDifferences, AGeneralUpdateCopiesWholeAndKeepsItsTexts) {
  NetworkMessageUpdateMan message;
  message.faceTexture = RString("Face7");
  message.ladderBuilding = NetworkRef{3, 9};
  message.movesPlayMove = 4;
  const NetworkMessageRef copy = message.Clone();
  ASSERT_NE(copy.Get(), nullptr);
  const auto& cloned = static_cast<const NetworkMessageUpdateMan&>(*copy);
  EXPECT_STREQ(cloned.faceTexture.CStr(), "Face7");
  EXPECT_EQ(cloned.ladderBuilding, (NetworkRef{3, 9}));
  EXPECT_EQ(cloned.movesPlayMove, 4);
  // The error covers only the weighted fields, so the copied values are also checked one by one
  // above.
  EXPECT_FLOAT_EQ(cloned.CalculateError(message), 0.0f);
}

class ManTransferTest : public ManTypeTest {
 protected:
  // The action maps are set before UseMen builds the configuration. Stand and Seat differ only in
  // their maps, with upDegree 10 and 16, and that difference is what makes Seat a move for
  // characters in vehicles. The character is then made remote, because the owning machine ignores
  // part of what it receives.
  ManTransferTest() {
    moveActionMaps = R"(
      class StandActions: NoActions { upDegree = 10; Default = "Stand"; };
      class SeatActions: NoActions { upDegree = 16; Default = "Seat"; };)";
    UseMen("class Plain: ManBase {};", "",
           R"(class Stand: Default { Actions = "StandActions"; };
              class Seat: Default { Actions = "SeatActions"; };)");
    ManType& type = *static_cast<ManType*>(BoundType("Plain"));
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    man_ = Ref<SeatedMan>(new SeatedMan(type));
    man_->SetLocal(false);
    stand_ = type.moveType->GetMoveId("Stand");
    seat_ = type.moveType->GetMoveId("Seat");
  }
  // The character is released here while both networks are still installed, and before the base
  // fixture takes down the type it was made from.
  ~ManTransferTest() override { man_.Free(); }

  // Reading and writing go through the same TransferMsg, and only the direction in the context
  // differs. Here the record is applied to the character, and the result tells an accepted message
  // from a refused one.
  int32_t Read(NetworkMessage& message, int32_t updateClass, bool guaranteed = false) {
    NetworkMessageContext context(&message, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
    context.SetGuaranteed(guaranteed);
    return man_->TransferMsg(context);
  }
  void Write(NetworkMessage& message, int32_t updateClass) {
    NetworkMessageContext context(&message, nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
    man_->TransferMsg(context);
  }
  bool Visible() const { return (man_->Flags() & 1u) != 0; }

  SwitchableObjectNetwork objects_;
  LoadingEntityNetwork entities_;
  Ref<SeatedMan> man_;
  int32_t stand_ = -1;
  int32_t seat_ = -1;
};

TEST_F(ManTransferTest, TheCharacterAnswersItsThreeMessageTypes) {
  const struct {
    int32_t updateClass;
    int32_t type;
  } cases[] = {{NMCUpdateGeneric, 61}, {NMCUpdatePosition, 62}, {NMCUpdateBacktracking, 63}, {NMCCreate, 58},
               {NMCUpdateDamage, 83}, {3, -1}};
  for (const auto& c : cases) EXPECT_EQ(man_->GetNMType(c.updateClass), c.type) << c.updateClass;
}

// The primary move is sent while it has weight, even at 0.5 against a partner. A weight of
// 0.0000005 counts as none and gives the partner. At full weight the primary is sent even when it
// is -1, but during a blend a primary of -1 gives way to the partner, move 2.
TEST_F(ManTransferTest, TheNetworkMoveIsTheWeightedMoveAndADeadUnitSendsItsCurrentOne) {
  struct Case {
    int32_t primary;
    int32_t secondary;
    float factor;
    int32_t expected;
  };
  const Case cases[] = {
      {3, 2, 1.0f, 3}, {3, 2, 0.5f, 3}, {3, 2, 0.0000005f, 2}, {-1, 2, 1.0f, -1}, {-1, 2, 0.5f, 2}, {-1, -1, 0.5f, -1},
  };
  for (const Case& c : cases) {
    MoveState state;
    state.primary.move = c.primary;
    state.secondary.move = c.secondary;
    state.primaryFactor = c.factor;
    EXPECT_EQ(Man::CurrentNetworkMove(man_->movesLayer, state), c.expected) << c.primary << "/" << c.secondary;
  }
  MoveState& moves = man_->ManState().movesState;
  moves.primary.move = stand_;
  moves.secondary.move = seat_;
  moves.primaryFactor = 0.0f;
  NetworkMessageUpdateMan alive;
  Write(alive, NMCUpdateGeneric);
  EXPECT_EQ(alive.movesPlayMove, seat_) << "the partner while the current move has no weight";
  // Only the life state changes between the two writes. The primary move still has weight 0, yet
  // it is the one sent, as no earlier request is set.
  man_->Brain()->lifeState = static_cast<int32_t>(LifeState::Dead);
  NetworkMessageUpdateMan dead;
  Write(dead, NMCUpdateGeneric);
  EXPECT_EQ(dead.movesPlayMove, stand_) << "a dead unit sends its last request, else its current move";
}

TEST_F(ManTransferTest, OnlyAClientTakesTheCorpseSinkingAndALoadingOneHidesItAtOnce) {
  NetworkMessageUpdateMan message;
  message.hideBodyWanted = 0.5f;
  // A server accepts the message without error and only leaves the sinking value out, so the
  // result code does not tell whether the value was taken.
  objects_.server = true;
  ASSERT_EQ(Read(message, NMCUpdateGeneric), kNetworkTransferOk);
  EXPECT_FLOAT_EQ(man_->hideBodyWanted, 0.0f) << "the server keeps its own";
  EXPECT_TRUE(Visible());

  objects_.server = false;
  ASSERT_EQ(Read(message, NMCUpdateGeneric), kNetworkTransferOk);
  EXPECT_FLOAT_EQ(man_->hideBodyWanted, 0.5f);
  EXPECT_TRUE(Visible()) << "a client in the game lets the corpse sink";

  // The sinking value already stands at 0.5 from the previous read, so the hiding cannot depend on
  // the value changing; the only thing different is that the client is no longer in the game.
  entities_.inGame = false;
  ASSERT_EQ(Read(message, NMCUpdateGeneric), kNetworkTransferOk);
  EXPECT_FALSE(Visible()) << "a loading client hides it at once";
}

TEST_F(ManTransferTest, TheOwningMachineIgnoresTheMoveLadderAndFatigue) {
  NetworkMessageUpdateMan message;
  message.tired = 0.8f;
  message.move = stand_;
  message.ladderIndex = -1;
  // The same message is read twice, first as the owner and then as a remote copy, so ownership
  // alone decides whether fatigue and move are taken. The owner still answers that the transfer
  // went well.
  man_->SetLocal(true);
  man_->ladderIndex = -1;
  ASSERT_EQ(Read(message, NMCUpdateGeneric), kNetworkTransferOk);
  EXPECT_FLOAT_EQ(man_->tired, 0.0f);
  EXPECT_EQ(man_->pendingNetMove, -1);

  man_->SetLocal(false);
  ASSERT_EQ(Read(message, NMCUpdateGeneric), kNetworkTransferOk);
  EXPECT_FLOAT_EQ(man_->tired, 0.8f);
  EXPECT_EQ(man_->pendingNetMove, stand_) << "stored for the pilot, never switched here";
  EXPECT_EQ(man_->ManState().movesState.primary.move, -1);
}

TEST_F(ManTransferTest, AnUnchangedOrNoLadderTurnsNothing) {
  // Turned along x first, so that a turn back to another heading would show. The matrices are
  // compared exactly: a ladder index of -1 must leave the orientation untouched.
  man_->ManState().SetDirectionAndUp(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  const Matrix3 before = man_->ManState().Orientation();
  for (const int32_t ladder : {-1, -1}) {
    NetworkMessageUpdateMan message;
    message.ladderIndex = ladder;
    ASSERT_EQ(Read(message, NMCUpdateGeneric), kNetworkTransferOk);
    EXPECT_EQ(man_->ManState().Orientation(), before);
  }
}

// A seat move is left out when the character is on foot, while a standing move passes in both
// situations. The transfer still succeeds, so the rest of the message counts; only the move is
// skipped.
TEST_F(ManTransferTest, InVehicleMovesApplyOnlyToACharacterInAVehicle) {
  ASSERT_GE(seat_, 0);
  struct Case {
    int32_t move;
    bool seated;
    int32_t expected;
  };
  const Case cases[] = {{seat_, false, -1}, {seat_, true, seat_}, {stand_, false, stand_}, {stand_, true, stand_}};
  for (const Case& c : cases) {
    man_->seated = c.seated;
    // Both values are reset for every case, because a skipped move leaves the old value in place
    // and the result of the case before would otherwise be mistaken for this one.
    man_->pendingNetMove = -1;
    man_->movesLayer.SetReportedMove(-1);
    NetworkMessageUpdateMan message;
    message.movesPlayMove = c.move;
    message.move = c.move;
    ASSERT_EQ(Read(message, NMCUpdateGeneric), kNetworkTransferOk);
    EXPECT_EQ(man_->movesLayer.ReportedMove(), c.expected) << c.move << (c.seated ? " seated" : " on foot");
    EXPECT_EQ(man_->pendingNetMove, c.expected);
  }
  // Carried by another entity, a character on foot takes no move.
  const Ref<Entity> carrier(new Entity(nullptr, nullptr, CreationRecord{}));
  // The standing move was taken on foot a moment ago, so the parent alone is what blocks it now.
  // The link is removed at the end because the carrier, a local of this test, goes before the
  // character does.
  man_->SetHierarchyParent(carrier.Get());
  man_->seated = false;
  man_->pendingNetMove = -1;
  man_->movesLayer.SetReportedMove(-1);
  NetworkMessageUpdateMan message;
  message.movesPlayMove = stand_;
  message.move = stand_;
  ASSERT_EQ(Read(message, NMCUpdateGeneric), kNetworkTransferOk);
  EXPECT_EQ(man_->movesLayer.ReportedMove(), -1);
  EXPECT_EQ(man_->pendingNetMove, -1);
  man_->SetHierarchyParent(nullptr);
}

// The whole message is checked before any of it is applied. Each case spoils one field, and
// AcceptsRemoteUpdate must reach the same verdict as the transfer.
TEST_F(ManTransferTest, AnUnsoundUpdateIsDroppedWhole) {
  struct Case {
    const char* what;
    void (*spoil)(NetworkMessageUpdateMan&);
  };
  const Case cases[] = {
      {"a move outside the moves", [](NetworkMessageUpdateMan& m) { m.movesPlayMove = 1000; }},
      {"a network move below -1", [](NetworkMessageUpdateMan& m) { m.move = -2; }},
      {"a unit position past Auto", [](NetworkMessageUpdateMan& m) { m.unitPosCommanded = 4; }},
      {"a fatigue that is no number", [](NetworkMessageUpdateMan& m) { m.tired = std::numeric_limits<float>::quiet_NaN(); }},
      {"a face name past the cap",
       [](NetworkMessageUpdateMan& m) { m.faceTexture = RString(std::string(Person::kMaxIdentityText + 1, 'f').c_str()); }},
      {"a ladder without its building", [](NetworkMessageUpdateMan& m) { m.ladderIndex = 0; }},
  };
  for (const Case& c : cases) {
    NetworkMessageUpdateMan message;
    // A sound value that would show on the character if the fields were applied one by one until
    // the bad one was met.
    message.nvg = true;
    c.spoil(message);
    EXPECT_EQ(Read(message, NMCUpdateGeneric), kNetworkTransferRefused) << c.what;
    EXPECT_FALSE(man_->nvg) << c.what << ": nothing of it is applied";
    EXPECT_FALSE(man_->AcceptsRemoteUpdate(message, 61, NMCUpdateGeneric)) << c.what;
  }
  NetworkMessageUpdatePositionMan position;
  position.leanZRotWanted = std::numeric_limits<float>::infinity();
  EXPECT_EQ(Read(position, NMCUpdatePosition), kNetworkTransferRefused);
}

// These are untouched default records, so the refusal rests on the receiver being the server and
// not on the contents.
TEST_F(ManTransferTest, TheServerRefusesEveryClientUpdateOfACharacter) {
  objects_.server = true;
  NetworkMessageUpdateMan general;
  NetworkMessageUpdatePositionMan position;
  NetworkMessageBacktrackingStateMan backtracking;
  EXPECT_FALSE(man_->AcceptsRemoteUpdate(general, 61, NMCUpdateGeneric));
  EXPECT_FALSE(man_->AcceptsRemoteUpdate(position, 62, NMCUpdatePosition));
  EXPECT_FALSE(man_->AcceptsRemoteUpdate(backtracking, 63, NMCUpdateBacktracking));
}

TEST_F(ManTransferTest, ThePositionUpdateCarriesTheTwelveValuesBothWays) {
  man_->gunXRotWanted = 0.1f;
  man_->headYRotWantedPan = -0.4f;
  man_->leanZRotWanted = 0.3f;
  man_->ladderPosition = 0.75f;
  NetworkMessageUpdatePositionMan message;
  Write(message, NMCUpdatePosition);
  EXPECT_FLOAT_EQ(message.gunXRotWanted, 0.1f);
  EXPECT_FLOAT_EQ(message.headYRotWantedPan, -0.4f);
  EXPECT_FLOAT_EQ(message.leanZRotWanted, 0.3f);
  EXPECT_FLOAT_EQ(message.ladderPosition, 0.75f);
  // Changed in the record only, so the values found on the character afterwards must have come
  // from the message and not from the earlier write.
  message.lookXRotWanted = 0.2f;
  message.ladderPosition = 0.25f;
  ASSERT_EQ(Read(message, NMCUpdatePosition), kNetworkTransferOk);
  EXPECT_FLOAT_EQ(man_->lookXRotWanted, 0.2f);
  EXPECT_FLOAT_EQ(man_->ladderPosition, 0.25f);
}

TEST_F(ManTransferTest, TheBacktrackingStateCarriesTheStepPositionAndHeading) {
  man_->ManState().SetDirectionAndUp(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  man_->ManState().SetPosition(Vector3(3.0f, 1.0f, 4.0f));
  NetworkMessageBacktrackingStateMan message;
  Write(message, NMCUpdateBacktracking);
  EXPECT_EQ(message.position, Vector3(3.0f, 1.0f, 4.0f));
  // The heading travels as one angle, and a direction along x is a quarter turn, pi / 2. The read
  // below turns the angle back into a direction with x = 1.
  EXPECT_NEAR(message.orientation, 1.5707964f, 1e-5f);

  // The history is made before the read, since that is where the received state goes. It is filed
  // under the message's input timestamp and found again by the same number, 12.
  StepStateHistory& history = man_->MakeStepStateHistory();
  message.inputTimestamp = 12;
  ASSERT_EQ(Read(message, NMCUpdateBacktracking), kNetworkTransferOk);
  const StepStateRecord* const recorded = history.Find(12);
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(recorded->transform.position, message.position);
  EXPECT_NEAR(recorded->transform.orientation.Direction().x, 1.0f, 1e-5f);
  EXPECT_EQ(recorded->speed, Vector3()) << "the state carries no speeds";
}

// The object's error weighs the character as it is now against the record last sent, so it is 0
// right after a write. Its terms differ from those between two records: nvg adds nothing here but
// counts 10 there.
TEST_F(ManTransferTest, TheObjectErrorCountsTheCharactersOwnTermsAgainstTheThresholds) {
  NetworkMessageUpdateMan sent;
  Write(sent, NMCUpdateGeneric);
  EXPECT_FLOAT_EQ(man_->CalculateKindError(sent, NMCUpdateGeneric), 0.0f);
  man_->tired = 0.9f;
  man_->walkSpeedWanted = 4.0f;
  man_->unitPosScripted = 0;
  man_->shakeHandsFactor = 0.5f;
  man_->nvg = true;
  EXPECT_FLOAT_EQ(man_->CalculateKindError(sent, NMCUpdateGeneric), 0.0f) << "these add nothing";

  // An error is sent while 400 * error / d^2 stays at or above the first threshold, so the reach
  // is d = sqrt(400 * error / 0.001). An error below the second threshold is not sent at any
  // distance.
  const float minErrorToSend = 0.001f;
  const float minErrorToSendNear = 0.01f;
  // Weighted by 400 / d^2 beyond 20 m: the farthest distance an error goes.
  const auto reach = [&](float error) { return error >= minErrorToSendNear ? std::sqrt(400.0f * error / minErrorToSend) : 0.0f; };

  man_->netMove = stand_;
  const float moveError = man_->CalculateKindError(sent, NMCUpdateGeneric);
  EXPECT_FLOAT_EQ(moveError, 10000.0f);
  EXPECT_GT(reach(moveError), 60000.0f) << "any distance within a world";
  // Put back to the value that was sent, so the next error is the light's alone. The five changes
  // made at the start stay in place, as they add nothing.
  man_->netMove = -1;
  man_->lightWanted = true;
  const float flagError = man_->CalculateKindError(sent, NMCUpdateGeneric);
  EXPECT_FLOAT_EQ(flagError, 1.0f);
  // sqrt(400 * 1 / 0.001) is about 632.5 m for a flag, while the move's 10000 gives about 63246 m.
  EXPECT_NEAR(reach(flagError), 632.5f, 0.5f);

  NetworkMessageUpdatePositionMan position;
  Write(position, NMCUpdatePosition);
  man_->headXRotWanted = 0.1f;
  const float angleError = man_->CalculateKindError(position, NMCUpdatePosition);
  EXPECT_NEAR(angleError, 0.01f, 1e-6f);
  // 0.1 * 0.1 lands right on the threshold of 0.01, where rounding could drop it below and make
  // the reach 0; the small addition keeps it above. The reach is then sqrt(4000), about 63.2 m. An
  // angle of 0.09 gives 0.009 and stays below.
  EXPECT_NEAR(reach(angleError + 1e-7f), 63.2f, 0.2f);
  man_->headXRotWanted = 0.09f;
  EXPECT_LT(man_->CalculateKindError(position, NMCUpdatePosition), minErrorToSendNear) << "not sent";
  man_->headXRotWanted = 0.0f;
  man_->ladderPosition = 0.05f;
  // A fixed amount here, whereas between two records the same step of 0.05 weighs 0.5.
  EXPECT_FLOAT_EQ(man_->CalculateKindError(position, NMCUpdatePosition), 10.0f) << "any ladder step is 10";
}

// A record of a kind derived from the character's: weighed through each
// level's own question rather than on the record in hand.
class RelayedUpdateMan final : public NetworkMessageUpdateMan {};

struct GeneralTermCase {
  const char* level;
  void (*change)(NetworkMessageUpdateMan& sent);
  float weight;
};

// The change is made to the record and not to the character, which gives the same difference.
// Toggling or adding to the written value makes each field differ whatever was written. The
// derived record adds nothing of its own, so it must weigh the same as the plain one at every
// level.
TEST_F(ManTransferTest, EveryLevelsGeneralTermsCountWhateverKindOfRecordCarriesThem) {
  const GeneralTermCase cases[] = {
      {"entity's simulation flag", [](NetworkMessageUpdateMan& m) { m.simulationIsDisabled = !m.simulationIsDisabled; }, 10.0f},
      {"AI entity's light", [](NetworkMessageUpdateMan& m) { m.pilotLight = !m.pilotLight; }, 10.0f},
      {"AI entity's lock word", [](NetworkMessageUpdateMan& m) { m.inventoryLockData ^= 1; }, 100.0f},
      {"AI entity's textures", [](NetworkMessageUpdateMan& m) { m.textures.Add(InternedString("skin")); }, 1.0f},
      {"AI entity's materials", [](NetworkMessageUpdateMan& m) { m.materials.Add(InternedString("mat")); }, 1.0f},
      {"person's player", [](NetworkMessageUpdateMan& m) { m.remotePlayer += 7; },
       NetworkMessageUpdateVehicleBrain::kPlayerWeight},
      {"person's quick bar", [](NetworkMessageUpdateMan& m) { m.quickBar.Add(NetworkRef{3, 4}); }, 100.0f},
      {"character's flag", [](NetworkMessageUpdateMan& m) { m.irWanted = !m.irWanted; }, 1.0f},
      {"character's move", [](NetworkMessageUpdateMan& m) { m.move += 1; }, 10000.0f},
  };
  for (const GeneralTermCase& c : cases) {
    NetworkMessageUpdateMan sent;
    Write(sent, NMCUpdateGeneric);
    c.change(sent);
    RelayedUpdateMan relayed;
    Write(relayed, NMCUpdateGeneric);
    c.change(relayed);
    EXPECT_FLOAT_EQ(man_->CalculateKindError(sent, NMCUpdateGeneric), c.weight) << c.level;
    EXPECT_FLOAT_EQ(man_->CalculateKindError(relayed, NMCUpdateGeneric), c.weight) << c.level << ", relayed";
  }
}

TEST_F(ManTransferTest, EachAngleIsWeighedAgainstTheSameAngleItIsSentAs) {
  // The order must be that of Angles() in the message, since both are read with the same index.
  float Man::* const angles[] = {&Man::gunXRotWanted,      &Man::gunYRotWanted,      &Man::headXRotWanted,
                                 &Man::headYRotWanted,     &Man::lookXRotWanted,     &Man::lookYRotWanted,
                                 &Man::headXRotWantedCont, &Man::headYRotWantedCont, &Man::headXRotWantedPan,
                                 &Man::headYRotWantedPan,  &Man::leanZRotWanted};
  for (size_t i = 0; i < std::size(angles); ++i) {
    for (float Man::* const angle : angles) (*man_).*angle = 0.0f;
    (*man_).*angles[i] = 0.5f;
    NetworkMessageUpdatePositionMan sent;
    Write(sent, NMCUpdatePosition);
    ASSERT_FLOAT_EQ(sent.Angles()[i], 0.5f) << i;
    // This is the check that catches a mixed-up pair. If two angles were crossed, 0.5 would be
    // weighed against 0 twice, giving (0.5 + 0.5) * 0.1 = 0.1 instead of 0.
    EXPECT_NEAR(man_->CalculateKindError(sent, NMCUpdatePosition), 0.0f, 1e-6f) << i;
    (*man_).*angles[i] = -0.3f;
    // From 0.5 as sent to -0.3 now is a difference of 0.8, and a tenth of that is 0.08.
    EXPECT_NEAR(man_->CalculateKindError(sent, NMCUpdatePosition), 0.08f, 1e-6f) << i;
  }
}

}  // namespace
}  // namespace man_type_test
