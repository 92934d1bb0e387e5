// The animation-physics agent on the sample's player graph: its type's
// loading and lookups, the command list and main command through a step,
// root motion, the saved state and the shapes its controller is made with.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "game/characters/animphys/anim_phys_agent.h"
#include "game/characters/animphys/anim_phys_agent_type.h"
#include "src/system/byte_buffer.h"
#include "src/system/streams.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/src/base_world/support/placed_entity.h"
#include "tests/src/physics/support/character_scene.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

namespace gamelib::anim_phys_test {
namespace {

// Records what the agent calls; PreAnimUpdate answers false once after
// handing the main command over to its successor.
class RecordingCommand final : public AnimPhysCommand {
 public:
  // Commands of one test share the calls vector, so it holds their calls in the order the agent
  // made them. The type matters only to saving and loading, where it must match the saved one.
  RecordingCommand(AnimPhysAgent* agent, std::vector<std::string>* calls, std::string name, uint8_t type = 255)
      : AnimPhysCommand(agent), calls_(calls), name_(std::move(name)), type_(type) {}
  ~RecordingCommand() override {
    // The flag lives outside the command, so a test can still read it after the agent has deleted
    // the object.
    if (deleted != nullptr) *deleted = true;
  }
  uint8_t GetCommandType() const override { return type_; }
  void OnActivate(AnimPhysCommand*) override { calls_->push_back(name_ + ".activate"); }
  bool PreAnimUpdate(const AnimPhysPreAnimInfo&) override {
    calls_->push_back(name_ + ".pre");
    if (successor != nullptr) {
      // The main command is replaced from inside its own update, so the agent must look it up
      // again afterwards instead of going on with the pointer it called.
      agent_->SetMainCommand(successor);
      // Cleared so that the handover happens once; a command made main again later answers true.
      successor = nullptr;
      return false;
    }
    return true;
  }
  void PrePhysUpdate(const AnimPhysPrePhysContext&) override { calls_->push_back(name_ + ".prephys"); }
  bool PostPhysUpdate(AnimPhysPostPhysContext&) override {
    calls_->push_back(name_ + ".post");
    return staysListed;
  }

  AnimPhysCommand* successor = nullptr;
  // This is the answer to PostPhysUpdate: false asks the agent to drop the command from its list
  // after the step.
  bool staysListed = true;
  bool* deleted = nullptr;

 private:
  std::vector<std::string>* calls_;
  std::string name_;
  uint8_t type_;
};

// Counts exact matches of a whole entry such as "first.pre"; each comparison adds 0 or 1.
size_t AgentTestCount(const std::vector<std::string>& calls, const std::string& call) {
  size_t count = 0;
  for (const std::string& each : calls) count += each == call;
  return count;
}

class AnimPhysAgentTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests may use type_ without
  // checking that it loaded.
  void SetUp() override { ASSERT_TRUE(scene_.LoadPlayerType(type_)); }

