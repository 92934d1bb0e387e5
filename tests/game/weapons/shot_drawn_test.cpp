// Which shots a renderer draws for its camera: one with a model within
// 400 m/s of the camera's speed; a shell not while its initial delay runs,
// a bullet also while its tracer shows, a missile always, and a flare not
// while its light burns.

#include <gtest/gtest.h>

#include <string>

#include "core/strings/interned_string.h"
#include "game/weapons/missile.h"
#include "game/weapons/shot_flare.h"
#include "game/weapons/shot_shell.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "tests/game/weapons/shot_scene.h"
#include "tools/model_builder/model_builder.h"

namespace shot_drawn_test {
namespace {

// The classes differ by as little as possible, so a changed answer has one cause: DelayedShell
// adds just the delay and Tracer just the start time. Bare and DrawnRocket name no model, while
// DrawnFlare inherits the one of DrawnShell.
constexpr const char* kAmmo = R"(
  class DrawnShell : Default { simulation = "shotShell"; model = "shots\round.p3d"; caliber = 1; timeToLive = 20; };
  class DelayedShell : DrawnShell { initTime = 0.5; };
  class Bare : Default { simulation = "shotBullet"; caliber = 1; timeToLive = 20; };
  class Tracer : Bare { tracerStartTime = 0.1; };
  class DrawnRocket : Default { simulation = "shotMissile"; caliber = 1; timeToLive = 20; };
  class DrawnFlare : DrawnShell { simulation = "shotIlluminating"; airFriction = 0;
    class PointLight { color[] = {1, 1, 1, 1}; radius = 40; }; };
)";

class ShotDrawnTest : public shot_scene::ShotSceneTest {
 protected:
  // The model has to be in the shape bank under the name the configuration uses before a shell
  // asks for it, as it is built in memory. The single backslash in the raw string above and the
  // doubled one here spell the same path.
  ShotDrawnTest() {
    std::string error;
    model_ = model_builder::BuildModel(R"({"levels":[{"resolution":1,"boxes":[{"min":[-0.05,-0.05,-0.2],
                                          "max":[0.05,0.05,0.2]}]}]})",
                                       "shots\\round.p3d", error);
    EXPECT_TRUE(model_) << error;
    if (model_) {
      model_->bankName = InternedString("shots\\round.p3d");
      model_->bankFlags = 2;
      GShapeBank().Names().Add(model_.Get());
    }
    UseConfig(shot_scene::ShotAmmoConfig(kAmmo));
  }
  // The bank forgets the model before it goes.
  ~ShotDrawnTest() override { GShapeBank().ClearCaches(); }
  const AmmoType& Type(const char* name) {
    const AmmoType* const ammo = Ammo(name);
    EXPECT_NE(ammo, nullptr) << name;
    return *ammo;
  }
  template <class ShotClass>
  Ref<ShotClass> Flying(Ref<ShotClass> shot, float speed) {
    Launch(*shot, Vector3(50.0f, 500.0f, shot_scene::kSceneZ), Vector3(0.0f, speed, 0.0f));
    return shot;
  }
  Ref<LODShape> model_;
};

TEST_F(ShotDrawnTest, AShotWithAModelIsDrawnWithin400MetresASecondOfTheCamerasSpeed) {
  const Ref<ShotShell> shell = Flying(Ref<ShotShell>(new ShotShell(nullptr, Type("DrawnShell"), true)), 500.0f);
  ASSERT_TRUE(shell->HasShape());
  struct Case {
    const char* name;
    Vector3 cameraSpeed;
    bool drawn;
  };
  // The shell climbs at 500 m/s and the size of the velocity difference decides: 500 - 100 = 400
  // is still drawn, so the limit itself is included, while 901 - 500 = 401 is not. Being faster or
  // slower than the shot makes no difference.
  const Case cases[] = {
      {"a still camera, 500 m/s slower", Vector3(), false},
      {"a camera 400 m/s slower", Vector3(0.0f, 100.0f, 0.0f), true},
      {"a camera flying beside it", Vector3(0.0f, 500.0f, 0.0f), true},
      {"a camera 401 m/s faster", Vector3(0.0f, 901.0f, 0.0f), false},
  };
  for (const Case& c : cases) EXPECT_EQ(shell->IsDrawn(c.cameraSpeed), c.drawn) << c.name;

  // Not while its initial delay runs.
  const Ref<ShotShell> delayed = Flying(Ref<ShotShell>(new ShotShell(nullptr, Type("DelayedShell"), true)), 50.0f);
  EXPECT_FALSE(delayed->IsDrawn(Vector3()));
  Fly(*delayed, 0.6f, 0.1f);
  EXPECT_TRUE(delayed->IsDrawn(Vector3()));
}

TEST_F(ShotDrawnTest, ABulletShowsItsTracerOnceItsStartHasRunOutAndAMissileAlwaysShows) {
  const Ref<ShotBullet> bare = Flying(Ref<ShotBullet>(new ShotBullet(nullptr, Type("Bare"), true)), 50.0f);
  const Ref<ShotBullet> tracer = Flying(Ref<ShotBullet>(new ShotBullet(nullptr, Type("Tracer"), true)), 50.0f);
  // Without a model the tracer alone can make these two visible. Both fly 0.2 s, beyond the 0.1 s
  // at which the second one's tracer starts.
  ASSERT_FALSE(bare->HasShape());
  EXPECT_FALSE(tracer->IsDrawn(Vector3())) << "its tracer has not started";
  Fly(*bare, 0.2f, 0.05f);
  Fly(*tracer, 0.2f, 0.05f);
  EXPECT_FALSE(bare->IsDrawn(Vector3())) << "no model and no tracer";
  EXPECT_TRUE(tracer->IsDrawn(Vector3())) << "its tracer shows, model or none";

  // 900 m/s against a still camera is far over the limit that hides a shell, and the round has no
  // model either; a missile passes both.
  const Ref<Missile> rocket = Flying(Ref<Missile>(new Missile(nullptr, Type("DrawnRocket"), nullptr)), 900.0f);
  EXPECT_TRUE(rocket->IsDrawn(Vector3()));
}

TEST_F(ShotDrawnTest, AFlareIsNotDrawnWhileItsLightBurns) {
  const Ref<Flare> flare = Flying(Ref<Flare>(new Flare(nullptr, Type("DrawnFlare"), true)), 60.0f);
  EXPECT_TRUE(flare->IsDrawn(Vector3()));
  // 2.1 s is just past the moment the light is lit. Checking the light first ties the false answer
  // to the burning, as the same flare was drawn before.
  Fly(*flare, 2.1f, 0.1f);
  ASSERT_NE(flare->Light(), nullptr);
  EXPECT_FALSE(flare->IsDrawn(Vector3()));
}

}  // namespace
}  // namespace shot_drawn_test
