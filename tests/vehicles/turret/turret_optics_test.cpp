// The gunner's optics: stepping through the views of the camera's list
// with each view's remembered vision modes, the zeroing distances within
// their list, the gunner's action and fire permission by the hiding, and
// the servo's looped sound as a recording scene hears it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/sound_scene.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace turret_optics_test {

using vehicles_test::VehicleTest;

// A World whose camera is of the type given.
class CameraWorld final : public VehicleWorld {
 public:
  // The base list runs in declaration order, so type_ is set before InstallVehicleWorld makes this
  // object the current world. The world that was current before is kept and put back by the
  // destructor. Two of these may therefore be alive at once only if the later one goes first, as
  // locals of one scope do.
  explicit CameraWorld(int32_t type) : type_(type), previous_(InstallVehicleWorld(this)) {}
  ~CameraWorld() override { InstallVehicleWorld(previous_); }
  int32_t CurrentCameraType() const override { return type_; }

 private:
  int32_t type_;
  VehicleWorld* previous_;
};

// What a scene started and what its sounds were told, kept after they go.
struct SoundLog {
  std::vector<SoundStart> started;
  std::vector<std::string> names;
  float volume = 0.0f;
  Vector3 position;
  // Count of RecordingSound objects alive: the constructor adds one and the destructor takes one
  // away, so dropping a sound is what shows as silence here.
  int32_t playing = 0;
};

// The log is held by reference, so each sound must be gone before the scene that owns the log. In
// the servo test the tank is declared before the scene and outlives it, which is why the closing
// StopServoSound matters.
class RecordingSound final : public PlayingSound {
 public:
  explicit RecordingSound(SoundLog& log) : log_(log) { ++log_.playing; }
  ~RecordingSound() override { --log_.playing; }
  // A looped sound does not end by itself; here it lasts until its holder releases it.
  bool IsFinished() const override { return false; }
  void SetMode(int32_t) override {}
  void MoveTo(const Vector3& position, const Vector3&) override { log_.position = position; }
  void Stop() override {}
  void SetVolume(float volume, float) override { log_.volume = volume; }

 private:
  SoundLog& log_;
};

// Makes itself the current sound scene for its lifetime. The destructor installs null instead of
// an earlier scene, so these do not nest as CameraWorld does.
class RecordingScene final : public SoundScene {
 public:
  RecordingScene() { InstallSoundScene(this); }
  ~RecordingScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return audible; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    log.started.push_back(start);
    // The name is also stored as a string of its own, so it can be compared later whatever the
    // start's name refers to.
    log.names.emplace_back(start.name);
    return std::make_unique<RecordingSound>(log);
  }

  bool audible = true;
  SoundLog log;
};

// The tank has Main as turret 0, with three inside views and a nested Commander, and Hatch as
// turret 1, with an empty distance list. The views' vision modes overlap on purpose: Wide and
// Narrow share "NVG", Narrow and Thermal share "Ti", and Thermal has nothing else. There is no
// "OpticsOut", so one turned-out view remains.
class TurretOpticsTest : public VehicleTest {
 protected:
  TurretOpticsTest() {
    UseVehicles(
        " class Tank : VehicleBase { scope = 2; class Turrets {"
        "   class Main : TurretBase { discreteDistance[] = {100, 200, 400}; "
        "discreteDistanceInitIndex = 0;"
        "     soundServo[] = {\"servo\", 2, 1.5, 40}; gunnerAction = \"Out\"; gunnerInAction = "
        "\"In\";"
        "     outGunnerMayFire = 1; inGunnerMayFire = 0;"
        "     class OpticsIn {"
        "       class Wide { visionMode[] = {\"Normal\", \"NVG\"}; initFov = 0.7; minFov = 0.7; "
        "maxFov = 0.7; };"
        "       class Narrow { visionMode[] = {\"NVG\", \"Ti\"}; thermalMode[] = {2, 4}; initFov = "
        "0.3; };"
        "       class Thermal { visionMode[] = {\"Ti\"}; thermalMode[] = {1}; initFov = 0.1; }; };"
        "     class Turrets { class Commander : TurretBase { soundServo[] = {\"cservo\", 1, 1, "
        "20}; }; }; };"
        "   class Hatch : TurretBase { discreteDistance[] = {}; discreteDistanceInitIndex = 0; }; "
        "}; };");
  }
};