  // Declared first, the log is there before the scene and the type are made and outlives them
  // both, so lines written while the type loads are caught as well.
  zrn::animation_test::LogLines log_;
  AnimPhysSampleScene scene_;
  AnimPhysAgentType type_;
  zrn::test::PlacedEntity owner_;
};

TEST_F(AnimPhysAgentTest, TheTypeLoadsTheSampleAndFindsVariablesByKind) {
  EXPECT_NE(type_.Graph(), nullptr);
  EXPECT_NE(type_.StartNode(), nullptr);
  EXPECT_NE(type_.DefaultInstance(), nullptr);
  EXPECT_NE(type_.GetMeshObject(), nullptr);
  EXPECT_NE(type_.FindFloatVariable("MovementSpeed"), kAnimPhysNoVariable);
  EXPECT_NE(type_.FindIntVariable("Stance"), kAnimPhysNoVariable);
  EXPECT_NE(type_.FindBoolVariable("Raised"), kAnimPhysNoVariable);
  EXPECT_NE(type_.FindCommand("CMD_Action"), kAnimPhysNoCommand);
  // Checked before the misses below: neither the load nor the successful lookups may have written
  // such a line.
  EXPECT_EQ(log_.Count("doesn't exist"), 0u);
  // A variable asked as another kind is a mismatch, with its line.
  EXPECT_EQ(type_.FindIntVariable("MovementSpeed"), kAnimPhysNoVariable);
  EXPECT_EQ(type_.FindFloatVariable("movementspeed"), kAnimPhysNoVariable) << "names compare in exact case";
  EXPECT_EQ(type_.FindCommand("CMD_Nothing"), kAnimPhysNoCommand);
  // Three misses, three lines: the wrong kind, the wrong case and the unknown command. The line
  // names the graph file, so a successful lookup that logged it would push the count above three.
  EXPECT_EQ(log_.Count("player.agr"), 3u);
}

TEST_F(AnimPhysAgentTest, EachMissingResourceStopsTheLoadWithItsLine) {
  // Each row spoils one argument and keeps the others good, so the line it expects can come only
  // from that resource. The second row gives an instance's path where a graph is wanted, which
  // must read like a missing graph.
  const struct {
    const char* graph;
    const char* node;
    const char* instance;
    const char* mesh;
    const char* line;
  } cases[] = {
      {"missing.agr", "Player", "", "meshes/figure.xob", "AnimPhysAgentType: graph missing.agr doesn't exist"},
      {"Anims/human/player.asi", "Player", "", "meshes/figure.xob",
       "AnimPhysAgentType: graph Anims/human/player.asi doesn't exist"},
      {"player.agr", "Nowhere", "", "meshes/figure.xob",
       "AnimPhysAgentType: staring node Nowhere in graph player.agr doesn't exist"},
      {"player.agr", "Player", "Anims/human/none.asi", "meshes/figure.xob",
       "AnimPhysAgentType: default animation instance Anims/human/none.asi doesn't exist"},
      {"player.agr", "Player", "", "meshes/none.xob", "AnimPhysAgentType: mesh object meshes/none.xob doesn't exist"},
  };
  for (const auto& each : cases) {
    // A new log for each row, so the line found was written by this load and not by an earlier
    // one.
    zrn::animation_test::LogLines lines;
    AnimPhysAgentType type;
    EXPECT_FALSE(type.Load(each.graph, each.node, each.instance, each.mesh)) << each.line;
    const zrn::animation_test::LoggedLine* const line = lines.Find(each.line);
    ASSERT_NE(line, nullptr) << each.line;
    EXPECT_EQ(line->level, 4u);
    EXPECT_EQ(line->channel, 512u);
  }
}

TEST_F(AnimPhysAgentTest, NoAgentIsMadeFromATypeWhoseGraphFailed) {
  AnimPhysAgentType broken;
  EXPECT_FALSE(broken.Load("missing.agr", "Player", "", "meshes/figure.xob"));
  zrn::animation_test::LogLines lines;
  // Create is the checked way to make an agent: it answers null for a type without a graph, while
  // the other tests use the constructor on a type known to be loaded. The broken type still
  // remembers the file name it was asked for, and the line shows it.
  EXPECT_EQ(AnimPhysAgent::Create(broken, &owner_), nullptr);
  EXPECT_EQ(lines.Count("AnimPhysAgent: no agent without the graph missing.agr"), 1u);
  const std::unique_ptr<AnimPhysAgent> made = AnimPhysAgent::Create(type_, &owner_);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->GraphControl(), nullptr);
}

TEST_F(AnimPhysAgentTest, AnEmptyDefaultInstanceLoadsSilentlyAndStaysNull) {
  zrn::animation_test::LogLines lines;
  AnimPhysAgentType type;
  ASSERT_TRUE(type.Load("player.agr", "Player", "", "meshes/figure.xob"));
  EXPECT_TRUE(zrn::animation_test::LogLines::Lines().empty());
  AnimPhysAgent agent(type, &owner_);
  // An empty name is a valid request for no instance, so the call succeeds, leaves null and logs
  // nothing. A name that is given but not found is a different case, with a line and a fallback.
  EXPECT_TRUE(agent.SetAnimationInstanceByName("", 0.3f));
  EXPECT_EQ(agent.AnimationInstance(), nullptr);
  EXPECT_TRUE(zrn::animation_test::LogLines::Lines().empty());
}

