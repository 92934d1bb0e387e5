// The cracks and fly-bys of bullets passing a listener at the origin,
// heard through the sound engine's scene on a sound system without a
// device: each sound is a wave of the bullet category at its place.

#include "sound/world/bullet_sound_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_entry_ptr.h"
#include "core/math/matrix4.h"
#include "entities/entity.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "objects/sound_scene.h"
#include "sound/scene/sound_scene.h"
#include "tests/sound/waves/wave_fixture.h"

namespace {

// The index is the bit number of the mask: 1 << 3 is 8. Category takes the index, not the mask.
constexpr int32_t kBulletCategoryIndex = 3;  // mask 8

// The function shares its name with the Sound namespace. Sound::SoundScene below still compiles,
// because the lookup of a name before :: ignores functions.
SoundPars Sound(const char* name, float distance) {
  SoundPars pars;
  pars.name = name;
  pars.volume = 1.0f;
  pars.frequency = 1.0f;
  pars.distance = distance;
  return pars;
}

// Places the listener at the origin and gives the ammunition one file name per kind of sound, so a
// test can tell from the name which kind was played. Bullets do not move by themselves: a test
// calls Place for the new state and then Simulate for the step that notices it.
class BulletSoundsTest : public sound_test::WaveTest {
 protected:
  BulletSoundsTest()
      : scene_(system_.Get()),
        ammo_(new AmmoType(ParamEntryPtr())),
        bullets_([this] { return system_->GetListenerPosition(); }, [this] { return simulated_; }) {
    system_->SetListener(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    // The scene is installed globally, and the sounds the manager starts are then read back from
    // this same scene_.
    InstallSoundScene(&scene_);
    ammo_->supersonicCrackNear = Sound("crack_near.wss", 200.0f);
    ammo_->supersonicCrackFar = Sound("crack_far.wss", 200.0f);
    ammo_->bulletFlySounds.sounds.Add({Sound("fly.wss", 50.0f), 1.0f});
  }
  // The global pointer must be cleared before scene_ is destroyed with the other members.
  ~BulletSoundsTest() override { InstallSoundScene(nullptr); }

  // A bullet of the ammunition at the position, flying along the velocity
  // (or along +z when it stands still).
  Ref<Entity> Bullet(const Vector3& position, const Vector3& velocity) {
    Ref<Entity> bullet(new Entity(nullptr, ammo_.Get(), CreationRecord{}));
    Place(*bullet, position, velocity);
    return bullet;
  }
  // The orientation is built from the velocity, and a zero vector has no direction to build it
  // from, hence the fixed +z.
  static void Place(Entity& bullet, const Vector3& position, const Vector3& velocity) {
    Matrix4 frame;
    const Vector3 direction = velocity.SquaredSize() > 0.0f ? velocity : Vector3(0, 0, 1);
    frame.orientation.SetDirectionAndUp(direction, Vector3(0, 1, 0));
    frame.position = position;
    bullet.SetTransform(frame);
    bullet.SetSpeed(velocity);
  }

  // Holds copies, so a result stays valid after its wave is gone.
  struct Heard {
    std::string name;
    Vector3 position;
    float volume;
  };
  // Lists the bullet category's waves in the scene's order and skips links whose wave no longer
  // exists.
  std::vector<Heard> Sounds() const {
    std::vector<Heard> heard;
    for (const LLink<AbstractWave>& wave : scene_.Category(kBulletCategoryIndex).waves) {
      if (wave.IsNull()) continue;
      heard.push_back({wave->Name().CStr(), wave->GetPosition(), wave->GetVolume()});
    }
    return heard;
  }

  // The manager asks for this through a callback, so a test can change it after the manager is
  // built.
  bool simulated_ = true;
  Sound::SoundScene scene_;
  Ref<AmmoType> ammo_;
  WorldBulletSounds bullets_;
};

TEST_F(BulletSoundsTest, ABulletFiredAwayFromTheListenerOrWhereSoundIsNotSimulatedIsNeverTracked) {
  const Ref<Entity> away = Bullet(Vector3(0, 0, 10), Vector3(0, 0, 900));
  bullets_.Add(*away);
  EXPECT_EQ(bullets_.SupersonicCount() + bullets_.SubsonicCount(), 0);

  // The second bullet flies towards the listener, and with simulation on a bullet like it is
  // tracked, so the flag alone explains the count of 0.
  simulated_ = false;
  const Ref<Entity> coming = Bullet(Vector3(0, 0, -100), Vector3(0, 0, 900));
  bullets_.Add(*coming);
  EXPECT_EQ(bullets_.SupersonicCount() + bullets_.SubsonicCount(), 0)
      << "without a sound step the lists would only grow";
}

// The bullet flies along +z past the origin, so its closest point is (beside, 0, 0) and its miss
// distance is beside itself. The near crack still plays at 20 metres and the far one at 25, so the
// switch lies between them.
TEST_F(BulletSoundsTest, ASupersonicBulletPassingCracksOnceAtItsClosestPoint) {
  struct Case {
    float beside;
    const char* sound;
  };
  for (const Case c : {Case{3.0f, "crack_near.wss"}, Case{20.0f, "crack_near.wss"},
                       Case{25.0f, "crack_far.wss"}}) {
    // Removes the crack of the case before, which would otherwise be counted again.
    scene_.Reset();
    const Ref<Entity> bullet = Bullet(Vector3(c.beside, 0, -100), Vector3(0, 0, 900));
    bullets_.Add(*bullet);
    ASSERT_EQ(bullets_.SupersonicCount(), 1);
    bullets_.Simulate();
    EXPECT_TRUE(Sounds().empty()) << "still coming";
    // One step takes the bullet from z = -100 to z = 10, past the closest point. The crack must
    // sound at z = 0 and not where the bullet is now.
    Place(*bullet, Vector3(c.beside, 0, 10), Vector3(0, 0, 900));
    bullets_.Simulate();
    // A second step with the bullet unmoved shows that it was dropped after its crack.
    bullets_.Simulate();
    const std::vector<Heard> heard = Sounds();
    ASSERT_EQ(heard.size(), 1u) << c.beside;
    EXPECT_EQ(heard[0].name, c.sound) << c.beside;
    EXPECT_NEAR(heard[0].position.x, c.beside, 1e-3f);
    EXPECT_NEAR(heard[0].position.z, 0.0f, 1e-3f);
    EXPECT_EQ(bullets_.SupersonicCount(), 0);
  }
}

TEST_F(BulletSoundsTest, ASupersonicBulletStoppingShortCracksWhereItStoppedTheQuieterTheNearer) {
  const Ref<Entity> bullet = Bullet(Vector3(0, 0, -100), Vector3(0, 0, 900));
  bullets_.Add(*bullet);
  Place(*bullet, Vector3(0, 0, -10), Vector3(0, 0, 0));
  bullets_.Simulate();
  const std::vector<Heard> heard = Sounds();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].name, "crack_near.wss");
  EXPECT_NEAR(heard[0].position.z, -10.0f, 1e-3f);
  // With the bullet 10 metres away this is (9.9 * 0.030395137 + 1) * 0.5, about 0.650. At 0.1
  // metres the same formula gives 0.5, so a nearer stop is quieter.
  EXPECT_NEAR(heard[0].volume, ((10.0f - 0.1f) * 0.030395137f + 1.0f) * 0.5f, 1e-4f);
}

