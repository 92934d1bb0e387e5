/*
 * Exercises the table that ties a camera id to a script class and to the function indices of its
 * camera methods. One test compiles two small script classes in a live script context, registers
 * them and reads the records back; the other registers null classes and needs no context. The log
 * collector is created first in both, so refused registrations can be counted by their message.
 */
#include <gtest/gtest.h>

#include <optional>

#include "game/characters/player/vorn_player_camera_creators.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"
#include "src/system/static_buffer.h"
#include "tests/animation/animation_test_log.h"
#include "tests/src/script/support/compile_source.h"

namespace {

// The current script context while it lives.
struct CameraCreatorsScripts {
  // Members are initialised in declaration order: previous reads the old context before this one
  // becomes current, and held already exists when emplace fills it and context binds to the
  // result.
  CameraCreatorsScripts() : context(held.emplace(zrn::CreateStaticBuffer(1 << 20, false))) {
    zrn::ScriptContext::SetCurrentContext(&context);
  }
  ~CameraCreatorsScripts() {
    // The context is destroyed while it is still the current one; the earlier one comes back
    // afterwards.
    held.reset();
    zrn::ScriptContext::SetCurrentContext(previous);
  }
  zrn::ScriptContext* previous = zrn::ScriptContext::Current();
  std::optional<zrn::ScriptContext> held;
  zrn::ScriptContext& context;
};

constexpr const char* kCameraCreatorScripts = R"(
class FreeCam
{
  void OnActivate() {}
  void OnUpdate(float dt) {}
  vector GetBaseAngles() { return "0 0 0"; }
};
class BareCam
{
  void Other() {}
};
)";

TEST(CameraCreators, RecordsTheClassAndItsCameraMethodsByIndex) {
  zrn::animation_test::LogLines log;
  CameraCreatorsScripts scripts;
  const zrn::test::CompiledModule compiled =
      zrn::test::CompileSource(scripts.context, nullptr, {{"cams.c", kCameraCreatorScripts}});
  ASSERT_NE(compiled.module, nullptr);
  const zrn::Class* const freeCam = compiled.module->FindClass("FreeCam", false);
  const zrn::Class* const bareCam = compiled.module->FindClass("BareCam", false);
  ASSERT_NE(freeCam, nullptr);
  ASSERT_NE(bareCam, nullptr);

  VornPlayerCameraCreators creators;
  EXPECT_TRUE(creators.Register(5, freeCam, "Survivor"));
  EXPECT_TRUE(creators.Register(1, bareCam, "Survivor"));
  // The count is one past the highest index, not the number of registrations: indices 5 and 1 give
  // 6.
  EXPECT_EQ(creators.Count(), 6);
  const VornPlayerCameraCreators::Record* const record = creators.Find(5);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->cameraClass, freeCam);
  EXPECT_EQ(record->onActivate, freeCam->FindFunctionIndex("OnActivate"));
  EXPECT_NE(record->onUpdate, VornPlayerCameraCreators::kNoMethod);
  EXPECT_NE(record->getBaseAngles, VornPlayerCameraCreators::kNoMethod);
  // BareCam has none of the camera methods. It still registers, and the gap shows up as kNoMethod
  // in its record.
  EXPECT_EQ(creators.Find(1)->onUpdate, VornPlayerCameraCreators::kNoMethod);
  // An id without a class makes no camera.
  EXPECT_EQ(creators.Find(0), nullptr);

  creators.Reset();
  EXPECT_EQ(creators.Count(), 0);
  EXPECT_EQ(creators.Find(5), nullptr);
}

TEST(CameraCreators, IndicesOutsideTheTableAreRefusedWithOneLine) {
  zrn::animation_test::LogLines log;
  VornPlayerCameraCreators creators;
  for (const int32_t index : {-1, 64, 1 << 30}) {
    SCOPED_TRACE(index);
    log.Lines().clear();
    EXPECT_FALSE(creators.Register(index, nullptr, "Survivor"));
    EXPECT_EQ(log.Count("RegisterCameraCreator index " + std::to_string(index) + " is outside 0 to 63"), 1u);
    EXPECT_EQ(creators.Find(index), nullptr);
  }
  EXPECT_EQ(creators.Count(), 0);
  // 63 is the last index accepted. A null class registers there without complaint, yet Find still
  // answers null.
  EXPECT_TRUE(creators.Register(63, nullptr, "Survivor"));
  EXPECT_EQ(creators.Find(63), nullptr);
}

}  // namespace