TEST_F(AnimPhysAgentTest, AMissingInstanceFallsBackToTheDefaultWithItsLine) {
  AnimPhysAgent agent(type_, &owner_);
  // The call still answers true, because the agent ends up with an instance, the type's default.
  // Only the log tells a caller that the wanted one was missing.
  EXPECT_TRUE(agent.SetAnimationInstanceByName("Anims/human/none.asi", 0.3f));
  EXPECT_EQ(agent.AnimationInstance(), type_.DefaultInstance());
  const zrn::animation_test::LoggedLine* const line =
      log_.Find("AnimPhysAgent::SetAnimationInstanceByName - instance Anims/human/none.asi doesn't exist");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->channel, 2u);
}

TEST_F(AnimPhysAgentTest, AHandOverInPreAnimationPreUpdatesTheNewMainCommandInTheSameStep) {
  AnimPhysAgent agent(type_, &owner_);
  std::vector<std::string> calls;
  RecordingCommand first(&agent, &calls, "first");
  RecordingCommand second(&agent, &calls, "second");
  first.successor = &second;
  // SetMainCommand returns the command it replaces, and here there was none.
  EXPECT_EQ(agent.SetMainCommand(&first), nullptr);
  // Making the first command main may already have recorded an activation; after the clear the
  // vector holds only what the step itself does.
  calls.clear();
  // Expected path: first.pre hands over, which activates second; the false answer makes the agent
  // ask the new main command, second.pre answers true, and the step goes on with second.prephys.
  // The first command gets no further call.
  agent.Simulate(1.0f / 30.0f, false, nullptr);
  EXPECT_EQ(AgentTestCount(calls, "first.pre"), 1u);
  EXPECT_EQ(AgentTestCount(calls, "second.activate"), 1u);
  EXPECT_EQ(AgentTestCount(calls, "second.pre"), 1u) << "a command answering true runs once";
  EXPECT_EQ(AgentTestCount(calls, "second.prephys"), 1u);
  EXPECT_EQ(AgentTestCount(calls, "first.prephys"), 0u);
  EXPECT_EQ(agent.MainCommand(), &second);
}

TEST_F(AnimPhysAgentTest, AListedCommandAnsweringFalseLeavesTheListAndIsDeletedOnlyWithItsFlag) {
  AnimPhysAgent agent(type_, &owner_);
  std::vector<std::string> calls;
  RecordingCommand kept(&agent, &calls, "kept");
  RecordingCommand ownerKeeps(&agent, &calls, "ownerKeeps");
  bool ownerKeepsDeleted = false;
  ownerKeeps.deleted = &ownerKeepsDeleted;
  ownerKeeps.staysListed = false;
  // Made with new because the agent is to delete it. Only such a command may carry the delete
  // flag; the others here live on the stack and must leave the list without being deleted.
  auto* const agentDeletes = new RecordingCommand(&agent, &calls, "agentDeletes");
  bool agentDeletesDeleted = false;
  agentDeletes->deleted = &agentDeletesDeleted;
  agentDeletes->staysListed = false;
  agentDeletes->SetFlags(kAnimPhysCommandDeleteOnLeave);
  ASSERT_TRUE(agent.AddCommand(&ownerKeeps));
  ASSERT_TRUE(agent.AddCommand(agentDeletes));
  // The command that stays is added last, behind two that leave in the same step. A walk that
  // skipped an entry after a removal would miss its post update, and one that started over would
  // count it twice.
  ASSERT_TRUE(agent.AddCommand(&kept));
  agent.Simulate(1.0f / 30.0f, false, nullptr);
  ASSERT_EQ(agent.Commands().size(), 1u);
  EXPECT_EQ(agent.Commands()[0], &kept);
  // Only the flag is read here, since the pointer itself is no longer valid after the step.
  EXPECT_TRUE(agentDeletesDeleted);
  EXPECT_FALSE(ownerKeepsDeleted);
  EXPECT_EQ(AgentTestCount(calls, "kept.post"), 1u);
}