// 400 counts as supersonic and 300 does not, so both bullets change state in the same step. The
// one passing at 2 metres moves to the subsonic list without a crack, and the one passing at 8
// metres leaves both lists.
TEST_F(BulletSoundsTest,
       ABulletSlowingBelowTheSpeedOfSoundFliesByOnlyWhenItsLinePassesWithinFiveMetres) {
  const Ref<Entity> near = Bullet(Vector3(2, 0, -100), Vector3(0, 0, 400));
  const Ref<Entity> far = Bullet(Vector3(8, 0, -100), Vector3(0, 0, 400));
  bullets_.Add(*near);
  bullets_.Add(*far);
  ASSERT_EQ(bullets_.SupersonicCount(), 2);
  Place(*near, Vector3(2, 0, -50), Vector3(0, 0, 300));
  Place(*far, Vector3(8, 0, -50), Vector3(0, 0, 300));
  bullets_.Simulate();
  EXPECT_EQ(bullets_.SupersonicCount(), 0);
  EXPECT_EQ(bullets_.SubsonicCount(), 1) << "the far one is forgotten";
  EXPECT_TRUE(Sounds().empty());
  Place(*near, Vector3(2, 0, 10), Vector3(0, 0, 300));
  bullets_.Simulate();
  const std::vector<Heard> heard = Sounds();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].name, "fly.wss");
  EXPECT_NEAR(heard[0].position.x, 2.0f, 1e-3f) << "at the closest point stored";
  EXPECT_NEAR(heard[0].position.z, 0.0f, 1e-3f);
}

// Both lines pass 1 metre from the listener, so both bullets are tracked; what differs is the
// distance at which they stop. The first stops at sqrt(1 + 36), about 6.1 metres, and the second
// at sqrt(1 + 9), about 3.2, so just the second is heard. Both leave the list either way.
TEST_F(BulletSoundsTest,
       ASubsonicBulletStoppingOutsideFiveMetresIsSilentAndInsideFliesByWhereItStopped) {
  const Ref<Entity> outside = Bullet(Vector3(1, 0, -100), Vector3(0, 0, 300));
  const Ref<Entity> inside = Bullet(Vector3(-1, 0, -100), Vector3(0, 0, 300));
  bullets_.Add(*outside);
  bullets_.Add(*inside);
  ASSERT_EQ(bullets_.SubsonicCount(), 2);
  Place(*outside, Vector3(1, 0, -6), Vector3(0, 0, 0));
  Place(*inside, Vector3(-1, 0, -3), Vector3(0, 0, 0));
  bullets_.Simulate();
  const std::vector<Heard> heard = Sounds();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NEAR(heard[0].position.x, -1.0f, 1e-3f);
  EXPECT_NEAR(heard[0].position.z, -3.0f, 1e-3f);
  EXPECT_EQ(bullets_.SubsonicCount(), 0);
}

TEST_F(BulletSoundsTest, AGoneBulletIsDroppedAndClearForgetsEveryOne) {
  Ref<Entity> gone = Bullet(Vector3(0, 0, -100), Vector3(0, 0, 900));
  const Ref<Entity> kept = Bullet(Vector3(1, 0, -100), Vector3(0, 0, 300));
  bullets_.Add(*gone);
  bullets_.Add(*kept);
  // Lets go of the test's reference. The manager must not keep a bullet alive itself, so the next
  // step finds it gone and drops it without a sound.
  gone = nullptr;
  bullets_.Simulate();
  EXPECT_EQ(bullets_.SupersonicCount(), 0);
  EXPECT_EQ(bullets_.SubsonicCount(), 1);
  EXPECT_TRUE(Sounds().empty());
  bullets_.Clear();
  EXPECT_EQ(bullets_.SubsonicCount(), 0);
}

}  // namespace
