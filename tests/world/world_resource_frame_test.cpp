// The World's frame finishes the resources the loader thread has read:
// each frame advances the current resource manager's frame by one, and a
// queued load is finished within the next frames, engine or not.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "resources/resource_manager.h"
#include "resources/resource_object.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/world_input.h"

namespace world_resource_frame_test {

class LoadTarget final : public zrn::ResourceRef {};

// DoLoad reports success without reading anything, and Finish counts into the test's own integer,
// which must outlive the request.
class CountingRequest final : public zrn::LoadResource {
 public:
  CountingRequest(zrn::ResourceRef& target, int& finished) : LoadResource(target), finished_(finished) {}
  bool DoLoad() override { return true; }
  void Finish() override { ++finished_; }

 private:
  int& finished_;
};

class WorldResourceFrameTest : public ::testing::Test {
 protected:
  WorldResourceFrameTest() : previousInput_(InstallWorldInput(&input_)) { manager_.MakeCurrent(); }
  ~WorldResourceFrameTest() override { InstallWorldInput(previousInput_); }

  vorn::test::WorldSeams seams_;
  // Must stand before previousInput_: members are built in this order, and the initializer of
  // previousInput_ installs the address of this one.
  WorldInput input_;
  WorldInput* previousInput_;
  zrn::IResourceManager manager_;
};

TEST_F(WorldResourceFrameTest, EachFrameAdvancesTheResourceFrameAndFinishesWhatWasLoaded) {
  World world(nullptr, false, &seams_.clock);
  // The checks are relative to this count, so two frames must give start + 2.
  const uint32_t start = manager_.Frame();
  vorn::test::RunFrame(world, 0.05f);
  vorn::test::RunFrame(world, 0.05f);
  EXPECT_EQ(manager_.Frame(), start + 2);
  EXPECT_EQ(zrn::CurrentResourceFrame(), start + 2);

  LoadTarget target;
  int finished = 0;
  manager_.QueueLoad(std::make_unique<CountingRequest>(target, finished));
  int frames = 0;
  // The loader thread works at its own pace, so the number of frames is not known beforehand. The
  // loop counts them and yields to let the thread run; three frames, for instance, would leave the
  // manager at start + 5.
  while (finished == 0) {
    vorn::test::RunFrame(world, 0.05f);
    ++frames;
    std::this_thread::yield();
  }
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(target.PendingLoad(), nullptr);
  EXPECT_EQ(target.LastUsedFrame(), manager_.Frame()) << "stamped by the frame that finished it";
  EXPECT_EQ(manager_.Frame(), start + 2 + static_cast<uint32_t>(frames));
}

}  // namespace world_resource_frame_test