TEST_F(AnimPhysAgentTest, RemovingKeepsTheOrderAndANinthCommandIsRefused) {
  AnimPhysAgent agent(type_, &owner_);
  std::vector<std::string> calls;
  // The list borrows its commands: these belong to the test through unique_ptr and do not carry
  // the delete flag.
  std::vector<std::unique_ptr<RecordingCommand>> commands;
  for (int i = 0; i < 9; ++i)
    commands.push_back(std::make_unique<RecordingCommand>(&agent, &calls, "c" + std::to_string(i)));
  // Eight is the most the list holds. The ninth is refused with a line, and the eight already
  // there stay.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(agent.AddCommand(commands[static_cast<size_t>(i)].get()));
  EXPECT_FALSE(agent.AddCommand(commands[8].get()));
  EXPECT_EQ(log_.Count("AnimPhysAgent::AddCommand"), 1u);
  EXPECT_EQ(agent.Commands().size(), 8u);
  agent.RemoveCommand(commands[2].get());
  // This command was never listed, so removing it must change nothing. Taking out c2 leaves c0,
  // c1, c3 to c7: seven entries, with c3 moved to index 2 and c7 to index 6.
  agent.RemoveCommand(commands[8].get());
  ASSERT_EQ(agent.Commands().size(), 7u);
  EXPECT_EQ(agent.Commands()[1], commands[1].get());
  EXPECT_EQ(agent.Commands()[2], commands[3].get());
  EXPECT_EQ(agent.Commands()[6], commands[7].get());
}

TEST_F(AnimPhysAgentTest, RootMotionTurnsInPlaceMovesAlongTheFacingOrLeavesTheEntity) {
  Matrix4 start = zrn::test::Placed(10.0f, 2.0f, 5.0f, 0.0f);
  const float halfTurn = std::sqrt(0.5f);
  // A quarter turn about Y has the sine and cosine of 45 degrees, both the square root of 0.5, as
  // its y and w. It takes the facing from +Z to +X.
  const Quaternion quarterTurnY(0.0f, halfTurn, 0.0f, halfTurn);
  struct Case {
    const char* name;
    bool translation;
    bool rotation;
    Vector3 position;
    Vector3 direction;
  };
  // Only the last row shows the order of the two motions. The turn comes first, so the step of 1
  // goes along +X and x becomes 10 + 1 = 11; stepping first would end at z = 6 with x still 10.
  const Case cases[] = {
      {"none", false, false, Vector3(10.0f, 2.0f, 5.0f), Vector3(0.0f, 0.0f, 1.0f)},
      {"rotation alone", false, true, Vector3(10.0f, 2.0f, 5.0f), Vector3(1.0f, 0.0f, 0.0f)},
      {"translation alone", true, false, Vector3(10.0f, 2.0f, 6.0f), Vector3(0.0f, 0.0f, 1.0f)},
      {"both: moves along the new facing", true, true, Vector3(11.0f, 2.0f, 5.0f), Vector3(1.0f, 0.0f, 0.0f)},
  };
  for (const Case& each : cases) {
    // Every row gets an owner of its own, so a move made by one row cannot carry over into the
    // next.
    zrn::test::PlacedEntity owner;
    owner.SetWorldTransform(start);
    AnimPhysAgent agent(type_, &owner);
    AnimPhysPrePhysContext context;
    // A motion that the row leaves out keeps the context's default, which must count as no motion.
    if (each.translation) context.rootTranslation = Vector3(0.0f, 0.0f, 1.0f);
    if (each.rotation) context.rootRotation = quarterTurnY;
    Matrix4 out;
    // Zeroed so that a transform left unwritten cannot pass, above all in the row without motion,
    // where the result must still equal the start.
    out.SetZero();
    const int movesBefore = owner.moves;
    agent.ApplyRootMotion(context, true, &out);
    EXPECT_NEAR(out.position.x, each.position.x, 1e-4f) << each.name;
    EXPECT_NEAR(out.position.z, each.position.z, 1e-4f) << each.name;
    EXPECT_NEAR(out.orientation.Direction().x, each.direction.x, 1e-4f) << each.name;
    EXPECT_NEAR(out.orientation.Direction().z, each.direction.z, 1e-4f) << each.name;
    // The result goes two ways, to the out parameter and to the entity, and both must agree.
    const Matrix4 placed = owner.GetTransform();
    EXPECT_NEAR(placed.position.x, each.position.x, 1e-4f) << each.name;
    EXPECT_NEAR(placed.position.z, each.position.z, 1e-4f) << each.name;
    if (!each.translation && !each.rotation) {
      EXPECT_EQ(owner.moves, movesBefore) << "without root motion the entity is not moved";
      EXPECT_EQ(out, start);
    }
  }
}

