// The whole server start-up run in the test's own process on a copy of the
// sample: between its frames nothing of the draw lists stays behind (the
// server draws no frame), and the clean stop a stop signal gives returns 0
// with the draw arena freed and nothing in the error log.

#include "server/server_start.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/memory/scratch_stack.h"
#include "landscape/landscape.h"
#include "objects/object.h"
#include "scene/draw_passes.h"
#include "scene/sort_object.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;
using vorn::test::TempDir;

constexpr int32_t kFrames = 100;
constexpr int32_t kViews = 4;

// What one look between frames found; a frame number of 0 means never.
struct DrawListLeftovers {
  int32_t frames = 0;
  int32_t firstFrameWithEntries = 0;
  int32_t firstFrameWithLinks = 0;
  int32_t firstFrameAboveStackBase = 0;
  int64_t objectsSeenAtLastFrame = 0;
};

bool HoldsDrawEntryLink(const Object& object) {
  for (int32_t view = 0; view < kViews; ++view) {
    if (object.DrawEntry(view) != nullptr) return true;
  }
  return false;
}

// Every entity of the World and every object of the Landscape's loaded
// cells; the objects seen and whether one holds a link.
struct ObjectWalk {
  int64_t seen = 0;
  bool linked = false;
};

ObjectWalk WalkWorldObjects() {
  ObjectWalk walk;
  World* const world = GetWorld();
  if (world == nullptr) return walk;
  world->ForEachEntity(World::kEveryEntity, [&walk](Entity& entity) {
    ++walk.seen;
    walk.linked = walk.linked || HoldsDrawEntryLink(entity);
  });
  if (Landscape* const landscape = world->ObjectLandscape()) {
    landscape->ForEachLoadedObject([&walk](Object& object) {
      ++walk.seen;
      walk.linked = walk.linked || HoldsDrawEntryLink(object);
      return false;
    });
  }
  return walk;
}

bool FrameStackAtBase() {
  const ScratchStack& stack = ScratchStack::Program();
  return stack.Top() == 0 && stack.OutstandingBlocks() == 0;
}

void Look(DrawListLeftovers& found) {
  const int32_t frame = ++found.frames;
  const int64_t entries = SortObject::LiveCount();
  const ObjectWalk walk = WalkWorldObjects();
  if (entries != 0 && found.firstFrameWithEntries == 0) found.firstFrameWithEntries = frame;
  if (walk.linked && found.firstFrameWithLinks == 0) found.firstFrameWithLinks = frame;
  if (!FrameStackAtBase() && found.firstFrameAboveStackBase == 0)
    found.firstFrameAboveStackBase = frame;
  found.objectsSeenAtLastFrame = walk.seen;
}

// The process's working folder and home as the server's process tests give
// the program: the sample copy, with home and temporary files inside it.
class ServerFolder {
 public:
  explicit ServerFolder(const TempDir& dir) : previous_(fs::current_path()) {
    fs::create_directories(dir.File("tmp"));
    setenv("HOME", dir.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", dir.File("home").c_str(), 1);
    setenv("TMPDIR", dir.File("tmp").c_str(), 1);
    fs::current_path(dir.Path());
  }
  ServerFolder(const ServerFolder&) = delete;
  ServerFolder& operator=(const ServerFolder&) = delete;
  ~ServerFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

int RunServerOnSample(const std::vector<std::string>& arguments, const ServerRunHooks& hooks) {
  std::vector<std::string> all{"vorn_server"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return RunDedicatedServer(static_cast<int>(all.size()), argv.data(), hooks);
}

TEST(ServerStartInProcess, AHundredFramesLeaveNoDrawEntryAndTheCleanStopFreesTheArena) {
  TempDir dir;
  server_process_test::CopySample(dir);
  DrawListLeftovers found;
  int exitCode = -1;
  {
    const ServerFolder folder(dir);
    ServerRunHooks hooks;
    hooks.afterFrame = [&found] {
      Look(found);
      return found.frames >= kFrames;
    };
    exitCode = RunServerOnSample(server_process_test::SampleArguments(), hooks);
  }

  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(found.frames, kFrames) << "the stop asked after the last look ends the loop";
  EXPECT_GT(found.objectsSeenAtLastFrame, 0) << "the walk reached the sample's objects";
  EXPECT_EQ(found.firstFrameWithEntries, 0) << "a draw entry was alive after that frame";
  EXPECT_EQ(found.firstFrameWithLinks, 0) << "an object held a draw-entry link after that frame";
  EXPECT_EQ(found.firstFrameAboveStackBase, 0)
      << "the frame stack was above its base after that frame";
  EXPECT_EQ(DrawSlots::LiveArenas(), 0);
  EXPECT_EQ(SortObject::LiveCount(), 0);
  EXPECT_TRUE(FrameStackAtBase());
  EXPECT_EQ(TempDir::Read(dir.File("profile") / "error.log"), "");
}

}  // namespace
