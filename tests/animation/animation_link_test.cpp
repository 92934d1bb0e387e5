// The link the resource layer's meshes reach the animation layer through:
// nothing is known before it is installed or while no animation system
// exists; installed, it answers with the current system's bones and gives
// the tracks of clips and of no other resource.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_start_up.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_system.h"
#include "resources/animation_link.h"
#include "tests/animation/animation_test_log.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace {

// The skeleton gives the head index 7 explicitly, so the tests can tell the bone's global index
// from its place in the list.
class AnimationLinkTest : public ::testing::Test {
 protected:
  AnimationLinkTest() {
    system_.LoadSkeletonsFromText("skeletons.anim.xml",
                                  "<s><skeleton name='A'><bone name='Head' index='7'/>"
                                  "<bone name='EntityPosition' movement='1'/></skeleton></s>");
  }
  // The link and the current system are shared by the whole process. This body runs before the
  // members are destroyed, so the pointer to the system is cleared while the system still exists.
  ~AnimationLinkTest() override {
    InstallAnimationLink(nullptr);
    SetCurrentAnimationSystem(nullptr);
  }

  // The skeleton does have a head, so failing to find it can only come from the missing link or
  // system. The ids start at 5 to prove that the -1 is really written.
  static void ExpectKnowsNothing(const AnimationLink& link, const char* when) {
    AnimationLinkBone bone;
    EXPECT_FALSE(link.FindBoneEntry("head", bone)) << when;
    EXPECT_EQ(bone.globalIndex, -1) << when;
    EXPECT_EQ(link.FindBoneSlot("head"), -1) << when;
    const std::string_view events[] = {"step", "land"};
    std::vector<int32_t> ids = {5, 5};
    link.ResolveEvents(nullptr, events, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{-1, -1})) << when;
  }

  animation_test::LogLines log_;
  AnimCore core_{nullptr, 0};
  AnimationSystem system_;
};

TEST_F(AnimationLinkTest, NothingIsKnownWithoutTheLinkOrASystem) {
  // A link can be asked even when none is installed: it answers every question with nothing found,
  // so callers need no check of their own.
  ExpectKnowsNothing(GetAnimationLink(), "not installed");
  const auto clip = CountedRef<Animation>::Adopt(new Animation());
  EXPECT_EQ(GetAnimationLink().ClipView(clip.Get()), nullptr);

  InstallAnimationLink(&AnimationLayerLink());
  // The link is installed by now, so this covers the other half: a link without a system to ask.
  SetCurrentAnimationSystem(nullptr);
  ExpectKnowsNothing(GetAnimationLink(), "no animation system");
}

TEST_F(AnimationLinkTest, TheCurrentSystemsBonesAndEvents) {
  InstallAnimationLink(&AnimationLayerLink());
  SetCurrentAnimationSystem(&system_);
  const AnimationLink& link = GetAnimationLink();
  AnimationLinkBone bone;
  ASSERT_TRUE(link.FindBoneEntry("HEAD", bone));
  EXPECT_EQ(bone.globalIndex, 7);
  EXPECT_EQ(bone.secondIndex, -1);
  EXPECT_FALSE(bone.movement);
  ASSERT_TRUE(link.FindBoneEntry("entityposition", bone));
  EXPECT_TRUE(bone.movement);
  EXPECT_FALSE(link.FindBoneEntry("tail", bone));
  EXPECT_EQ(link.FindBoneSlot("head"), -1) << "nothing fills the slot table";
  const std::string_view events[] = {"step"};
  // There are two ids for one name. The second must be reset as well, or a caller would go on
  // using the old 3.
  std::vector<int32_t> ids = {3, 3};
  link.ResolveEvents(nullptr, events, ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{-1, -1})) << "an id past the names is -1 too";
  // Nothing is checked after these two calls except that they return when given null.
  link.FireEvent(nullptr, -1, nullptr);
  link.NotifyAnimationSet(nullptr);
}

// No current system is set here: the clip was bound by its own load, so its view works without
// one.
TEST_F(AnimationLinkTest, ClipsShowTheirTracksAndOtherResourcesNone) {
  InstallAnimationLink(&AnimationLayerLink());
  std::string error;
  const std::string bytes = anim_builder::BuildAnimation(R"({"format": "anm5", "frames": 11, "tracks": [
    {"bone": "head", "position": {"frames": [0, 10], "values": [[0, 0, 0], [1, 2, 3]]},
     "rotation": {"frames": [0, 10], "values": [[0, 0, 0, 1], [0, 0, 1, 0]]}}]})",
                                                         "", error);
  ASSERT_FALSE(bytes.empty()) << error;
  const auto clip = CountedRef<Animation>::Adopt(new Animation());
  ASSERT_TRUE(clip->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &system_, &core_));

  const AnimationClipView* const view = GetAnimationLink().ClipView(clip.Get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->FrameCount(), 11);
  // Tracks are looked up by the global index of the bone, so the head is at 7 although the clip
  // has a single track.
  EXPECT_EQ(view->GetTrackView(3), nullptr);
  const AnimationTrackView* const head = view->GetTrackView(7);
  ASSERT_NE(head, nullptr);
  float through[7];
  float direct[7];
  // The link has its own hint type, so each path keeps its own hint, and both start fresh for a
  // fair comparison.
  AnimationKeyHint viewHint;
  AnimKeyHint trackHint;
  head->SampleFull(through, 5, 6, 5.0f, viewHint);
  clip->GetTrack(7)->SampleFull(direct, 5, 6, 5.0f, trackHint);
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(through[i], direct[i]) << i;
  // Frame 5 is halfway between the keys at 0 and 10, so x is half of 1. This also catches an error
  // that both paths share.
  EXPECT_NEAR(through[4], 0.5f, 1e-4f);
  float last[7];
  head->LastKey(last);
  EXPECT_NEAR(last[6], 3.0f, 1e-4f);

  // The link accepts any resource and has to find out whether it is a clip. Another kind of
  // resource, or null, gives no view.
  const auto system = CountedRef<AnimSystem>::Adopt(new AnimSystem());
  EXPECT_EQ(GetAnimationLink().ClipView(system.Get()), nullptr) << "a compiled system is no clip";
  EXPECT_EQ(GetAnimationLink().ClipView(nullptr), nullptr);
}

}  // namespace
}  // namespace zrn