// A person who leaves the landscape for a vehicle seat loses his body and
// its controller with it; getting out moves him while his agent still
// held the controller, and the server read freed memory.
TEST_F(AnimPhysAgentTest, OnceTheWorldRemovesTheOwnersBodyTheAgentHasNoControllerAndStillMoves) {
  zrn::test::CharacterScene scene;
  zrn::test::PlacedEntity& owner = scene.NewEntity(zrn::test::Placed(10.0f, 2.0f, 5.0f, 0.0f));
  AnimPhysAgent agent(type_, &owner);
  ASSERT_TRUE(agent.CreatePhysics(*scene.world, nullptr, AnimPhysBox{Vector3(-0.3f, 0.0f, -0.3f), Vector3(0.3f, 1.8f, 0.3f)},
                                  80.0f, -1, false));
  ASSERT_NE(agent.Controller(), nullptr);
  // The world takes the body away without telling the agent through any call made here, so the
  // agent may not go on trusting a controller pointer it kept.
  scene.world->RemoveBody(&owner);
  EXPECT_EQ(agent.Controller(), nullptr);
  const Matrix4 outside = zrn::test::Placed(14.0f, 2.0f, 5.0f, 0.0f);
  agent.SetTransform(outside);
  // Without a controller there is nothing to hold the value: the call must do no harm, and the
  // getter below answers 0 rather than 0.5.
  agent.SetPhysicsParam(0.5f);
  Matrix4 moved;
  agent.MoveTo(zrn::test::Placed(15.0f, 2.0f, 5.0f, 0.0f), moved);
  // With no controller to collide, the move arrives exactly where it was sent.
  EXPECT_NEAR(moved.position.x, 15.0f, 1e-5f);
  EXPECT_FLOAT_EQ(agent.GetPhysicsParam(), 0.0f);
  // A new body makes a new controller.
  ASSERT_TRUE(agent.CreatePhysics(*scene.world, nullptr, AnimPhysBox{Vector3(-0.3f, 0.0f, -0.3f), Vector3(0.3f, 1.8f, 0.3f)},
                                  80.0f, -1, false));
  EXPECT_NE(agent.Controller(), nullptr);
}

