// What a shot damages on its way: a bullet deals its path's hits only on
// faces of the core black texture and flies on through them; a shell deals
// them on everything up to its nearest hit. The objects here are real
// models that take the hits through their own damage.

#include "game/weapons/shot_path_damage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_file.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/shot_shell.h"
#include "objects/object_network.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/game/weapons/shot_scene.h"
#include "tests/objects/object_fixtures.h"

namespace {

using shot_scene::kLandHeight;
using shot_scene::kSceneZ;

// Without air friction a round launched at 800 keeps its forward speed, which makes the reach of
// one simulation step easy to work out.
constexpr const char* kPathAmmo = R"(
  class PathBullet : Default { simulation = "shotBullet"; caliber = 1; typicalSpeed = 800; hit = 10;
    airFriction = 0; timeToLive = 6; };
  class PathShell : Default { simulation = "shotShell"; caliber = 1; hit = 10; airFriction = 0; };
)";
// Written without an extension and with capitals, while the face texture is named core\black.paa;
// the two must still match.
constexpr const char* kCoreData = "class CfgCoreData { textureBlack = \"Core\\Black\"; };\n";

// A face texture of a name, stopping whatever meets it.
class FaceTexture final : public Texture {
 public:
  explicit FaceTexture(const char* name) : Texture(RString(name)) {}
  const SurfaceInfo* Surface() const override { return &surface_; }

 private:
  SurfaceInfo surface_;
};

// A one-metre box model standing across the x axis at its x, met through
// its face of the texture by a segment crossing it from lower x.
class BoxWall final : public ObjectPlain {
 public:
  BoxWall(LODShape* model, float x, const Texture* face)
      : ObjectPlain(model, {}), x_(x), face_(face) {
    SetKind(ObjectKind::Vehicle);
    Matrix4 placed;
    placed.SetIdentity();
    placed.SetTranslation(Vector3(x, kLandHeight, kSceneZ));
    SetTransform(placed);
    ObjectFlagsRef() &= static_cast<uint8_t>(~Object::kRefreshesGridCell);
  }
  // Treats the wall as an endless plane at x_: height, z and the radius argument play no part, so
  // tests need to care only about x.
  void IntersectLine(const ObjectVisualState&, CollisionBuffer& result, const Vector3& start,
                     const Vector3& end, float, IntersectionLevel, uint32_t,
                     IntersectionCallback*) const override {
    // Half-open on purpose: a segment ending exactly on the wall meets it and one starting there
    // does not, so consecutive steps cannot hit it twice. It also guarantees end.x > start.x,
    // which keeps the division below from dividing by zero.
    if (!(start.x < x_ && end.x >= x_)) return;
    // Fraction of the segment at which the wall is met. For a segment from x = 100 to 116, a wall
    // at 105 gives 5 / 16 = 0.3125 and one at 110 gives 0.625.
    const float t = (x_ - start.x) / (end.x - start.x);
    const Vector3 along = end - start;
    CollisionResult& record = result.Append();
    // The method is const but the record holds a mutable object, since the hit goes on to damage
    // it.
    record.object = const_cast<BoxWall*>(this);
    record.surface = face_;
    record.position = start + along * t;
    record.exit = record.position + along.Normalized() * 0.2f;
    record.normal = Vector3(-1.0f, 0.0f, 0.0f);
    record.entry = t;
    record.component = 0;
    record.entered = true;
    record.cut = true;
  }
  float CollisionRadius(const ObjectVisualState&) const override { return 400.0f; }

 private:
  float x_;
  const Texture* face_;
};

class ServingNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

class ShotPathDamageTest : public shot_scene::ShotSceneTest {
 protected:
  ShotPathDamageTest() : model_(objects_test::BuildModel(objects_test::Named("test\\wall.p3d"))) {
    UseConfig(shot_scene::ShotAmmoConfig(kPathAmmo));
    entities_test::ParseConfig(GlobalConfig(), kCoreData);
    InstallObjectNetwork(&network_);
    previousSink_ = InstallShotPathHitSink(&sink_);
  }
  // Hooks are withdrawn while sink_ and network_ still exist, and walls leave the landscape while
  // walls_ still holds them. The global config is shared by the whole process, so it is emptied to
  // keep the core data out of other tests.
  ~ShotPathDamageTest() override {
    InstallShotPathHitSink(previousSink_);
    InstallObjectNetwork(nullptr);
    for (const Ref<BoxWall>& wall : walls_) landscape_->RemoveObject(*wall);
    GlobalConfig().Clear();
  }

