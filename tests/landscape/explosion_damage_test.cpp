/*
 * Sets off explosions among box objects in an otherwise empty landscape and checks who is damaged,
 * pushed, blinded or marked, and by how much. The fixture installs a recording explosion world and
 * a single ammunition type, so what the landscape sends to the world ends up in lists, while the
 * probe objects note the damage computed for and applied to them. Both installs are global and are
 * undone in TearDown, after the objects have left the landscape. Later tests swap in a world that
 * makes items and decals, and feed explosions in as network messages to check validation and
 * routing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/param_entry.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/entity_type_classes.h"
#include "landscape/environment.h"
#include "landscape/explosion_messages.h"
#include "landscape/explosion_pieces.h"
#include "network/formats/network_message.h"
#include "landscape/explosion_world.h"
#include "landscape/hit_info.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "models/lod_shape.h"
#include "objects/object_damage.h"
#include "objects/object_variants.h"
#include "tests/landscape/landscape_fixture.h"
#include "tools/model_builder/model_builder.h"

namespace {

// The orientation stays the identity, so model axes match world axes and the distances in the
// tests can be added up directly.
Matrix4 BlastAt(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

// A box of 2 m a side standing on its base, in the geometry and fire
// geometry, of 100 kg.
Ref<LODShape> BlastBox(const char* name, float halfWidth = 1.0f) {
  // Only the x extent varies: 0.25 gives a wall half a metre thick and still 2 m deep along z. The
  // minus sign is part of the text below, so the half width must be positive.
  const std::string w = std::to_string(halfWidth);
  std::string levels;
  // Both levels get the same box and mass, so the shape that stops the blast and the one that
  // carries the mass agree.
  for (const char* level : {"geometry", "firegeometry"}) {
    if (!levels.empty()) levels += ", ";
    levels += std::string(R"({"resolution": ")") + level + R"(", "boxes": [{"min": [-)" + w + R"(, 0, -1], "max": [)" +
              w + R"(, 2, 1], "selection": "component01"}], "mass": 100})";
  }
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(R"({"levels": [)" + levels + "]}", name, error);
  EXPECT_TRUE(model) << error;
  return model;
}

// One request to compute damage. The tests expect a negative range for a direct hit and a positive
// one for the blast around it.
struct DamageCall {
  float damage;
  float range;
};

// Records the damage it is asked to compute and apply.
template <class Base>
class DamageProbe : public Base {
 public:
  using Base::Base;
  // Adds the damage to the result as well as recording it, so that the value applied later is the
  // sum of what was computed for the object, for example 60 direct and 40 indirect give 100 before
  // armour.
  void DoDamage(DoDamageResult& result, const Vector3&, float damage, float range, ObjectType*, bool) override {
    computed.push_back({damage, range});
    result.damage += damage;
  }
  // Nothing is refused here, so an empty list in a test means that the explosion itself left the
  // object out.
  bool CanBeDamaged(const DoDamageResult&, Object*, ObjectType*) const override { return true; }
  void ApplyDamageResult(const DoDamageResult& result, Object*, ObjectType*, const HitContext&) override {
    // Records without calling the base, so an object keeps its state and can be hit again in the
    // same test.
    applied.push_back(result.damage);
  }
  std::vector<DamageCall> computed;
  std::vector<float> applied;
};

// A plain static object, neither pushed nor crewed. Its density can be set after construction,
// which turns it into an obstacle for the blast.
class BlastObject final : public DamageProbe<PlainStaticObject> {
 public:
  BlastObject(LODShape* shape, const Vector3& position) : DamageProbe(shape, {}) { this->SetTransform(BlastAt(position)); }
  float FireDensity() const override { return fireDensity; }
  float fireDensity = 0.0f;
};

// An entity of the vehicle kind that does not answer as a transport, so it can be damaged, pushed
// and blinded but throws no armour pieces.
class BlastEntity final : public DamageProbe<EntityAI> {
 public:
  BlastEntity(LODShape* shape, EntityAIType* type, const Vector3& position) : DamageProbe(shape, type, {}) {
    SetKind(ObjectKind::Vehicle);
    SetTransform(BlastAt(position));
  }
};

// An entity that answers as a crewed vehicle does.
class BlastVehicle final : public DamageProbe<EntityAI> {
 public:
  BlastVehicle(LODShape* shape, EntityAIType* type, const Vector3& position) : DamageProbe(shape, type, {}) {
    SetKind(ObjectKind::Vehicle);
    SetTransform(BlastAt(position));
  }
  // Adds the transport answer and leaves other questions to the base. This is the one difference
  // from BlastEntity that decides about armour pieces.
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Transport || EntityAI::IsKindOf(kind);
  }
};

class RecordingPieces final : public ExplosionPieces {
 public:
  struct Piece {
    int32_t kind;
    Matrix4 transform;
    Vector3 speed;
  };
  // The transform and speed are copied, so they can be checked after the explosion has finished.
  void Throw(int32_t kind, const Matrix4& transform, const Vector3& speed) override {
    thrown.push_back({kind, transform, speed});
  }
  std::vector<Piece> thrown;
};

// Stands in for the game around the landscape. Its answers are plain fields that a test sets
// before the explosion, and the calls it receives are kept in lists or counted. It changes no
// object, so an impulse recorded here does not alter the entity's speed.
class RecordingExplosions final : public ExplosionWorld {
 public:
  bool IsAuthoritative() const override { return authoritative; }
  void ForwardExplosionDamage(const ExplosionDamageRequest& request) override { forwarded.push_back(request); }
  bool IsPlaying() const override { return true; }
  void SendExplosionEffects(Object*, Object*, const HitInfo&, int32_t, float, float) override { ++effectMessages; }
  void AddImpulse(Object& entity, const Vector3& impulse, const Vector3&) override {
    impulses.push_back({&entity, impulse});
  }
  void Blind(Object& entity, float visibility, const HitInfo&, const Vector3&) override {
    blinded.push_back({&entity, visibility});
  }
  void CreateExplosion(const std::string& effects, Object*, float intensity, const Vector3&) override {
    explosions.push_back({effects, intensity});
  }
  void CreateCrater(const CraterRecord& crater) override { craters.push_back(crater); }
  void AddImpact(const Vector3&, const ObjectType*) override { ++impacts; }
  bool HasHitPartHandler(const Object&) const override { return hitPartHandler; }
  // Component 0 gives 10, component 1 gives 20 and component 2 gives 30, so a value tells which
  // component it came from. The silent component has no hit point at all.
  std::optional<ComponentHitPoint> HitPointOfComponent(const Object&, int32_t component) const override {
    if (component == silentComponent) return std::nullopt;
    return ComponentHitPoint{10.0f * static_cast<float>(component + 1), nullptr};
  }
  void RaiseHitPart(Object& entity, const std::vector<HitPartInfo>& hits) override {
    hitParts.push_back({&entity, hits});
  }

  bool authoritative = true;
  std::vector<ExplosionDamageRequest> forwarded;
  int effectMessages = 0;
  std::vector<std::pair<Object*, Vector3>> impulses;
  std::vector<std::pair<Object*, float>> blinded;
  std::vector<std::pair<std::string, float>> explosions;
  std::vector<CraterRecord> craters;
  int impacts = 0;
  bool hitPartHandler = false;
  // No component has the index -1, so by default none is silent.
  int32_t silentComponent = -1;
  std::vector<std::pair<Object*, std::vector<HitPartInfo>>> hitParts;
};

// Knows exactly one ammunition. Values are found by the address of the type and the type by its
// class name, which is the way a received message gets its ammunition.
class OneAmmo final : public AmmoValuesSource {
 public:
  const AmmoValues* Find(const ObjectType& ammo) const override { return &ammo == type ? &values : nullptr; }
  Ref<ObjectType> FindType(const char* name) const override {
    // The type is held as a pointer to const, but a Ref needs a mutable object to count
    // references, hence the cast.
    return values.className == name ? Ref<ObjectType>(const_cast<ObjectType*>(type)) : nullptr;
  }
  // A plain pointer that does not keep the type alive; the fixture's ammoType_ does.
  const ObjectType* type = nullptr;
  AmmoValues values;
};

// Holds everything an explosion touches. Objects must be added through File, which also lists them
// for removal in TearDown.
class ExplosionDamageTest : public vorn::test::LandscapeFixture {
 protected:
  static constexpr float kGround = -10.0f;
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    // The map is 32 x 50 = 1600 m a side, so blasts around (400, 400) stay far from the edge
    // effects tested separately.
    ASSERT_TRUE(landscape_->SetDimensions(32, 32, 32, 32, 50.0f));
    // The ground well below the blasts, so that only objects stand between.
    for (int z = 0; z < 32; ++z) {
      for (int x = 0; x < 32; ++x) landscape_->GetScenery().SetHeight(x, z, kGround);
    }
    // and the sea lower still.
    landscape_->_seaLevelBase = landscape_->_seaLevel = -100.0f;
    // A fixed seed makes the random parts of an explosion the same in each run.
    landscape_->HitRandom().SetSeed(12345);
    previousWorld_ = InstallExplosionWorld(&world_);
    ammoType_ = Ref<EntityAIType>(new EntityAIType(ParamEntryPtr()));
    // The source compares types by address, so the shell's cartridge must carry this same object.
    ammo_.type = ammoType_.Get();
    ammo_.values.className = "TestShell";
    ammo_.values.hit = 100.0f;
    // The indirect part is taken off the direct hit, so a direct target gets 100 - 40 = 60 first
    // and then up to 40 from the blast. With a range of 5 m the blast reaches 4 x 5 = 20 m.
    ammo_.values.indirectHit = 40.0f;
    ammo_.values.indirectHitRange = 5.0f;
    ammo_.values.explosive = 1.0f;
    previousAmmo_ = InstallAmmoValues(&ammo_);
    box_ = BlastBox("blast_box");
    wall_ = BlastBox("blast_wall", 0.25f);
    entityType_ = Ref<EntityAIType>(new EntityAIType(ParamEntryPtr()));
  }
  void TearDown() override {
    // The objects leave the landscape while it still exists, and the recorders are uninstalled
    // before the fixture that owns them is destroyed.
    for (const Ref<Object>& object : held_) landscape_->RemoveObject(*object);
    held_.clear();
    InstallAmmoValues(previousAmmo_);
    InstallExplosionWorld(previousWorld_);
    LandscapeFixture::TearDown();
  }
  template <class T>
  Ref<T> File(T* object) {
    // The reference is taken before the object is handed to the landscape, so it is owned from the
    // start. The second reference in held_ lets TearDown find it after the test's own has gone.
    Ref<T> held(object);
    landscape_->AddObject(*held, nullptr, nullptr, false);
    held_.push_back(Ref<Object>(held.Get()));
    return held;
  }
  Ref<BlastObject> Thing(const Vector3& at) { return File(new BlastObject(box_.Get(), at)); }
  Ref<BlastEntity> Person(const Vector3& at) { return File(new BlastEntity(box_.Get(), entityType_.Get(), at)); }
  HitInfo Shell(const Vector3& at) {
    // A full cartridge falling straight down at 100 m/s, with the surface normal pointing up.
    return HitInfo(Cartridge{1.0f, Ref<ObjectType>(ammoType_.Get())}, at, {0, 1, 0}, {0, -100, 0}, {});
  }
  void Explode(const HitInfo& hit, Object* direct = nullptr) {
    // The -1, 1.0 and 0.3 are the values that the message tests use for component index, energy
    // factor and explosion factor, so results of the two ways can be compared.
    landscape_->ExplosionDamage(nullptr, {}, direct, {}, hit, nullptr, -1, 1.0f, 0.3f, 0.0f);
  }
  // Reach is measured to an object's bounding sphere, not its centre, so distances near a limit
  // have to include this radius.
  float Radius() const { return box_->boundingSphere; }

  RecordingExplosions world_;
  ExplosionWorld* previousWorld_ = nullptr;
  OneAmmo ammo_;
  AmmoValuesSource* previousAmmo_ = nullptr;
  Ref<EntityAIType> ammoType_;
  Ref<EntityAIType> entityType_;
  Landscape* landscape_ = nullptr;
  Ref<LODShape> box_;
  Ref<LODShape> wall_;
  std::vector<Ref<Object>> held_;
};

TEST_F(ExplosionDamageTest, HitInfoTakesTheAmmunitionsDamageValues) {
  const HitInfo hit = Shell({1, 2, 3});
  EXPECT_EQ(hit.hit, 100.0f);
  EXPECT_EQ(hit.indirectHit, 40.0f);
  EXPECT_EQ(hit.indirectHitRange, 5.0f);
  EXPECT_EQ(hit.explosive, 1.0f);
  EXPECT_EQ(hit.value, 1.0f);
  // A cartridge without ammunition must give zeros rather than look up a null type.
  const HitInfo none(Cartridge{0.5f, nullptr}, {}, {}, {}, {});
  EXPECT_EQ(none.hit, 0.0f);
  EXPECT_EQ(none.indirectHitRange, 0.0f);
}

TEST_F(ExplosionDamageTest, NoIndirectHitOrRangeAndNoBlindingDealsDirectDamageOnly) {
  for (int variant = 0; variant < 2; ++variant) {
    // The first round has a range but no indirect hit, the second an indirect hit but no range.
    // Either zero must be enough to suppress the blast.
    ammo_.values.indirectHit = variant == 0 ? 0.0f : 40.0f;
    ammo_.values.indirectHitRange = variant == 0 ? 5.0f : 0.0f;
    const Ref<BlastObject> direct = Thing({400, 0, 400});
    const Ref<BlastObject> near = Thing({402, 0, 400});
    Explode(Shell({400, 0.5f, 400}), direct.Get());
    ASSERT_EQ(direct->computed.size(), 1u) << variant;
    EXPECT_LT(direct->computed[0].range, 0.0f);
    // The first round deals 100 - 0 = 100 and the second 100 - 40 = 60: the indirect part is taken
    // off the direct hit even when no blast follows.
    EXPECT_FLOAT_EQ(direct->computed[0].damage, (100.0f - ammo_.values.indirectHit) * direct->GetInvArmor());
    EXPECT_EQ(direct->applied.size(), 1u);
    EXPECT_TRUE(near->computed.empty()) << variant;
    for (Object* object : {static_cast<Object*>(direct.Get()), static_cast<Object*>(near.Get())}) {
      // The next round puts new objects in the same places, so the old ones have to leave the
      // landscape. The list is cleared too, or TearDown would remove them a second time.
      landscape_->RemoveObject(*object);
    }
    held_.clear();
  }
}

TEST_F(ExplosionDamageTest, DamageReachesFourRangesPlusTheRadiusAndBlindingTheLargerReach) {
  ammo_.values.blindingHitRange = 30.0f;
  const float r = Radius();
  // 4R = 20 m; the blinding reach is 30 m.
  const Ref<BlastEntity> inside = Person({400.0f + 19.0f + r, 0, 400});
  // The four entities lie in four directions from the blast, so none stands in the way of another.
  // This one is 1 m beyond the damage reach but well inside the blinding reach.
  const Ref<BlastEntity> outside = Person({400.0f, 0, 400.0f + 21.0f + r});
  const Ref<BlastEntity> blindOnly = Person({400.0f - 29.0f - r, 0, 400});
  const Ref<BlastEntity> beyond = Person({400.0f, 0, 400.0f - 31.0f - r});
  Explode(Shell({400, 0.5f, 400}));
  EXPECT_EQ(inside->computed.size(), 1u);
  EXPECT_GT(inside->computed[0].range, 0.0f);
  EXPECT_TRUE(outside->computed.empty());
  EXPECT_TRUE(blindOnly->computed.empty());
  std::map<Object*, int> blinded;
  // Counts instead of only marking, so that an entity blinded twice by one explosion would show up
  // as 2.
  for (const auto& [entity, visibility] : world_.blinded) ++blinded[entity];
  EXPECT_EQ(blinded[inside.Get()], 1);
  EXPECT_EQ(blinded[outside.Get()], 1);
  EXPECT_EQ(blinded[blindOnly.Get()], 1);
  EXPECT_EQ(blinded[beyond.Get()], 0);
}

TEST_F(ExplosionDamageTest, AFlashRoundWithoutIndirectDamageBlindsWithinItsRangeAndDamagesNobody) {
  ammo_.values.indirectHit = 0.0f;
  ammo_.values.blindingHitRange = 70.0f;
  const float r = Radius();
  const Ref<BlastEntity> near = Person({403, 0, 400});
  // Past four ranges and the grid's margin, but inside the blinding range.
  const Ref<BlastEntity> far = Person({400.0f + 68.0f + r, 0, 400});
  // One metre beyond the blinding range of 70 m, which shows that the wider search still ends
  // there.
  const Ref<BlastEntity> beyond = Person({400.0f - 71.0f - r, 0, 400});
  Explode(Shell({400, 0.5f, 400}));
  std::map<Object*, int> blinded;
  for (const auto& [entity, visibility] : world_.blinded) ++blinded[entity];
  EXPECT_EQ(blinded[near.Get()], 1);
  EXPECT_EQ(blinded[far.Get()], 1);
  EXPECT_EQ(blinded[beyond.Get()], 0);
  for (const Ref<BlastEntity>& person : {near, far, beyond}) {
    // Damage must not even be computed, since with a zero indirect hit there is nothing to deal.
    EXPECT_TRUE(person->computed.empty());
    EXPECT_TRUE(person->applied.empty());
  }
}

TEST_F(ExplosionDamageTest, OnlyADamagedCrewedVehicleThrowsArmourPiecesOnceEachFromWhereItStands) {
  RecordingPieces pieces;
  ExplosionPieces* const previous = InstallExplosionPieces(&pieces);
  const float r = Radius();
  const Ref<BlastVehicle> near = File(new BlastVehicle(box_.Get(), entityType_.Get(), {406, 0, 400}));
  // The speed shows that a piece starts with the motion of its vehicle.
  near->SetSpeed(Vector3(1.0f, 0.0f, 2.0f));
  const Ref<BlastVehicle> hit = File(new BlastVehicle(box_.Get(), entityType_.Get(), {400, 0, 400}));
  const Ref<BlastVehicle> far = File(new BlastVehicle(box_.Get(), entityType_.Get(), {400, 0, 421.0f + r}));
  // This entity is damaged at the same distance as the near vehicle but is not a transport, so it
  // must not add a piece.
  const Ref<BlastEntity> person = Person({394, 0, 400});
  Explode(Shell({400, 0.5f, 400}), hit.Get());
  // The recorder is a local, so it is uninstalled before the first ASSERT can leave the test.
  InstallExplosionPieces(previous);
  ASSERT_FALSE(person->computed.empty());
  ASSERT_FALSE(hit->applied.empty());
  ASSERT_FALSE(near->applied.empty());
  EXPECT_TRUE(far->computed.empty());
  // The vehicle hit directly throws once although the blast reaches it too.
  ASSERT_EQ(pieces.thrown.size(), 2u);
  std::map<float, const RecordingPieces::Piece*> byX;
  // The pieces start exactly where the vehicles stand, so the x coordinate identifies the vehicle
  // and no order between the two is assumed.
  for (const RecordingPieces::Piece& piece : pieces.thrown) byX[piece.transform.position.x] = &piece;
  ASSERT_EQ(byX.count(400.0f), 1u);
  ASSERT_EQ(byX.count(406.0f), 1u);
  for (const auto& [x, piece] : byX) {
    SCOPED_TRACE(x);
    EXPECT_EQ(piece->kind, ExplosionPieces::kArmor);
    // Turned about the vertical only, unscaled.
    const Matrix3& turn = piece->transform.orientation;
    // An up vector along y and a level direction allow no tilt, whatever the turn about the
    // vertical; the unit length rules out scaling.
    EXPECT_NEAR(turn.Up().y, 1.0f, 1e-5f);
    EXPECT_NEAR(turn.Direction().y, 0.0f, 1e-5f);
    EXPECT_NEAR(turn.Direction().Size(), 1.0f, 1e-5f);
  }
  EXPECT_FLOAT_EQ(byX[406.0f]->speed.z, 2.0f);
  EXPECT_FLOAT_EQ(byX[400.0f]->speed.x, 0.0f);
}

TEST_F(ExplosionDamageTest, AWallLowersIndirectDamageByItsVisibilityButNotTheDirectHits) {
  ammo_.values.blindingHitRange = 1.0f;
  const Ref<BlastEntity> open = Person({400, 0, 410});
  const Ref<BlastEntity> behind = Person({410, 0, 400});
  // Stands halfway between the blast at x = 400 and the entity at x = 410. The other two lie in
  // different directions and have a free line to the blast.
  const Ref<BlastObject> wall = File(new BlastObject(wall_.Get(), {405, 0, 400}));
  wall->fireDensity = 2.0f;
  const Ref<BlastEntity> direct = Person({390, 0, 400});
  Explode(Shell({400, 0.5f, 400}), direct.Get());
  ASSERT_EQ(open->computed.size(), 1u);
  ASSERT_EQ(behind->computed.size(), 1u);
  // At 10 m with a free line the full 40 arrives, so within this distance the wall is the only
  // thing that lowers the damage.
  EXPECT_FLOAT_EQ(open->computed[0].damage, 40.0f * open->GetInvArmor());
  // Half a metre of wall at density 2: exp(-1) of the blast gets through.
  // (the line slants a little, so a little more than half a metre).
  EXPECT_NEAR(behind->computed[0].damage / behind->GetInvArmor(), 40.0f * std::exp(-1.0f), 0.1f);
  // The object hit directly sees all of it, and applies both lists once.
  ASSERT_EQ(direct->computed.size(), 2u);
  EXPECT_FLOAT_EQ(direct->computed[1].damage, 40.0f * direct->GetInvArmor());
  ASSERT_EQ(direct->applied.size(), 1u);
  EXPECT_FLOAT_EQ(direct->applied[0], (60.0f + 40.0f) * direct->GetInvArmor());
  for (const auto& [entity, visibility] : world_.blinded) {
    if (entity == direct.Get()) {
      EXPECT_EQ(visibility, 1.0f);
    }
  }
}

TEST_F(ExplosionDamageTest, APushNeverSendsAnEntityFasterThan15MetresASecondAway) {
  // Large enough that the push without a limit would far exceed 15 m/s, so the limit is what the
  // test sees.
  ammo_.values.indirectHit = 100000.0f;
  const Ref<BlastEntity> near = Person({402, 0, 400});
  const Vector3 blast(400, 0.5f, 400);
  // The limit holds along the line from the blast to the centre of mass, not along x, because the
  // two differ in height.
  const Vector3 away = (near->GetCenterOfMass(near->GetVisualState()) - blast).Normalized();
  // The speed away from the blast the impulse leaves the entity with.
  const auto speedAway = [&] {
    // The recorder does not apply impulses, so the resulting speed is worked out here: the present
    // speed plus impulse times inverse mass, projected on the line away from the blast.
    return (near->ScriptGetSpeed() + world_.impulses.back().second * near->GetInvMass()).Dot(away);
  };
  Explode(Shell(blast));
  ASSERT_FALSE(world_.impulses.empty());
  EXPECT_NEAR(speedAway(), 15.0f, 1e-2f);
  EXPECT_GT(world_.impulses.back().second.x, 0.0f);
  // Already moving away at 10 m/s: no faster than 15 either.
  world_.impulses.clear();
  // Of the 15 m/s, nearly 10 are already there, so the push may add only the remainder.
  near->SetSpeed({10.0f, 0.0f, 0.0f});
  Explode(Shell(blast));
  ASSERT_FALSE(world_.impulses.empty());
  EXPECT_NEAR(speedAway(), 15.0f, 1e-2f);
  // Faster than that already: no push at all.
  world_.impulses.clear();
  near->SetSpeed({20.0f, 0.0f, 0.0f});
  Explode(Shell(blast));
  ASSERT_FALSE(world_.impulses.empty());
  // The impulse is still reported, but with size zero: an entity that is already faster is neither
  // pushed nor slowed down.
  EXPECT_EQ(world_.impulses.back().second.Size(), 0.0f);
}

TEST_F(ExplosionDamageTest, NoCraterAboveTwiceTheRangeOrHalfAMetre) {
  struct Case {
    float range;
    float height;
    bool crater;
  };
  // With a range of 5 m the limit is 2 x 5 = 10 m, so 9.9 passes and 10.1 does not. With 0.1 m
  // twice the range is only 0.2, and the half metre applies instead: 0.45 passes and 0.55 does
  // not.
  const Case cases[] = {{5.0f, 9.9f, true}, {5.0f, 10.1f, false}, {0.1f, 0.45f, true}, {0.1f, 0.55f, false}};
  for (const Case& c : cases) {
    ammo_.values.indirectHitRange = c.range;
    world_.craters.clear();
    landscape_->CreateHitEffects(nullptr, nullptr, Shell({400, kGround + c.height, 400}), -1, 1.0f, 0.3f);
    EXPECT_EQ(!world_.craters.empty(), c.crater) << c.range << " at " << c.height;
    if (!world_.craters.empty()) {
      EXPECT_EQ(world_.craters[0].type, "#crater");
      EXPECT_EQ(world_.craters[0].effects, "ImpactEffectsBig");
      // The crater is placed on the ground below the burst, not at the height of the burst.
      EXPECT_EQ(world_.craters[0].position.y, kGround);
    }
  }
  // The explosion itself: the ammunition's effects at 100 x 0.01 x 0.3.
  ammo_.values.explosionEffects = "ShellExplosion";
  world_.explosions.clear();
  landscape_->CreateHitEffects(nullptr, nullptr, Shell({400, kGround + 1, 400}), -1, 1.0f, 0.3f);
  ASSERT_EQ(world_.explosions.size(), 1u);
  EXPECT_EQ(world_.explosions[0].first, "ShellExplosion");
  EXPECT_FLOAT_EQ(world_.explosions[0].second, 0.3f);
  // An impact is reported for each call, with or without a crater: four cases and the last
  // explosion make five.
  EXPECT_EQ(world_.impacts, static_cast<int>(std::size(cases)) + 1);
}

TEST_F(ExplosionDamageTest, AProcessThatIsNotTheServerForwardsTheRequestAndAppliesNothing) {
  // Without authority the explosion must end in one forwarded request; applying it here as well
  // would deal the damage twice once the server acts on it.
  world_.authoritative = false;
  const Ref<BlastObject> direct = Thing({400, 0, 400});
  const Ref<BlastObject> near = Thing({402, 0, 400});
  Explode(Shell({400, 0.5f, 400}), direct.Get());
  ASSERT_EQ(world_.forwarded.size(), 1u);
  EXPECT_EQ(world_.forwarded[0].directHit, direct.Get());
  // The request carries the damage values already filled in from the ammunition, not just its
  // name.
  EXPECT_EQ(world_.forwarded[0].hit.indirectHit, 40.0f);
  EXPECT_TRUE(direct->computed.empty());
  EXPECT_TRUE(near->computed.empty());
  EXPECT_TRUE(world_.craters.empty());
  EXPECT_EQ(world_.impacts, 0);
  // Effects are withheld together with the damage: no crater, no impact and no effect message.
  EXPECT_EQ(world_.effectMessages, 0);
}

// Three boxes side by side along x in the fire geometry, one component
// each.
Ref<LODShape> ThreePartModel() {
  std::string boxes;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) boxes += ", ";
    // The boxes span -1.5 to -0.5, -0.5 to 0.5 and 0.5 to 1.5 m, and the selections count from 1,
    // so component index 0 is component01.
    boxes += R"({"min": [)" + std::to_string(i - 1.5f) + R"(, 0, -0.5], "max": [)" + std::to_string(i - 0.5f) +
             R"(, 1, 0.5], "selection": "component0)" + std::to_string(i + 1) + R"("})";
  }
  std::string levels;
  for (const char* level : {"geometry", "firegeometry"}) {
    if (!levels.empty()) levels += ", ";
    levels += std::string(R"({"resolution": ")") + level + R"(", "boxes": [)" + boxes + R"(], "mass": 30})";
  }
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(R"({"levels": [)" + levels + "]}", "three_parts", error);
  EXPECT_TRUE(model) << error;
  return model;
}

TEST_F(ExplosionDamageTest, TheHitPartsOfOneQueryArriveTogetherInComponentOrder) {
  const Ref<LODShape> model = ThreePartModel();
  ASSERT_TRUE(model);
  const Ref<BlastEntity> crate = File(new BlastEntity(model.Get(), entityType_.Get(), {100, 0, 100}));
  world_.hitPartHandler = true;
  world_.silentComponent = 1;  // a component without a hit point tells nothing
  // The blast is level with the middle of the boxes and 2 m in front of their centres, so it faces
  // all three components in one query.
  Explode(Shell({100, 0.5f, 98}));
  ASSERT_EQ(world_.hitParts.size(), 1u) << "one raise per entity and query";
  EXPECT_EQ(world_.hitParts[0].first, crate.Get());
  const std::vector<HitPartInfo>& hits = world_.hitParts[0].second;
  ASSERT_EQ(hits.size(), 2u);
  // The middle component is the silent one, which leaves the outer two in ascending order. Their
  // centres are 1 m to either side of x = 100, and their values 10 and 30 come from component
  // indices 0 and 2.
  const char* const names[] = {"component01", "component03"};
  const float centresX[] = {99.0f, 101.0f};
  const float values[] = {10.0f, 30.0f};
  for (size_t i = 0; i < hits.size(); ++i) {
    ASSERT_EQ(hits[i].selections.Size(), 1);
    EXPECT_STREQ(hits[i].selections[0].CStr(), names[i]);
    EXPECT_NEAR(hits[i].position.x, centresX[i], 1e-4f) << "the component's centre in the world";
    EXPECT_NEAR(hits[i].direction.Size(), 1.0f, 1e-4f);
    EXPECT_EQ(hits[i].fallbackHitValue, values[i]);
    EXPECT_EQ(hits[i].ammo.Get(), ammoType_.Get());
    // The shell named no object as hit directly, so these parts belong to the blast.
    EXPECT_FALSE(hits[i].directHit);
  }

  world_.hitParts.clear();
  world_.hitPartHandler = false;
  Explode(Shell({100, 0.5f, 98}));
  EXPECT_TRUE(world_.hitParts.empty()) << "nothing is collected without a receiver";
}

TEST_F(ExplosionDamageTest, InterpolateGridValueBlendsTheForestFlagBetweenCellCentres) {
  // The flag is set in a single cell, whose centre is (3.5 x 50, 4.5 x 50) = (175, 225), so each
  // result is simply the weight of that cell.
  landscape_->GetScenery()._cellFlags.Set(3, 4, 0x08);
  struct Case {
    Vector3 at;
    float value;
  };
  // Halfway to the next centre along one axis the weight is 0.5, and along both 0.5 x 0.5 = 0.25.
  // The last two points, far outside and not a number, must give 0 without being turned into a
  // cell index.
  const Case cases[] = {{{175, 0, 225}, 1.0f},  {{200, 0, 225}, 0.5f},   {{225, 0, 225}, 0.0f},
                        {{175, 0, 250}, 0.5f},  {{200, 0, 250}, 0.25f},  {{-1e9f, 0, 225}, 0.0f},
                        {{std::nanf(""), 0, 225}, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(landscape_->InterpolateGridValue(c.at), c.value) << c.at.x << "," << c.at.z;
}

TEST_F(ExplosionDamageTest, OutsideTheMapThereIsNoForestButTheWaterGoesOn) {
  Scenery& scenery = landscape_->GetScenery();
  // The cell has forest, road, high water class 2 and low water class 1, so the sample outside
  // shows which of them continue beyond the edge.
  const uint16_t edge = cell_flags::kForest | cell_flags::kRoad | 0x2 | (0x1 << cell_flags::kWaterLowShift);
  scenery._cellFlags.Set(0, 4, edge);
  EXPECT_EQ(landscape_->GetCellFlagsSample(0, 4), edge);
  EXPECT_EQ(landscape_->GetCellFlagsSample(-1, 4), 0x2 | (0x1 << cell_flags::kWaterLowShift));
  // The distance from the map makes no difference: a cell seven columns out gives the same as the
  // first one.
  EXPECT_EQ(landscape_->GetCellFlagsSample(-7, 4), landscape_->GetCellFlagsSample(-1, 4));
  struct Case {
    Vector3 at;
    float value;
  };
  // The edge cell's centre is at 25 m; its outer half blends with the
  // forestless cell beyond.
  const Case cases[] = {{{25, 0, 225}, 1.0f}, {{0, 0, 225}, 0.5f}, {{-100, 0, 225}, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(landscape_->InterpolateGridValue(c.at), c.value) << c.at.x;
}

TEST_F(ExplosionDamageTest, AReceivedExplosionWithANumberThatIsNotFiniteIsDropped) {
  const Ref<BlastObject> direct = Thing({400, 0, 400});
  ExplosionDamageMessage body;
  body.directHit.Set(direct.Get());
  body.type = RString("TestShell");
  body.pos = Vector3(400, 0.5f, 400);
  body.energyFactor = 1.0f;
  body.explosionFactor = 0.3f;
  body.componentIndex = -1;
  const float bad = std::numeric_limits<float>::infinity();
  ExplosionDamageMessage broken;
  broken.directHit.Set(direct.Get());
  broken.type = body.type;
  broken.pos = Vector3(400, 0.5f, std::nanf(""));
  EXPECT_FALSE(ApplyExplosionDamage(*landscape_, broken));
  // The position is repaired before the factor is broken, and the factor before the speed, so each
  // refusal has a single bad number as its cause.
  broken.pos = body.pos;
  broken.energyFactor = bad;
  EXPECT_FALSE(ApplyExplosionDamage(*landscape_, broken));
  broken.energyFactor = 1.0f;
  broken.inSpeed = Vector3(0, bad, 0);
  EXPECT_FALSE(ApplyExplosionDamage(*landscape_, broken));
  // A refused message must leave no trace, so the checks have to come before any damage is dealt.
  EXPECT_TRUE(direct->computed.empty());
  EXPECT_TRUE(world_.craters.empty());
  // A sound one reaches the explosion with the ammunition its name gives.
  ASSERT_TRUE(ApplyExplosionDamage(*landscape_, body));
  ASSERT_FALSE(direct->computed.empty());
  // The first entry is the direct hit, 100 - 40 = 60, which shows that the name was resolved to
  // the ammunition with its values.
  EXPECT_FLOAT_EQ(direct->computed[0].damage, 60.0f * direct->GetInvArmor());

  ExplosionDamageEffectsMessage effects;
  effects.type = body.type;
  effects.pos = Vector3(400, kGround + 1, 400);
  effects.explosionFactor = 0.3f;
  effects.energyFactor = 1.0f;
  effects.componentIndex = -1;
  world_.craters.clear();
  // The effects message has its own check, here on the surface normal. The height of 1 m is well
  // within the crater limit, so only the normal can prevent the crater.
  effects.surfNormal = Vector3(bad, 0, 0);
  EXPECT_FALSE(ApplyExplosionDamageEffects(*landscape_, effects));
  EXPECT_TRUE(world_.craters.empty());
  effects.surfNormal = Vector3(0, 1, 0);
  EXPECT_TRUE(ApplyExplosionDamageEffects(*landscape_, effects));
  EXPECT_EQ(world_.craters.size(), 1u);
}

// The object a message names as hit counts only where the explosion lies
// on it: named from 200 m away it takes no direct damage, and nothing
// around it is touched either.
TEST_F(ExplosionDamageTest, AReceivedExplosionHitsANamedObjectOnlyWhereItLiesOnIt) {
  const Ref<BlastObject> named = Thing({400, 0, 400});
  ExplosionDamageMessage body;
  body.directHit.Set(named.Get());
  body.type = RString("TestShell");
  body.energyFactor = 1.0f;
  body.explosionFactor = 0.3f;
  body.componentIndex = -1;
  // At 200 m the object is far outside the 20 m reach of the blast, so any damage it took could
  // only come from being named.
  body.pos = Vector3(600, 0.5f, 400);
  // The message is still accepted: only the claim of a direct hit is dropped, while the explosion
  // goes off where it says.
  ASSERT_TRUE(ApplyExplosionDamage(*landscape_, body));
  EXPECT_TRUE(named->computed.empty()) << "named from 200 m away";
  // Now the point lies inside the box, which reaches from the ground plane of the model to 2 m,
  // and the direct hit counts.
  body.pos = Vector3(400, 0.5f, 400);
  ASSERT_TRUE(ApplyExplosionDamage(*landscape_, body));
  ASSERT_FALSE(named->computed.empty());
  EXPECT_FLOAT_EQ(named->computed[0].damage, 60.0f * named->GetInvArmor());
}

// Leaves its items and decals in lists.
class ItemMaker final : public ExplosionWorld {
 public:
  HitDecalItem NewVehicle(const std::string& className) override {
    asked.push_back(className);
    HitDecalItem made = next;
    // A plain object is made when next holds none, unless makes is off; then the answer has no
    // item, as for a class that cannot be created.
    if (made.item == nullptr && makes) made.item = Ref<Object>(new ObjectPlain(nullptr, {}));
    made.followsFlight = next.followsFlight;
    last = made.item;
    return made;
  }
  void SetQuantity(Object&, float quantity) override { quantities.push_back(quantity); }
  void AddCartridge(Object&, const Cartridge& cartridge) override { cartridges.push_back(cartridge); }
  void PlaceLootOnGround(Object& item, const Matrix4& transform) override { placed.push_back(transform.position); }
  // The added 10 makes a hit point differ from its component, so passing the component through
  // unchanged would be noticed.
  int32_t HeaviestHitPointOfComponent(const Object&, int32_t component) const override { return component + 10; }
  void CreateProjectileDecal(const ProjectileDecalRecord& decal) override { decals.push_back(decal); }

  bool makes = true;
  HitDecalItem next;
  Ref<Object> last;
  std::vector<std::string> asked;
  std::vector<float> quantities;
  std::vector<Cartridge> cartridges;
  std::vector<Vector3> placed;
  std::vector<ProjectileDecalRecord> decals;
};

TEST_F(ExplosionDamageTest, AHitLeavesItsDecalItemOnlyAsAMagazineOrAnItemOfQuantity) {
  ItemMaker maker;
  // Replaces the fixture's recorder for this test. The maker is a local, so the fixture's own
  // world is installed again at the end.
  InstallExplosionWorld(&maker);
  const HitInfo hit(Cartridge{0.2f, Ref<ObjectType>(ammoType_.Get())}, {400, 0.5f, 400}, {0, 1, 0}, {0, -100, 0},
                    {});
  // Without a decal class nothing is made.
  EXPECT_FALSE(landscape_->SpawnHitDecalItem(hit));
  EXPECT_TRUE(maker.asked.empty());
  ammo_.values.decalClass = "SpentShell";
  // An item that is neither is dropped.
  EXPECT_FALSE(landscape_->SpawnHitDecalItem(hit));
  // The class was asked for and an item was made, yet nothing was placed, so the decision falls
  // after the item is known.
  EXPECT_EQ(maker.asked, std::vector<std::string>{"SpentShell"});
  EXPECT_TRUE(maker.placed.empty());
  // A magazine gets the cartridge, its value raised by at most half.
  maker.next.magazine = true;
  EXPECT_TRUE(landscape_->SpawnHitDecalItem(hit));
  ASSERT_EQ(maker.cartridges.size(), 1u);
  EXPECT_EQ(maker.cartridges[0].ammo.Get(), ammoType_.Get());
  // The raise is random, so a range is checked: from 0.2 up to, but not including, 0.2 + 0.5 =
  // 0.7.
  EXPECT_GE(maker.cartridges[0].value, 0.2f);
  EXPECT_LT(maker.cartridges[0].value, 0.7f);
  ASSERT_EQ(maker.placed.size(), 1u);
  // Against the flight (the projectile fell straight down): 5 cm above.
  EXPECT_NEAR(maker.placed[0].y, 0.55f, 1e-5f);
  // One that follows the flight lies 5 cm below, with a quantity of 1.
  maker.next.magazine = false;
  maker.next.takesQuantity = true;
  maker.next.followsFlight = true;
  EXPECT_TRUE(landscape_->SpawnHitDecalItem(hit));
  // A single entry also shows that the magazine before it was given a cartridge and no quantity.
  EXPECT_EQ(maker.quantities, std::vector<float>{1.0f});
  EXPECT_NEAR(maker.placed.back().y, 0.45f, 1e-5f);
  // The World makes nothing of the class: nothing is left.
  maker.makes = false;
  maker.next = {};
  // With next emptied and makes off the answer has no item, so the function must stop before it
  // tries to fill or place one.
  EXPECT_FALSE(landscape_->SpawnHitDecalItem(hit));
  InstallExplosionWorld(&world_);
}

TEST_F(ExplosionDamageTest, AProjectileDecalGoesOnTheHeaviestHitPointOfTheComponent) {
  ItemMaker maker;
  InstallExplosionWorld(&maker);
  ammo_.values.decalShape = "holes\\bullet.p3d";
  const Ref<BlastEntity> person = Person({400, 0, 400});
  const Cartridge cartridge{1.0f, Ref<ObjectType>(ammoType_.Get())};
  // A component of -1 means that no component was hit, so there is no hit point to carry a decal.
  landscape_->CreateProjectileDecalOnVehicle(*person, -1, cartridge, 0.5f, {}, {0, 0, 1}, {1, 0, 0});
  EXPECT_TRUE(maker.decals.empty());
  landscape_->CreateProjectileDecalOnVehicle(*person, 2, cartridge, 0.5f, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  landscape_->CreateProjectileDecalOnVehicle(*person, 3, cartridge, 0.5f, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  ASSERT_EQ(maker.decals.size(), 2u);
  // Component 2 gives hit point 2 + 10 = 12, so the decal refers to the hit point and not to the
  // component.
  EXPECT_EQ(maker.decals[0].hitPoint, 12);
  EXPECT_EQ(maker.decals[0].decalShape, "holes\\bullet.p3d");
  EXPECT_EQ(maker.decals[0].entity, person.Get());
  // Two decals on one entity need different ids, even with the same ammunition and position.
  EXPECT_NE(maker.decals[0].id, maker.decals[1].id);
  InstallExplosionWorld(&world_);
}

// A message of no format: nothing can be read from it.
class BlankMessage final : public NetworkMessage {
 public:
  const char* GetClassName() const override { return "Blank"; }
  int32_t GetNMType() const override { return 0; }
  void* Field(int32_t) override { return nullptr; }
};

// Stands at the end of the chain and notes what reaches it. It accepts everything, so a true
// result alone does not tell who handled a message; the list does.
class CountingGame final : public IClientGame {
 public:
  bool Apply(ClientGamePart part, int32_t type, NetworkMessage&) override {
    seen.emplace_back(part, type);
    return true;
  }
  std::vector<std::pair<ClientGamePart, int32_t>> seen;
};

TEST(LandscapeClientGame, TakesTheTwoExplosionMessagesOfTheWorldAndPassesTheRestOn) {
  CountingGame next;
  LandscapeClientGame game(next);
  BlankMessage message;
  // Both messages count as handled although nothing can be read from them, and neither may reach
  // the next game.
  EXPECT_TRUE(game.Apply(ClientGamePart::World, 197, message));
  EXPECT_TRUE(game.Apply(ClientGamePart::World, 28, message));
  EXPECT_TRUE(next.seen.empty());
  game.Apply(ClientGamePart::World, 29, message);
  // The same number in another part is a different message, so the part has to be compared as well
  // as the type.
  game.Apply(ClientGamePart::Sound, 197, message);
  ASSERT_EQ(next.seen.size(), 2u);
  EXPECT_EQ(next.seen[0].second, 29);
  EXPECT_EQ(next.seen[1].first, ClientGamePart::Sound);
}

}  // namespace