TEST_F(AnimPhysAgentTest, ASavedStateLoadsBackAndAFailedLoadChangesNothing) {
  AnimPhysAgent agent(type_, &owner_);
  std::vector<std::string> calls;
  RecordingCommand move(&agent, &calls, "move", 1);
  move.SetFlags(0x10);
  agent.SetMainCommand(&move);
  agent.SetFloatVariable(type_.FindFloatVariable("MovementSpeed"), 2.5f);
  agent.SetTransform(zrn::test::Placed(3.0f, 1.0f, -4.0f, 0.5f));
  zrn::ByteBuffer bytes;
  {
    zrn::CMemoryOutputStream out(&bytes);
    ASSERT_TRUE(agent.SaveState(out, kAnimPhysStateGraph | kAnimPhysStatePlacement | kAnimPhysStateMainCommand |
                                         kAnimPhysStateCommandList));
  }
  zrn::test::PlacedEntity otherOwner;
  AnimPhysAgent other(type_, &otherOwner);
  // The receiver needs its own main command before loading, with the saved type 1. The saved flags
  // are then written into that object.
  RecordingCommand otherMove(&other, &calls, "otherMove", 1);
  other.SetMainCommand(&otherMove);
  // The saved command list is empty, so the creator has nothing to make and needs no overrides.
  struct NoCommands final : AnimPhysAgent::SLoadStateCommandCreator {
  } creator;
  {
    zrn::CBufferInputStream in(bytes.Data(), bytes.Length());
    ASSERT_TRUE(other.LoadState(in, creator));
  }
  EXPECT_NEAR(other.Position().x, 3.0f, 1e-6f);
  EXPECT_NEAR(other.Position().z, -4.0f, 1e-6f);
  // The expected value comes from the saving agent, since a turn of 0.5 is stored as a quaternion
  // and not as the angle.
  EXPECT_NEAR(other.Orientation().y, agent.Orientation().y, 1e-6f);
  EXPECT_EQ(otherMove.Flags(), 0x10u);
  EXPECT_FLOAT_EQ(other.GetFloatVariable(type_.FindFloatVariable("MovementSpeed")), 2.5f);

  // Every shorter prefix fails and leaves the agent as it was.
  zrn::test::PlacedEntity thirdOwner;
  // One agent takes all the prefixes in turn, so anything a failed load had changed would still
  // show in the later rounds.
  AnimPhysAgent third(type_, &thirdOwner);
  RecordingCommand thirdMove(&third, &calls, "thirdMove", 1);
  third.SetMainCommand(&thirdMove);
  // From no bytes at all up to one short of the full state. Even when only the last byte is
  // missing nothing may have been applied, so a load has to read and check everything before it
  // changes the agent.
  for (size_t length = 0; length < bytes.Length(); ++length) {
    zrn::CBufferInputStream in(bytes.Data(), length);
    EXPECT_FALSE(third.LoadState(in, creator)) << length;
    EXPECT_EQ(third.Position().x, 0.0f) << length;
    EXPECT_EQ(thirdMove.Flags(), 0u) << length;
    EXPECT_FLOAT_EQ(third.GetFloatVariable(type_.FindFloatVariable("MovementSpeed")), 0.0f) << length;
  }
}

// A stream that hands out copies only, as a file's does.
class CopyingOnlyStream final : public zrn::CInputStream {
 public:
  // The bytes sit in memory as before, but the loader can reach them only through Read, which
  // takes the path a file would.
  CopyingOnlyStream(const void* data, uint64_t size) : inner_(data, size) {}
  uint64_t Seek(uint64_t position) override { return inner_.Seek(position); }
  uint64_t Tell() const override { return inner_.Tell(); }
  void Close() override { inner_.Close(); }
  uint32_t Read(void* destination, uint64_t count) override {
    return inner_.Read(destination, count);
  }
  uint64_t Remaining() const override { return inner_.Remaining(); }
  uint64_t Skip(uint64_t count) override { return inner_.Skip(count); }

 private:
  zrn::CBufferInputStream inner_;
};