  // The wall keeps a bare pointer to its face, so the texture must outlive it; black_ and plain_
  // are declared before walls_ and are therefore destroyed later. The order of calls matters when
  // two walls share an x, because the first one added is expected to be the nearest hit.
  BoxWall& Wall(float x, const Texture& face) {
    Ref<BoxWall> wall(new BoxWall(model_.Get(), x, &face));
    landscape_->AddObject(*wall, nullptr, nullptr, false);
    walls_.push_back(wall);
    return *wall;
  }
  template <class ShotClass>
  Ref<ShotClass> Fire(const char* ammo, float x) {
    Ref<ShotClass> shot(new ShotClass(nullptr, *Ammo(ammo), true));
    Launch(*shot, Vector3(x, kLandHeight + 1.0f, kSceneZ), Vector3(800.0f, 0.0f, 0.0f));
    // A single step of 0.02 s at 800 covers 16 metres, so a shot from x = 100 can reach 116 and
    // both wall positions, 105 and 110, lie within it.
    shot->Simulate(0.02f, 0);
    return shot;
  }
  // The object the shot's impact went to (the scene forwards impacts).
  const Object* ImpactObject() const {
    // Null unless exactly one impact was recorded, so a shot that strikes twice fails the tests as
    // surely as one that never strikes.
    return explosions_.damage.size() == 1 ? explosions_.damage[0].directHit : nullptr;
  }

  FaceTexture black_{"core\\black.paa"};
  FaceTexture plain_{"walls\\brick.paa"};

 private:
  Ref<LODShape> model_;
  ServingNetwork network_;
  ObjectShotPathDamage sink_;
  ShotPathHitSink* previousSink_ = nullptr;
  std::vector<Ref<BoxWall>> walls_;
};

TEST_F(ShotPathDamageTest, TheCoreBlackTextureIsTheOneTheCoreDataNames) {
  EXPECT_TRUE(IsCoreBlackTexture(&black_)) << "the name as the bank keeps it, with its extension";
  EXPECT_FALSE(IsCoreBlackTexture(&plain_));
  EXPECT_FALSE(IsCoreBlackTexture(nullptr));
  // Emptied only after the checks above, which need the core data the fixture loaded.
  GlobalConfig().Clear();
  EXPECT_FALSE(IsCoreBlackTexture(&black_)) << "without core data no face is the black one";
}

TEST_F(ShotPathDamageTest, ABulletDamagesABlackFaceOnItsPathAndHitsWhatLiesBehind) {
  BoxWall& veil = Wall(105.0f, black_);
  BoxWall& behind = Wall(110.0f, plain_);
  const Ref<ShotBullet> bullet = Fire<ShotBullet>("PathBullet", 100.0f);
  EXPECT_GT(veil.GetDamage(), 0.0f) << "the path's hit";
  // The scene records impacts in explosions_ without applying them to the wall, so damage seen on
  // a wall comes from the path alone.
  EXPECT_EQ(behind.GetDamage(), 0.0f) << "an ordinary face takes only the impact";
  EXPECT_EQ(ImpactObject(), &behind);
  // A free flight would have ended near 116; stopping between the walls shows that the bullet
  // passed the black face and was held by the second.
  EXPECT_LT(bullet->CurrentState().Position().x, 110.0f);
  EXPECT_GT(bullet->CurrentState().Position().x, 105.0f);
}

TEST_F(ShotPathDamageTest, ABulletCrossingAnOrdinaryFaceDamagesOnlyThroughItsImpact) {
  BoxWall& wall = Wall(105.0f, plain_);
  // Black and within the step's 16 metres, so it would take damage if the bullet flew on; its zero
  // comes from the stop at 105, not from lack of reach.
  BoxWall& beyond = Wall(110.0f, black_);
  Fire<ShotBullet>("PathBullet", 100.0f);
  EXPECT_EQ(wall.GetDamage(), 0.0f);
  EXPECT_EQ(beyond.GetDamage(), 0.0f) << "beyond the nearest hit nothing is dealt";
  EXPECT_EQ(ImpactObject(), &wall);
}

TEST_F(ShotPathDamageTest, AShellDamagesEveryObjectUpToItsNearestHitAlsoAtTheSameDistance) {
  BoxWall& first = Wall(105.0f, plain_);
  // Same x as the first wall, hence exactly the same entry fraction. A comparison that dropped
  // equal distances would leave this one undamaged.
  BoxWall& beside = Wall(105.0f, plain_);
  BoxWall& beyond = Wall(110.0f, plain_);
  Fire<ShotShell>("PathShell", 100.0f);
  EXPECT_GT(first.GetDamage(), 0.0f);
  EXPECT_FLOAT_EQ(beside.GetDamage(), first.GetDamage())
      << "the same distance is not beyond the nearest hit";
  EXPECT_EQ(beyond.GetDamage(), 0.0f);
  EXPECT_EQ(ImpactObject(), &first) << "the first of the two in result order is the nearest";
}

}  // namespace
