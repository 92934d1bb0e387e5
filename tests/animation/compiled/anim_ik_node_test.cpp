// IK nodes of compiled systems written by the animation builder, run by
// the pose interpreter over the test skeleton root → upper → lower → end
// → tip: chains by version, a node without a chain, a two-bone chain
// reaching its target, a longer chain that is only reset (and reported
// once) and end effectors the skeleton lacks.

#include "animation/compiled/anim_ik_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/compiled/anim_pose_program.h"
#include "animation/compiled/anim_quat.h"
#include "tests/animation/animation_test_log.h"
#include "tests/animation/compiled/anim_system_fixture.h"

namespace zrn {
namespace {

using animation_test::AnimSystemFixture;

constexpr const char* kIKVariables = R"([{"name": "speed", "type": "float", "id": 1}])";

// The chain is an index into the system's "ikChains" table; -1 stands for a node without a chain.
std::string IKNode(int chain) {
  return R"({"kind": "ik", "id": 30, "nodeId": 31, "key": 3, "chain": )" + std::to_string(chain) + "}";
}

// The IK node as the second layer over the bones below the root (the root
// stays fixed), or alone.
std::string InLayer(int chain) {
  // The bone list limits the IK layer to upper, lower and end. That leaves two posed bones above
  // the end effector, the length the solver handles, whereas the node on its own at the top has
  // three.
  return R"({"kind": "layers", "id": 1, "nodeId": 2, "key": 1, "layers": [{"node": {"kind": "void", "id": 10,
      "nodeId": 11}}, {"node": )" + IKNode(chain) + R"(, "bones": ["upper", "lower", "end"]}]})";
}

// A fragment with a trailing comma, made to be put in front of further fields of the description.
// It holds one chain with one entry, so chain 0 is the valid index.
std::string Chains(const std::string& end, const std::string& target, const std::string& offset) {
  return R"("ikChains": [{"mode": 2, "entries": [{"end": ")" + end + R"(", "target": ")" + target +
         R"(", "offset": )" + offset + "}]}], ";
}

class AnimIKNodeTest : public AnimSystemFixture {
 protected:
  AnimIKNodeTest() {
    bones_list_ = {Bone("root"), Bone("upper"), Bone("lower"), Bone("end"), Bone("tip")};
    // Parents are positions in this skeleton's list, not bone numbers, and a parent stands before
    // its children; -1 ends the way up.
    parents_ = {-1, 0, 1, 2, 3};
    // The reference pose has room for every global bone number, unlike the poses, which have one
    // entry per skeleton bone.
    reference_.resize(kAnimGlobalBoneCount);
  }

  // Each bone one up from its parent, turned a little so that a reset
  // shows.
  std::vector<AnimPoseEntry> Standing() const {
    std::vector<AnimPoseEntry> pose(bones_list_.size());
    // The loop starts at 1, so the root keeps its default entry at the origin, and model space and
    // root space agree.
    for (size_t i = 1; i < pose.size(); ++i) {
      pose[i].position[1] = 1.0f;
      // Sine and cosine of half the angle: 0.05 gives a turn of 0.1 radians about x.
      pose[i].rotation[0] = std::sin(0.05f);
      pose[i].rotation[3] = std::cos(0.05f);
    }
    return pose;
  }

  // The pose is taken by value and returned, so the caller's own copy stays as it was and can be
  // compared with the result.
  std::vector<AnimPoseEntry> Run(const AnimGraphInstance& instance, std::vector<AnimPoseEntry> pose) {
    AnimBlockWriter commands;
    instance.WritePoseCommands(commands);
    program_.Run({commands.Data(), commands.Size()}, {bones_list_, parents_, reference_}, pose);
    return pose;
  }

  // The model-space position of skeleton bone i.
  Vector3 ModelPosition(const std::vector<AnimPoseEntry>& pose, size_t bone) const {
    // Starts with the position relative to the parent, then turns it by each bone above and adds
    // that bone's position until the root is done. For "end", index 3, that goes through 2, 1 and
    // 0; without any turns the result would be (0, 3, 0).
    Vector3 position{pose[bone].position[0], pose[bone].position[1], pose[bone].position[2]};
    for (int32_t parent = parents_[bone]; parent >= 0; parent = parents_[static_cast<size_t>(parent)]) {
      const AnimPoseEntry& above = pose[static_cast<size_t>(parent)];
      const float in[3] = {position.x, position.y, position.z};
      float out[3];
      anim_quat::Rotate(anim_quat::FromArray(above.rotation), in, out);
      position = {out[0] + above.position[0], out[1] + above.position[1], out[2] + above.position[2]};
    }
    return position;
  }

  std::vector<int32_t> bones_list_;
  std::vector<int32_t> parents_;
  std::vector<AnimPoseEntry> reference_;
  AnimPoseProgram program_;
};