TEST_F(AnimPhysAgentTest, AStateLoadsAliveFromMemoryOrThroughCopiesAndLeavesTheStreamJustPastIt) {
  AnimPhysAgent agent(type_, &owner_);
  agent.SetFloatVariable(type_.FindFloatVariable("MovementSpeed"), 1.75f);
  agent.SetTransform(zrn::test::Placed(-2.0f, 0.5f, 6.0f, 1.25f));
  zrn::ByteBuffer bytes;
  {
    zrn::CMemoryOutputStream out(&bytes);
    // The main command is left out of the mask because this agent has none, and saving one that is
    // not there fails.
    ASSERT_TRUE(agent.SaveState(
        out, kAnimPhysStateGraph | kAnimPhysStatePlacement | kAnimPhysStateCommandList));
  }
  const size_t length = bytes.Length();
  std::vector<uint8_t> followed(bytes.Data(), bytes.Data() + length);
  followed.insert(followed.end(), {0xAB, 0xCD, 0xEF});  // the next record in the same input
  struct NoCommands final : AnimPhysAgent::SLoadStateCommandCreator {
  } creator;
  // Shared by both streams. An ASSERT inside a lambda leaves only the lambda, so a failure with
  // the first stream still lets the second be tried.
  const auto loadsFrom = [&](zrn::CInputStream& in) {
    zrn::test::PlacedEntity loadedOwner;
    AnimPhysAgent loaded(type_, &loadedOwner);
    ASSERT_TRUE(loaded.LoadState(in, creator));
    // The load must stop at its own last byte. A loader that read ahead without stepping back
    // would eat into the three bytes that follow.
    EXPECT_EQ(in.Tell(), length);
    EXPECT_EQ(in.Remaining(), 3u);
    // Compared without a tolerance: the position and orientation must come back exactly, or saving
    // again could not give the same bytes.
    EXPECT_EQ(loaded.Position().x, agent.Position().x);
    EXPECT_EQ(loaded.Position().z, agent.Position().z);
    EXPECT_EQ(loaded.Orientation().y, agent.Orientation().y);
    EXPECT_FLOAT_EQ(loaded.GetFloatVariable(type_.FindFloatVariable("MovementSpeed")), 1.75f);
    // Saved again it gives the same bytes.
    zrn::ByteBuffer again;
    zrn::CMemoryOutputStream out(&again);
    ASSERT_TRUE(loaded.SaveState(
        out, kAnimPhysStateGraph | kAnimPhysStatePlacement | kAnimPhysStateCommandList));
    EXPECT_EQ(std::vector<uint8_t>(again.Data(), again.Data() + again.Length()),
              std::vector<uint8_t>(bytes.Data(), bytes.Data() + length));
  };
  zrn::CBufferInputStream inMemory(followed.data(), followed.size());
  loadsFrom(inMemory);
  CopyingOnlyStream copied(followed.data(), followed.size());
  loadsFrom(copied);
}

TEST_F(AnimPhysAgentTest, TheMainCommandMustBeThereAndOfTheSavedType) {
  AnimPhysAgent agent(type_, &owner_);
  zrn::ByteBuffer empty;
  {
    zrn::CMemoryOutputStream out(&empty);
    EXPECT_FALSE(agent.SaveState(out, kAnimPhysStateMainCommand)) << "no main command";
  }
  std::vector<std::string> calls;
  RecordingCommand move(&agent, &calls, "move", 1);
  agent.SetMainCommand(&move);
  zrn::ByteBuffer bytes;
  {
    zrn::CMemoryOutputStream out(&bytes);
    ASSERT_TRUE(agent.SaveState(out, kAnimPhysStateMainCommand));
  }
  zrn::test::PlacedEntity otherOwner;
  AnimPhysAgent other(type_, &otherOwner);
  // Type 20 against the saved type 1. The load must fail instead of writing one kind of command's
  // state into another, and the main command stays in place.
  RecordingCommand action(&other, &calls, "action", 20);
  other.SetMainCommand(&action);
  struct NoCommands final : AnimPhysAgent::SLoadStateCommandCreator {
  } creator;
  zrn::CBufferInputStream in(bytes.Data(), bytes.Length());
  EXPECT_FALSE(other.LoadState(in, creator));
  EXPECT_EQ(other.MainCommand(), &action);
}

TEST_F(AnimPhysAgentTest, BadStatesAreRefused) {
  AnimPhysAgent agent(type_, &owner_);
  struct NoCommands final : AnimPhysAgent::SLoadStateCommandCreator {
  } creator;
  const float infinity = INFINITY;
  // A state opens with a byte that says which sections follow, so each of these bad states names
  // one section and then breaks it.
  std::string notFinite(1, static_cast<char>(kAnimPhysStatePlacement));
  // Seven floats are enough for a position of three and an orientation of four, so this state is
  // not too short and has to be refused for its infinite values.
  for (int i = 0; i < 7; ++i) notFinite.append(reinterpret_cast<const char*>(&infinity), 4);
  std::string tooManyCommands(1, static_cast<char>(kAnimPhysStateCommandList));
  // Nine is one more than the list can hold.
  tooManyCommands.push_back(9);
  std::string hugeGraphState(1, static_cast<char>(kAnimPhysStateGraph));
  // Read as a little-endian number these bytes are 2147483647, with nothing behind them. A length
  // like this has to be checked against what remains in the stream before it is used.
  hugeGraphState.append("\xff\xff\xff\x7f", 4);
  for (const std::string& bytes : {notFinite, tooManyCommands, hugeGraphState}) {
    zrn::CBufferInputStream in(bytes.data(), bytes.size());
    EXPECT_FALSE(agent.LoadState(in, creator));
    EXPECT_EQ(agent.Position().x, 0.0f);
  }
}

