// Camera shakes: what an event adds at a distance (the squared fall-off
// with its floor, nothing beyond the limit), the fade of a source over its
// time, the vehicles' re-armed entries, the bound on sources and the
// refused numbers, and the shake the strongest source gives the camera.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/entities/entity_support.h"
#include "tests/support/camera_shakes_on.h"
#include "world/script_view_state.h"

namespace camera_shake_test {
namespace {

using entities_test::CountedType;
using entities_test::ProbeEntity;

// Builds the event that several tests start from; a test overwrites the fields it is about before
// it hands the event to AddEvent.
CameraShakeEvent Explosion(const Vector3& at) {
  CameraShakeEvent event;
  event.kind = CameraShakeSource::kExplosionKind;
  event.position = at;
  // A whistle not heard at the shot: the default shake of an explosion,
  // out to the default 120 m.
  event.whistleDistance = 50.0f;
  // This flag decides between an explosion and a shot: with 0 the explosion shakes and the shot
  // does not, with 1 it is the other way round. The table of kinds in the ammunition test relies
  // on that.
  event.whistleOnFire = 0;
  return event;
}

class CameraShakeTest : public testing::Test {
 protected:
  // Declared before the manager, so it is constructed first and destroyed last, and the manager
  // lives wholly inside its lifetime.
  vorn::test::CameraShakesOn shakesOn_;
  CameraShakeManager shakes_;
};

TEST_F(CameraShakeTest, AnEventFallsOffWithTheSquareOfItsDistanceToAFloorAndStopsAtTheLimit) {
  struct Case {
    float distance;
    float fraction;  // negative: nothing added
  };
  // The fraction is (1 - distance / 120) squared, but not below 0.05. At 60 m that is 0.5 * 0.5 =
  // 0.25; at 119 m the square is about 0.00007, so the floor applies. The limit itself still
  // counts: 120 m gets the floor and 121 m gets nothing.
  const Case cases[] = {
      {0.0f, 1.0f}, {60.0f, 0.25f}, {119.0f, 0.05f}, {120.0f, 0.05f}, {121.0f, -1.0f}};
  for (const Case& c : cases) {
    // Sources gather in the manager, so each case has to start empty for index 0 to be the source
    // it has just added.
    shakes_.Clear();
    shakes_.AddEvent(Explosion({c.distance, 0.0f, 0.0f}), Vector3());
    if (c.fraction < 0.0f) {
      EXPECT_TRUE(shakes_.Sources().empty()) << c.distance;
      continue;
    }
    ASSERT_EQ(shakes_.Sources().size(), 1u) << c.distance;
    EXPECT_NEAR(shakes_.Sources()[0].power, 12.0f * c.fraction, 1e-4f) << c.distance;
    // The duration shrinks by the same fraction as the power, so at 60 m a shake of 12 for 1 s
    // becomes 3 for 0.25 s. The frequency below stays at 20 whatever the distance.
    EXPECT_NEAR(shakes_.Sources()[0].duration, 1.0f * c.fraction, 1e-4f) << c.distance;
    EXPECT_FLOAT_EQ(shakes_.Sources()[0].frequency, 20.0f);
  }
}

TEST_F(CameraShakeTest,
       TheAmmunitionsOwnShakeReplacesTheDefaultsAndAShotShakesOnlyWhenItsWhistleIsHeard) {
  // The values differ from the defaults of 12, 1, 20 and 120 m, so a default left in use shows up.
  // With the default limit the fraction at 5 m would be about 0.92 instead of 0.25.
  CameraShake own;
  own.valid = true;
  own.power = 2.0f;
  own.duration = 3.0f;
  own.frequency = 7.0f;
  own.distance = 10.0f;
  CameraShakeEvent event = Explosion({5.0f, 0.0f, 0.0f});
  event.description = &own;
  // The last argument is the vehicle's factor. It scales power and duration, giving 0.25 and 0.375
  // here, and leaves the frequency at 7.
  shakes_.AddEvent(event, Vector3(), 0.5f);
  ASSERT_EQ(shakes_.Sources().size(), 1u);
  // (1 - 5/10)^2 = 0.25, times the vehicle's factor 0.5.
  EXPECT_FLOAT_EQ(shakes_.Sources()[0].power, 2.0f * 0.25f * 0.5f);
  EXPECT_FLOAT_EQ(shakes_.Sources()[0].duration, 3.0f * 0.25f * 0.5f);
  EXPECT_FLOAT_EQ(shakes_.Sources()[0].frequency, 7.0f);

  struct Case {
    int32_t kind;
    int32_t whistleOnFire;
    bool shakes;
  };
  // The events carry no description and lie 1 m away, well inside the default limit, so kind and
  // whistle flag alone decide whether a source appears.
  const Case cases[] = {{CameraShakeSource::kExplosionKind, 1, false},
                        {CameraShakeSource::kWeaponFireKind, 0, false},
                        {CameraShakeSource::kWeaponFireKind, 1, true}};
  for (const Case& c : cases) {
    shakes_.Clear();
    CameraShakeEvent shot = Explosion({1.0f, 0.0f, 0.0f});
    shot.kind = c.kind;
    shot.whistleOnFire = c.whistleOnFire;
    shakes_.AddEvent(shot, Vector3());
    EXPECT_EQ(shakes_.Sources().size(), c.shakes ? 1u : 0u) << c.kind << " " << c.whistleOnFire;
  }
}

TEST_F(CameraShakeTest, ThePlayersShotsAndHitsAndTheVehiclesShakeByTheirOwnRules) {
  CameraShakeEvent ownShot;
  ownShot.kind = CameraShakeSource::kPlayerFireKind;
  ownShot.position = {1000.0f, 0.0f, 0.0f};
  ownShot.bulletOrSpread = true;
  ownShot.caliber = 2.0f;
  ownShot.personFactor = 0.5f;
  // The variants are copies of a finished event with one or two fields changed, so a different
  // result can be traced to those fields. Set the base event up completely before it is copied.
  CameraShakeEvent shell = ownShot;
  shell.bulletOrSpread = false;
  CameraShakeEvent hit = ownShot;
  hit.kind = CameraShakeSource::kPlayerHitKind;
  // A small calibre chosen to reach the lower clamp: 0.5 * 0.1 is 0.05, which is raised to 0.1 and
  // gives a power of 1.2 instead of 0.6.
  hit.caliber = 0.1f;
  CameraShakeEvent heavy;
  heavy.kind = CameraShakeSource::kPassingVehicleKind;
  heavy.position = {60.0f, 0.0f, 0.0f};
  heavy.crewedWithType = true;
  heavy.vehicleMass = 20000.0f;
  heavy.vehicleSpeed = 10.0f;
  // The maximum speed is in km/h while the speed is in m/s: 72 km/h is the 20 m/s in the expected
  // power, so this vehicle moves at half its maximum.
  heavy.vehicleMaxSpeed = 72.0f;
  CameraShakeEvent light = heavy;
  // Too light to be felt: with everything else equal, 20000 shakes the camera and 5000 does not.
  light.vehicleMass = 5000.0f;
  CameraShakeEvent uncrewed = heavy;
  uncrewed.crewedWithType = false;
  CameraShakeEvent riding;
  riding.kind = CameraShakeSource::kOwnVehicleKind;
  // Far beyond the 120 m limit, so a source can appear only if distance is ignored for the vehicle
  // that carries the camera.
  riding.position = {1000.0f, 0.0f, 0.0f};
  riding.cameraVehicle = true;
  riding.vehicleShake = 0.5f;
  CameraShakeEvent still = riding;
  // A hundredth of the riding value, small enough to count as standing still, so no source is
  // added.
  still.vehicleShake = 0.005f;
  struct Case {
    const char* what;
    const CameraShakeEvent* event;
    float power;  // negative: nothing added
    float duration;
  };
  // The cases point at the events above, which have to outlive the loop. Where the power is
  // negative the duration is not looked at.
  const Case cases[] = {
      // 12 and 1 times clamp(0.2 * 2, 0.1, 1), times the person's 0.5;
      // felt however far.
      {"the player's own bullet", &ownShot, 2.4f, 0.2f},
      {"the player's own shell", &shell, -1.0f, 0.0f},
      // clamp(0.5 * 0.1, 0.1, 1) = 0.1.
      {"a light hit on the player", &hit, 1.2f, 0.1f},
      // 0.05 * 12 * (1 - (1 - 10 / 20)^2) at 60 m of 120 (a quarter); the
      // duration is the update time, whatever the distance.
      {"a heavy vehicle passing", &heavy, 0.6f * 0.75f * 0.25f, 1.0f},
      {"a light vehicle passing", &light, -1.0f, 0.0f},
      {"an uncrewed one", &uncrewed, -1.0f, 0.0f},
      {"the camera's own vehicle, however far", &riding, 0.5f, 2.0f},
      {"the camera's own vehicle standing", &still, -1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shakes_.Clear();
    shakes_.AddEvent(*c.event, Vector3());
    if (c.power < 0.0f) {
      EXPECT_TRUE(shakes_.Sources().empty());
      continue;
    }
    ASSERT_EQ(shakes_.Sources().size(), 1u);
    EXPECT_NEAR(shakes_.Sources()[0].power, c.power, 1e-5f);
    EXPECT_NEAR(shakes_.Sources()[0].duration, c.duration, 1e-5f);
  }
}

// The strength is power * (1 - (elapsed / duration)^2). After 1 s of 2 s that is 8 * (1 - 0.25) =
// 6.
TEST_F(CameraShakeTest, ASourceFadesWithTheSquareOfItsTimeAndIsGoneWhenItEnds) {
  shakes_.AddSource(CameraShakeSource::kScriptKind, 8.0f, 2.0f, 10.0f, nullptr);
  shakes_.Simulate(1.0f);
  ASSERT_EQ(shakes_.Sources().size(), 1u);
  EXPECT_FLOAT_EQ(shakes_.Sources()[0].strength, 6.0f) << "75 percent after half its time";
  EXPECT_EQ(shakes_.Strongest(), 0);
  // The elapsed time now equals the duration exactly, and that already removes the source. With
  // none left the strongest index is -1 and the transform goes back to identity, so no old offset
  // lingers.
  shakes_.Simulate(1.0f);
  EXPECT_TRUE(shakes_.Sources().empty());
  EXPECT_EQ(shakes_.Strongest(), -1);
  EXPECT_TRUE(shakes_.ShakeTransform().IsIdentity());
}

// A passing vehicle is reported again and again while it is near, so its entry is overwritten
// instead of piling up. The match needs both the same kind and the same entity.
TEST_F(CameraShakeTest, APassingVehicleReArmsItsEntryAndKeepsItsPowerToTheEnd) {
  const Ref<CountedType> type(new CountedType);
  const Ref<ProbeEntity> truck(new ProbeEntity(type.Get()));
  const Ref<ProbeEntity> other(new ProbeEntity(type.Get()));
  shakes_.AddSource(CameraShakeSource::kPassingVehicleKind, 1.0f, 1.0f, 20.0f, truck.Get());
  shakes_.Simulate(0.5f);
  // Half the time is over and the strength is still the full power; a fading source of power 1
  // would be at 0.75 here.
  EXPECT_FLOAT_EQ(shakes_.Sources()[0].strength, 1.0f);
  shakes_.AddSource(CameraShakeSource::kPassingVehicleKind, 2.0f, 1.0f, 20.0f, truck.Get());
  ASSERT_EQ(shakes_.Sources().size(), 1u);
  EXPECT_FLOAT_EQ(shakes_.Sources()[0].power, 2.0f);
  // Re-arming restarts the clock as well as replacing the power, so the entry gets its whole
  // duration again.
  EXPECT_FLOAT_EQ(shakes_.Sources()[0].elapsed, 0.0f);
  // Four additions that must not match the truck's entry: another entity, the truck under another
  // kind, and two script sources. The script sources share kind and null entity and still stay
  // apart, which makes five in all.
  shakes_.AddSource(CameraShakeSource::kPassingVehicleKind, 2.0f, 1.0f, 20.0f, other.Get());
  shakes_.AddSource(CameraShakeSource::kOwnVehicleKind, 2.0f, 1.0f, 20.0f, truck.Get());
  shakes_.AddSource(CameraShakeSource::kScriptKind, 2.0f, 1.0f, 20.0f, nullptr);
  shakes_.AddSource(CameraShakeSource::kScriptKind, 2.0f, 1.0f, 20.0f, nullptr);
  EXPECT_EQ(shakes_.Sources().size(), 5u) << "only a vehicle's own entry of its kind is re-armed";
}

TEST_F(CameraShakeTest, SourcesAreBoundedTheOldestGivingWayAndNumbersThatAreNotFiniteAreRefused) {
  // The power doubles as a sequence number. Three more than the limit are offered, so the entries
  // that remain begin with the one of power 3.
  for (size_t i = 0; i < CameraShakeManager::kMaxSources + 3; ++i) {
    shakes_.AddSource(CameraShakeSource::kScriptKind, static_cast<float>(i), 1.0f, 1.0f, nullptr);
  }
  ASSERT_EQ(shakes_.Sources().size(), CameraShakeManager::kMaxSources);
  EXPECT_FLOAT_EQ(shakes_.Sources().front().power, 3.0f);
  shakes_.Clear();
  // One value at a time is not finite, in the order power, duration, frequency, so a check missing
  // for any of the three leaves a source behind.
  shakes_.AddSource(CameraShakeSource::kScriptKind, NAN, 1.0f, 1.0f, nullptr);
  shakes_.AddSource(CameraShakeSource::kScriptKind, 1.0f, INFINITY, 1.0f, nullptr);
  shakes_.AddSource(CameraShakeSource::kScriptKind, 1.0f, 1.0f, -INFINITY, nullptr);
  EXPECT_TRUE(shakes_.Sources().empty());
}

TEST_F(CameraShakeTest, TheStrongestSourceShakesTheCameraInItsOwnFrameWithinTheCoefficients) {
  Matrix4 camera;
  // The camera is turned so that its axes differ from the world's. With an unrotated camera, an
  // offset wrongly added along the world axes would pass too.
  camera.SetRotationY(1.0f);
  camera.position = {100.0f, 5.0f, 50.0f};
  // The weak source comes first, so the expected index 1 shows that strength decides and not the
  // order of adding.
  shakes_.AddSource(CameraShakeSource::kScriptKind, 1.0f, 5.0f, 10.0f, nullptr);
  shakes_.AddSource(CameraShakeSource::kScriptKind, 200.0f, 5.0f, 4.0f, nullptr);
  float largest = 0.0f;
  // The 40 steps of 0.05 s make 2 s of the 5 s duration, so neither source ends. The strong one
  // fades from 200 to 200 * (1 - 0.16) = 168 and stays far ahead.
  for (int i = 0; i < 40; ++i) {
    shakes_.Simulate(0.05f);
    EXPECT_EQ(shakes_.Strongest(), 1);
    const Matrix4& shake = shakes_.ShakeTransform();
    // Each offset is (r - 0.5) * 0.005 * strength: within 0.5 m here.
    EXPECT_LE(std::abs(shake.position.x), 0.5f + 1e-4f);
    EXPECT_LE(std::abs(shake.position.y), 0.5f + 1e-4f);
    EXPECT_LE(std::abs(shake.position.z), 0.5f + 1e-4f);
    Matrix4 shaken = camera;
    ASSERT_TRUE(shakes_.Apply(shaken));
    // The bounds above would also hold for a shake that never moves, so the largest offset is kept
    // and must end above zero.
    largest = std::max(largest, (shaken.position - camera.position).Size());
    // The shake's offset is in the camera's frame.
    const Vector3 expected = camera.TransformPoint(shake.position);
    EXPECT_NEAR((shaken.position - expected).Size(), 0.0f, 1e-4f);
  }
  EXPECT_GT(largest, 0.0f);
}

TEST_F(CameraShakeTest, DisabledShakesAddNothingAndLeaveTheCameraAlone) {
  // Added while shakes are enabled, so a source exists when Apply is called and the refusal there
  // comes from the setting, not from an empty list.
  shakes_.AddSource(CameraShakeSource::kScriptKind, 100.0f, 5.0f, 10.0f, nullptr);
  shakes_.Simulate(0.1f);
  // Switching off blocks new sources but does not remove the one already held, hence the count of
  // 1 below.
  CameraShake::Settings().enabled = false;
  shakes_.AddSource(CameraShakeSource::kScriptKind, 100.0f, 5.0f, 10.0f, nullptr);
  shakes_.AddEvent(Explosion(Vector3()), Vector3());
  EXPECT_EQ(shakes_.Sources().size(), 1u);
  Matrix4 camera;
  camera.SetIdentity();
  camera.position = {1.0f, 2.0f, 3.0f};
  Matrix4 shaken = camera;
  EXPECT_FALSE(shakes_.Apply(shaken));
  EXPECT_EQ(shaken, camera);
}

}  // namespace
}  // namespace camera_shake_test