TEST_F(TurretOpticsTest, OpticsViewsStepWithoutWrappingAndEachViewKeepsItsVisionModes) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  Turret& main = tank->GetTurret(0);
  const CameraWorld gunnerCamera(kCameraGunner);
  // Set directly, so that Wide has a mode worth remembering when it is left. Narrow offers night
  // vision too and keeps it; Thermal does not, so the mode has to change there.
  main.visionMode = kVisionNight;
  main.NextOpticsView();
  EXPECT_EQ(main.opticsInIndex, 1);
  EXPECT_EQ(main.visionMode, kVisionNight) << "a view offering the present mode keeps it";
  EXPECT_FLOAT_EQ(main.zoom.fov, 0.3f);
  main.NextOpticsView();
  EXPECT_EQ(main.opticsInIndex, 2);
  EXPECT_EQ(main.visionMode, kVisionThermal) << "nothing remembered: the view's own next mode";
  main.NextOpticsView();
  EXPECT_EQ(main.opticsInIndex, 2) << "the last view stays";
  // Two steps back lead from view 2 over view 1 to view 0. The mode was thermal at the start of
  // the walk and Wide does not offer that, so night can return only through what was remembered.
  main.PrevOpticsView();
  main.PrevOpticsView();
  EXPECT_EQ(main.opticsInIndex, 0);
  EXPECT_EQ(main.visionMode, kVisionNight) << "the first view's remembered mode comes back";
  main.PrevOpticsView();
  EXPECT_EQ(main.opticsInIndex, 0);
  // The step past the first view must leave its remembered mode intact as well as the index.
  EXPECT_EQ(main.oldviewModes[0].visionMode, kVisionNight);
  // Outside the gunner's camera the steps go through the turned-out views,
  // and no inside optics view is current.
  const CameraWorld external(kCameraExternal);
  main.NextOpticsView();
  EXPECT_EQ(main.opticsInIndex, 0);
  EXPECT_EQ(main.opticsOutIndex, 0) << "one turned-out view";
  // With no inside view current there is no list of modes to step through, and the call reports
  // that nothing changed.
  EXPECT_FALSE(main.NextVisionMode());
}

// Main has three distances and starts at index 0. A step back stays at 0, four steps forward go 1,
// 2, 2, 2, and a step back from there gives 1, so surplus steps at the end are not counted up.
TEST_F(TurretOpticsTest, ZeroingDistancesStayWithinTheirList) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  Turret& main = tank->GetTurret(0);
  main.PrevDiscreteDistance();
  EXPECT_EQ(main.distanceIndex, 0);
  for (int i = 0; i < 4; ++i) main.NextDiscreteDistance();
  EXPECT_EQ(main.distanceIndex, 2);
  main.PrevDiscreteDistance();
  EXPECT_EQ(main.distanceIndex, 1);
  Turret& hatch = tank->GetTurret(1);
  hatch.NextDiscreteDistance();
  // The configuration gives this turret start index 0, but with no distances there is no element 0
  // to point at; -1 stands for no distance, and steps in either direction leave it so.
  EXPECT_EQ(hatch.distanceIndex, -1) << "an empty list";
  hatch.PrevDiscreteDistance();
  EXPECT_EQ(hatch.distanceIndex, -1);
}