TEST(AnimPhysShapesTest, CapsulesOnlyWhenTheHalfWidthsDifferByLessThanOneCentimetre) {
  const struct {
    float depth;
    bool capsules;
  } cases[] = {{0.6f, true}, {0.61f, true}, {0.64f, false}, {1.0f, false}};
  for (const auto& each : cases) {
    // The width is fixed at 0.6, a half width of 0.3. Depth 0.61 gives 0.305, a difference of
    // 0.005, so capsules; depth 0.64 gives 0.32, a difference of 0.02, so boxes.
    const AnimPhysShapes shapes = MakeAnimPhysShapes({Vector3(-0.3f, 0.4f, 0.0f), Vector3(0.3f, 1.8f, each.depth)});
    EXPECT_EQ(shapes.capsules, each.capsules) << each.depth;
    EXPECT_FLOAT_EQ(shapes.minimumY, 0.4f);
  }
  // Halving is exact, so the half widths 0 and 0.01 differ by exactly
  // 0.01: boxes.
  EXPECT_FALSE(MakeAnimPhysShapes({Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.02f)}).capsules);
}

TEST(AnimPhysShapesTest, TheRaisedShapeReachesDownByHalfTheFloorHeight) {
  const AnimPhysShapes capsules = MakeAnimPhysShapes({Vector3(-0.3f, 0.4f, -0.3f), Vector3(0.3f, 1.8f, 0.3f)});
  // The casts below are unchecked and rely on this flag, so a wrong kind of shape must stop the
  // test here.
  ASSERT_TRUE(capsules.capsules);
  const auto& standing = static_cast<const btCapsuleShape&>(*capsules.standing);
  const auto& raised = static_cast<const btCapsuleShape&>(*capsules.raised);
  EXPECT_FLOAT_EQ(standing.getRadius(), 0.3f);
  // The box runs from 0.4 to 1.8, so half its height is 0.7. Bullet's capsule half height leaves
  // out the round caps, hence the radius of 0.3 is taken off and 0.4 remains.
  EXPECT_NEAR(standing.getHalfHeight(), 0.7f - 0.3f, 1e-6f);
  // The floor height is 0.4, and the raised capsule's half height gains half of it: 0.4 + 0.2 =
  // 0.6.
  EXPECT_NEAR(raised.getHalfHeight(), 0.7f - 0.3f + 0.2f, 1e-6f);
  // Half widths of 0.8 and 0.3 are far enough apart to give boxes.
  const AnimPhysShapes boxes = MakeAnimPhysShapes({Vector3(-0.8f, 0.4f, -0.3f), Vector3(0.8f, 1.8f, 0.3f)});
  ASSERT_FALSE(boxes.capsules);
  // Bullet keeps a box's half extents with the collision margin taken off, so the margin has to be
  // added back to compare with the sizes asked for.
  const btVector3 standingHalf = static_cast<const btBoxShape&>(*boxes.standing).getHalfExtentsWithMargin();
  const btVector3 raisedHalf = static_cast<const btBoxShape&>(*boxes.raised).getHalfExtentsWithMargin();
  EXPECT_NEAR(standingHalf.x(), 0.8f, 1e-5f);
  EXPECT_NEAR(standingHalf.y(), 0.7f, 1e-5f);
  EXPECT_NEAR(standingHalf.z(), 0.3f, 1e-5f);
  // A box's half height gains 0.1 where the capsule's gained 0.2, so the two kinds must not share
  // one expected number.
  EXPECT_NEAR(raisedHalf.y(), 0.7f + 0.1f, 1e-5f);
}

}  // namespace
}  // namespace gamelib::anim_phys_test
