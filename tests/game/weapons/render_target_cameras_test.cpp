// Render-target descriptions: the cameras read from configuration with
// their clamped values and post-process parameters, the caps on what a
// class may list, and the saved-game form.

#include "game/weapons/render_target_cameras.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

namespace render_target_cameras_test {

using render_targets::R2TCameraDescription;
using render_targets::R2TTgtDescription;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Each class feeds one rule. Rear, Front, Nested and Empty differ in how their positions,
// directions and "pars" are written, and their order here is the camera index 0 to 3 the tests
// use. Derived and OneOwn both take the target's name from Base; the extra "fov" in Derived is
// what makes the two answer differently.
constexpr const char* kTargets = R"(
class Targets {
  class NameOnly { renderTarget = "rendertarget0"; };
  class Screen {
    renderTarget = "rendertarget1";
    class Rear { pointPosition = "pip_pos"; position[] = {1, 2, 3}; direction[] = {0, 0, -4}; fov = 0.5;
      renderQuality = 7; renderVisionMode = -2; pars[] = {0.5, {1, 2}, 3}; };
    class Front { position[] = {1, 2}; renderQuality = 0; renderVisionMode = 9; pars[] = {1, "blur", 2}; };
    class Nested { pointDirection = "pip_dir"; direction[] = {1, 0, 0}; pars[] = {{1, "x"}, 2}; };
    class Empty { pars[] = {}; };
  };
  class Base { renderTarget = "inherited"; };
  class Derived : Base { fov = 1; class Cam {}; };
  class OneOwn : Base { class Cam {}; };
};
)";

// The log has to speak during these tests, because the failing lists and the dropped cameras are
// checked by their lines. The former silencing is kept and put back, so the setting does not leak
// into tests that run later in the same process.
class RenderTargetTest : public testing::Test {
 protected:
  // The initialiser reads the old setting before the body changes it. Parse can run here because
  // file_ and log_, though declared after silenced_, are constructed before the body starts.
  RenderTargetTest() : silenced_(LogsSilenced()) {
    SetLogsSilenced(false);
    Parse(kTargets);
  }
  ~RenderTargetTest() override { SetLogsSilenced(silenced_); }

  // The text has to stay alive until ParseStream returns, as the stream is given a pointer and a
  // size. A failed ASSERT leaves this function and not the calling test, so the caller then goes
  // on with whatever file_ holds.
  void Parse(const std::string& text) {
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(file_.ParseStream(in), LSOK);
  }
  ParamEntryPtr Class(const char* name) { return file_.FindEntry("Targets")->FindEntry(name); }
  // Starts from a fresh description, so no value of an earlier load can satisfy a check. The
  // description comes back after a false answer too, because Load fills in the name even when it
  // finds no target with cameras.
  R2TTgtDescription Loaded(const char* name, bool expected) {
    R2TTgtDescription description;
    EXPECT_EQ(description.Load(Class(name)), expected) << name;
    return description;
  }

  const bool silenced_;
  RecordingFrameFunctions log_;
  ParamFile file_{"config.cpp"};
};

TEST_F(RenderTargetTest, ANameWithoutCamerasSetsTheNameAndAnswersFalse) {
  EXPECT_STREQ(Loaded("NameOnly", false).name.CStr(), "rendertarget0");
  // Derived has two members of its own, "fov" and Cam, so it counts as a target with cameras
  // although its name comes from Base.
  const R2TTgtDescription inherited = Loaded("Derived", true);
  EXPECT_STREQ(inherited.name.CStr(), "inherited");
  EXPECT_EQ(inherited.cameras.Size(), 1);
  // Only members of its own count: an inherited name and one camera class
  // are not a target with cameras.
  EXPECT_STREQ(Loaded("OneOwn", false).name.CStr(), "inherited");
  R2TTgtDescription none;
  // The outer class holds nothing but classes and has no "renderTarget", so there is no name to
  // take.
  EXPECT_FALSE(none.Load(file_.FindEntry("Targets")));
}