TEST_F(TurretOpticsTest, TheHidingAboveATenthChoosesTheTurnedInActionAndFirePermission) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const Turret& main = tank->GetTurret(0);
  // A reference into the vehicle's own state: the loop below writes crewHidden there and hands the
  // same state to the turret, which is const and decides from that value.
  TurretVisualState& state = tank->TransportState().Turret(0);
  struct Case {
    float hidden;
    const char* action;
    bool mayFire;
  };
  // The limit itself still counts as turned out: 0.1 gives "Out" and permission to fire, 0.11
  // gives "In" and none. The comparison must stay strictly greater for this to hold.
  for (const Case& c : {Case{0.0f, "Out", true}, Case{0.1f, "Out", true}, Case{0.11f, "In", false},
                        Case{1.0f, "In", false}}) {
    state.crewHidden = c.hidden;
    EXPECT_EQ(main.GetGunnerAction(state), c.action) << c.hidden;
    EXPECT_EQ(main.GunnerMayFire(state), c.mayFire) << c.hidden;
  }
  Turret& hatch = tank->GetTurret(1);
  // The wanted hiding is a field of the turret, apart from crewHidden in the visual state that the
  // cases above set.
  hatch.SetCrewHiddenWanted(0.5f);
  EXPECT_EQ(hatch.crewHiddenWanted, 0.5f);
}

TEST_F(TurretOpticsTest, TheServoLoopsWhileItRunsQuieterOutsideAndStopsAtAThousandth) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  RecordingScene scene;
  Turret& main = tank->GetTurret(0);
  const Vector3 place(10.0f, 2.0f, 5.0f);
  main.UpdateServoSound(true, place);
  EXPECT_TRUE(scene.log.started.empty()) << "a servo at rest is silent";
  main.servoLevel = 0.5f;
  // One call serves the turret and those nested in it. The Commander's level is still zero, so
  // just one sound starts.
  main.UpdateServoSound(true, place);
  ASSERT_EQ(scene.log.started.size(), 1u) << "the nested turret's servo rests";
  EXPECT_EQ(scene.log.names[0], "servo.wss");
  EXPECT_EQ(scene.log.started[0].playback, SoundPlayback::kLooped);
  // The configured volume 2 times the servo level 0.5 gives 1.0; the frequency 1.5 is passed on as
  // configured.
  EXPECT_FLOAT_EQ(scene.log.started[0].volume, 1.0f);
  EXPECT_FLOAT_EQ(scene.log.started[0].frequency, 1.5f);
  EXPECT_EQ(scene.log.started[0].owner, tank.Get());
  main.UpdateServoSound(false, Vector3(11.0f, 2.0f, 5.0f));
  EXPECT_EQ(scene.log.started.size(), 1u) << "the playing sound is kept";
  // Seen from outside, the same 1.0 is multiplied by 0.3. The new volume and place go to the sound
  // already playing, without a second start.
  EXPECT_FLOAT_EQ(scene.log.volume, 0.3f);
  EXPECT_FLOAT_EQ(scene.log.position.x, 11.0f);
  scene.audible = false;
  main.UpdateServoSound(false, place);
  EXPECT_EQ(scene.log.playing, 0) << "not heard from outside";
  // The scene still answers that nothing is audible, yet the sound starts anew: from inside that
  // answer does not silence the servo.
  main.UpdateServoSound(true, place);
  main.Nested(0).servoLevel = 1.0f;
  main.UpdateServoSound(true, place);
  EXPECT_EQ(scene.log.playing, 2);
  EXPECT_EQ(scene.log.names.back(), "cservo.wss");
  // A level of exactly 0.001 already counts as rest, so Main falls silent while the Commander's
  // sound plays on.
  main.servoLevel = 0.001f;
  main.UpdateServoSound(true, place);
  EXPECT_EQ(scene.log.playing, 1);
  // Main's own sound has gone by now, so the drop from one to zero shows that stopping reaches the
  // nested turrets too.
  main.StopServoSound();
  EXPECT_EQ(scene.log.playing, 0);
}

}  // namespace turret_optics_test