TEST_F(AnimIKNodeTest, ChainsComeFromVersion42) {
  AnimBlockWriter chain;
  // The bytes are laid out as the loader reads them: solver mode, number of entries, then for the
  // entry the end effector's name, the target's name and three offset floats.
  chain.WriteValue(uint32_t{1});
  chain.WriteValue(uint32_t{1});
  chain.WriteString("end");
  chain.WriteString("nobody");
  for (const float c : {1.0f, 2.0f, 3.0f}) chain.WriteValue(c);
  AnimIKChain old;
  AnimBlockReader early(chain.Data(), chain.Size());
  // Version 41 has no chains in its files. The reader must stay where it is, or whatever follows
  // in the file would be read from the wrong place.
  EXPECT_FALSE(old.Load(early, 41, &bones_));
  EXPECT_EQ(early.Position(), 0u) << "nothing is read";
  AnimIKChain read;
  AnimBlockReader reader(chain.Data(), chain.Size());
  ASSERT_TRUE(read.Load(reader, 42, &bones_));
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.solverMode, 1u);
  EXPECT_EQ(read.entries[0].endEffector, Bone("end"));
  EXPECT_EQ(read.entries[0].target, -1) << "an unknown name";
  EXPECT_EQ(read.entries[0].offset[2], 3.0f);

  const auto v41 = Load(Graph(kIKVariables, IKNode(-1), 41));
  EXPECT_TRUE(v41->IKChains().empty());
  // Chain 0 does not exist in version 41, which has no table, and chain 1 is one past the single
  // entry of the version 43 table. Both indices are refused.
  Load(Graph(kIKVariables, IKNode(0), 41, R"("rootless": true, )"), "anims/test/test.ag", false);
  Load(Graph(kIKVariables, IKNode(1), 43, std::string(R"("rootless": true, )") + Chains("end", "root", "[0, 0, 0]")),
       "anims/test/test.ag", false);
}

TEST_F(AnimIKNodeTest, ANodeWithoutAChainChangesNothing) {
  const auto system = Load(Graph(kIKVariables, IKNode(-1)));
  AnimGraphInstance instance(*system);
  instance.Update(0.1f);
  const std::vector<AnimPoseEntry> before = Standing();
  const std::vector<AnimPoseEntry> after = Run(instance, before);
  // The comparison is exact: without a chain not even the reset of the posed bones takes place,
  // which the slight turns of Standing() would reveal.
  for (size_t i = 0; i < before.size(); ++i)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(after[i].rotation[c], before[i].rotation[c]) << i;
  float rotation[4];
  float translation[3];
  instance.GetRootMotion(rotation, translation);
  EXPECT_EQ(rotation[3], 1.0f);
  EXPECT_EQ(translation[1], 0.0f);
}

TEST_F(AnimIKNodeTest, ATwoBoneChainReachesItsTarget) {
  struct Case {
    const char* offset;
    Vector3 target;
  };
  // The root stays unturned at the origin, so an offset from it is also the target in model space.
  // The chain starts at (0, 1, 0) and reaches 2 units; the targets are about 1.41, 1.22 and 1.44
  // away from there, so it can get to them.
  const Case cases[] = {{"[1, 2, 0]", {1, 2, 0}}, {"[0.5, 1.5, 1]", {0.5f, 1.5f, 1}}, {"[0, 0.2, 1.2]", {0, 0.2f, 1.2f}}};
  for (const Case& test : cases) {
    animation_test::LogLines log;
    const auto system = Load(Graph(kIKVariables, InLayer(0), 43, Chains("end", "root", test.offset)));
    AnimGraphInstance instance(*system);
    instance.Update(0.1f);
    const std::vector<AnimPoseEntry> pose = Run(instance, Standing());
    const Vector3 end = ModelPosition(pose, 3);
    EXPECT_NEAR(end.x, test.target.x, 0.005f) << test.offset;
    EXPECT_NEAR(end.y, test.target.y, 0.005f) << test.offset;
    EXPECT_NEAR(end.z, test.target.z, 0.005f) << test.offset;
    // The bones keep their lengths.
    EXPECT_NEAR((ModelPosition(pose, 2) - ModelPosition(pose, 1)).Size(), 1.0f, 1e-4f);
    // Solving may turn the bones but not stretch them: upper to lower and lower to end both stay
    // one unit long.
    EXPECT_NEAR((end - ModelPosition(pose, 2)).Size(), 1.0f, 1e-4f);
    EXPECT_EQ(log.Count("IK node"), 0u);
  }
}

TEST_F(AnimIKNodeTest, ALongerChainIsResetAndReportedOnce) {
  animation_test::LogLines log;
  // At the top of the program every bone is posed: "end" is three posed
  // bones below the root.
  const auto system = Load(Graph(kIKVariables, IKNode(0), 43, Chains("end", "root", "[1, 1, 0]")));
  AnimGraphInstance instance(*system);
  instance.Update(0.1f);
  // The same program runs the same commands twice. The pose has to come out reset both times,
  // while the report is written just the first time.
  for (int run = 0; run < 2; ++run) {
    const std::vector<AnimPoseEntry> before = Standing();
    const std::vector<AnimPoseEntry> after = Run(instance, before);
    for (size_t i = 0; i < after.size(); ++i) {
      // The reset clears rotations and leaves positions: the x component drops from sin(0.05) to
      // 0, and the bones remain one above another.
      EXPECT_EQ(after[i].rotation[0], 0.0f) << i;
      EXPECT_EQ(after[i].rotation[3], 1.0f) << i;
      EXPECT_EQ(after[i].position[1], before[i].position[1]) << i;
    }
  }
  EXPECT_EQ(log.Count("IK node 31 of animation graph anims/test/test.ag"), 1u) << "once per graph";
}

TEST_F(AnimIKNodeTest, AnEndEffectorTheSkeletonLacksIsIgnored) {
  // Neither name is among the five skeleton bones. "nobody" has no bone number at all, as the
  // version test shows with its target.
  for (const char* end : {"nobody", "EntityPosition"}) {
    animation_test::LogLines log;
    const auto system = Load(Graph(kIKVariables, IKNode(0), 43, Chains(end, "root", "[1, 1, 0]")));
    AnimGraphInstance instance(*system);
    instance.Update(0.1f);
    const std::vector<AnimPoseEntry> after = Run(instance, Standing());
    EXPECT_EQ(after[3].rotation[3], 1.0f) << end << ": the posed bones are still reset";
    // A missing end effector is no chain of the wrong length, so it is not reported.
    EXPECT_EQ(log.Count("IK node"), 0u) << end << ": nothing to solve";
  }
}

}  // namespace
}  // namespace zrn