TEST_F(RenderTargetTest, CamerasClampTheirQualityAndVisionModeAndPreferNamedPoints) {
  const R2TTgtDescription screen = Loaded("Screen", true);
  ASSERT_EQ(screen.cameras.Size(), 4);
  // Rear gives both a named point and a "position": the name wins and {1, 2, 3} is not read, which
  // leaves the zero vector. Its direction {0, 0, -4} is brought to length 1, quality 7 drops to 3
  // and vision mode -2 rises to 0.
  const R2TCameraDescription& rear = screen.cameras[0];
  EXPECT_STREQ(rear.positionPointName.CStr(), "pip_pos");
  EXPECT_EQ(rear.position, Vector3{});
  EXPECT_EQ(rear.direction, Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_FLOAT_EQ(rear.fov, 0.5f);
  EXPECT_EQ(rear.renderQuality, 3);
  EXPECT_EQ(rear.renderVisionMode, 0);
  // The other ends of the ranges: quality 0 rises to 1 and vision mode 9 drops to 4. Front gives
  // no "fov", so 0.7 is the default.
  const R2TCameraDescription& front = screen.cameras[1];
  EXPECT_EQ(front.position, Vector3{});  // not three numbers
  EXPECT_EQ(front.renderQuality, 1);
  EXPECT_EQ(front.renderVisionMode, 4);
  EXPECT_FLOAT_EQ(front.fov, 0.7f);
  // Nested names a direction point, so its {1, 0, 0} is passed over and the default direction
  // along z stays.
  const R2TCameraDescription& nested = screen.cameras[2];
  EXPECT_STREQ(nested.directionPointName.CStr(), "pip_dir");
  EXPECT_EQ(nested.direction, Vector3(0.0f, 0.0f, 1.0f));
}

TEST_F(RenderTargetTest, VisionModeParsTakeNumbersAndNestedNumbersOrFailWhole) {
  const R2TTgtDescription screen = Loaded("Screen", true);
  struct Case {
    int camera;
    int count;
    bool valid;
  };
  // Camera 0 flattens {0.5, {1, 2}, 3} into the four numbers 0.5, 1, 2, 3. A string at either
  // depth empties the whole list, so camera 1 does not keep the 1 before "blur". Camera 3 shows
  // why the flag exists: an empty list has the same count as a failed one but is valid.
  const Case cases[] = {{0, 4, true}, {1, 0, false}, {2, 0, false}, {3, 0, true}};
  for (const Case& c : cases) {
    const R2TCameraDescription& camera = screen.cameras[c.camera];
    EXPECT_EQ(camera.renderPars.Size(), c.count) << c.camera;
    EXPECT_EQ(camera.renderParsValid, c.valid) << c.camera;
  }
  EXPECT_FLOAT_EQ(screen.cameras[0].renderPars[1], 1.0f);
  EXPECT_FLOAT_EQ(screen.cameras[0].renderPars[3], 3.0f);
  // Front and Nested give one line each. The exact count also shows that the empty list of camera
  // 3 is not reported as a failure.
  int failures = 0;
  for (const std::string& line : log_.Texts(Slot::LstF)) {
    failures += line == "Render target vision mode pars loading failed." ? 1 : 0;
  }
  EXPECT_EQ(failures, 2);
}

TEST_F(RenderTargetTest, ManyCamerasOrParsAreCapped) {
  std::string many = "class Targets2 { class Many { renderTarget = \"rt\";";
  // Each camera's "fov" is its own index, so finding 63 at index 63 proves that the first cameras
  // are kept in their order and the surplus is cut from the end.
  for (int i = 0; i < 70; ++i) many += " class C" + std::to_string(i) + " { fov = " + std::to_string(i) + "; };";
  many += " }; class Long { renderTarget = \"rt\"; class Cam { pars[] = {";
  // With 257 numbers the list is over its cap. Unlike the camera list it is not shortened: it
  // fails whole, leaving no numbers and the flag false.
  for (int i = 0; i < 257; ++i) many += (i == 0 ? "" : ", ") + std::to_string(i);
  many += "}; }; }; };";
  Parse(many);
  R2TTgtDescription description;
  ASSERT_TRUE(description.Load(file_.FindEntry("Targets2")->FindEntry("Many")));
  ASSERT_EQ(description.cameras.Size(), render_targets::kMaxCameras);
  EXPECT_FLOAT_EQ(description.cameras[63].fov, 63.0f);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Many"));
  // The description is loaded a second time on purpose, so camera 0 has to be the one of Long and
  // not a leftover of Many.
  ASSERT_TRUE(description.Load(file_.FindEntry("Targets2")->FindEntry("Long")));
  EXPECT_EQ(description.cameras[0].renderPars.Size(), 0);
  EXPECT_FALSE(description.cameras[0].renderParsValid);
}

// Gives the root class that a save archive has written into, so a test can inspect or damage it.
// The result is a reference and not a copy: the archive has to outlive its use.
ParamClass& SavedRoot(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

TEST_F(RenderTargetTest, ACameraRoundTripsTheArchive) {
  R2TTgtDescription saved;
  saved.name = "rendertarget2";
  saved.cameras.Resize(2);
  // Reset gives both cameras their defaults before single fields are changed. The second camera
  // then differs in "fov" alone, and its quality 1 and direction along z are checked after the
  // load.
  for (R2TCameraDescription& camera : saved.cameras) camera.Reset();
  saved.cameras[0].renderVisionMode = 2;
  saved.cameras[0].renderQuality = 3;
  saved.cameras[0].positionPointName = "pip_pos";
  saved.cameras[0].position = Vector3(1.0f, 2.0f, 3.0f);
  saved.cameras[0].turretTypeIndex = 1;
  saved.cameras[0].renderPars.Add(0.25f);
  saved.cameras[1].fov = 0.3f;
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  // Loads from the very class tree the save built in memory, with no text in between, so the
  // saving archive has to stay alive until the load is done.
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  R2TTgtDescription loaded;
  ASSERT_EQ(loaded.Serialize(load), LSOK);
  EXPECT_STREQ(loaded.name.CStr(), "rendertarget2");
  ASSERT_EQ(loaded.cameras.Size(), 2);
  const R2TCameraDescription& first = loaded.cameras[0];
  EXPECT_EQ(first.renderVisionMode, 2);
  EXPECT_EQ(first.renderQuality, 3);
  EXPECT_STREQ(first.positionPointName.CStr(), "pip_pos");
  EXPECT_EQ(first.position, Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(first.turretTypeIndex, 1);
  ASSERT_EQ(first.renderPars.Size(), 1);
  // The test added one number and never set the flag itself, yet the loaded camera must report its
  // list as valid.
  EXPECT_TRUE(first.renderParsValid);
  EXPECT_FLOAT_EQ(loaded.cameras[1].fov, 0.3f);
  EXPECT_EQ(loaded.cameras[1].renderQuality, 1);
  EXPECT_EQ(loaded.cameras[1].direction, Vector3(0.0f, 0.0f, 1.0f));
}

TEST_F(RenderTargetTest, ATargetWithoutCamerasWritesOnlyItsName) {
  R2TTgtDescription saved;
  saved.name = "rendertarget3";
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  EXPECT_TRUE(root.FindEntry("name"));
  // With no cameras the list's class is left out altogether and not written empty.
  EXPECT_FALSE(root.FindEntry("camDesc"));
  // A missing camera class of a damaged save fails the load.
  R2TTgtDescription withCameras;
  withCameras.cameras.Resize(2);
  for (R2TCameraDescription& camera : withCameras.cameras) camera.Reset();
  ParamArchiveSave written(1);
  ASSERT_EQ(withCameras.Serialize(written), LSOK);
  ParamClass& writtenRoot = SavedRoot(written);
  ParamClass& list = *writtenRoot.FindEntry("camDesc")->GetClassInterface();
  // Item0 goes while Item1 stays, so the list no longer matches what was saved. The load has to
  // answer an error and not a shorter list.
  list.DeleteMember("Item0");
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&writtenRoot, &writtenRoot)));
  R2TTgtDescription loaded;
  EXPECT_NE(loaded.Serialize(load), LSOK);
}

}  // namespace render_target_cameras_test
