/*
 * Runs WorldAIPerception, through which the agents query the world, against a test Landscape or
 * against none. The senses get the Landscape from a callback passed at construction, so a test
 * chooses with its lambda whether there is one. Walls and entities are placed first, then the
 * tests ask for blocked lines, weather, nearby candidates, geometry and descriptions. Describing
 * an entity also makes the senses watch it, which ties the two lifetimes together, so the tests
 * end them in both orders. No network server runs here, so the player is the one the local World
 * controls.
 */
#include "persistence/ai_gameplay/world_ai_perception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/agent/ai_world_queries.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/ai_noise.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_type_classes.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/landscape/landscape_fixture.h"
#include "tools/model_builder/model_builder.h"
#include "world/world.h"

namespace {

// A wall 0.3 m thick across x = 0, 3 m high and 6 m wide, seen through its
// view geometry.
Ref<LODShape> SensesWallModel() {
  std::string error;
  // The model has a view geometry level and no geometry level, so it can also serve as the case
  // for which GeometrySphere fails.
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": "viewgeometry", "boxes": [{"min": [-0.15, 0, -3], "max": [0.15, 3, 3],)"
      R"( "selection": "component01"}]}]})",
      "senses_wall", error);
  // EXPECT does not end the test: after a failed build the caller goes on with an empty reference.
  EXPECT_TRUE(model) << error;
  return model;
}

class RainyWeather final : public Weather {
 public:
  // Rain and fog return different values, so that mixing up the two would show.
  bool IsPresent() const override { return true; }
  float Rain() const override { return 0.7f; }
  float Fog() const override { return 0.25f; }
};

class WorldAIPerceptionTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
  }
  Landscape* landscape_ = nullptr;
};

TEST_F(WorldAIPerceptionTest, ALineThroughAWallIsBlockedAndOneOverItIsFree) {
  const Ref<LODShape> model = SensesWallModel();
  const Ref<Object> wall = landscape_->CreateObjectFromShape({400.0f, 0.0f, 825.0f}, 0.0f, model.Get());
  ASSERT_TRUE(wall);
  const WorldAIPerception senses([this] { return landscape_; });

  CollisionBuffer through;
  // The line runs 20 m along x at half the wall's height and crosses the wall near x = 400.
  senses.ObjectsOnLine({390.0f, 1.5f, 825.0f}, {410.0f, 1.5f, 825.0f}, 0.01f, nullptr, nullptr, through);
  ASSERT_FALSE(through.Empty());
  EXPECT_EQ(through[0].object, wall.Get());

  CollisionBuffer over;
  // The same line at 3.5 m passes half a metre above the 3 m wall.
  senses.ObjectsOnLine({390.0f, 3.5f, 825.0f}, {410.0f, 3.5f, 825.0f}, 0.01f, nullptr, nullptr, over);
  EXPECT_TRUE(over.Empty());
  landscape_->RemoveObject(*wall);
}

TEST_F(WorldAIPerceptionTest, RainAndFogComeFromTheLandscapesWeather) {
  landscape_->InstallWeather(Ref<Weather>(new RainyWeather));
  const WorldAIPerception senses([this] { return landscape_; });
  EXPECT_FLOAT_EQ(senses.Rain(), 0.7f);
  EXPECT_FLOAT_EQ(senses.Fog(), 0.25f);
}

TEST(WorldAIPerceptionAbsent, WithoutALandscapeTheLineIsFreeTheGroundFlatAndTheDayDry) {
  const WorldAIPerception senses([] { return static_cast<Landscape*>(nullptr); });
  CollisionBuffer hits;
  senses.ObjectsOnLine({0.0f, 1.0f, 0.0f}, {10.0f, 1.0f, 0.0f}, 0.01f, nullptr, nullptr, hits);
  EXPECT_TRUE(hits.Empty());
  EXPECT_EQ(senses.TerrainHeight(5.0f, 5.0f), 0.0f);
  EXPECT_EQ(senses.Rain(), 0.0f);
  EXPECT_EQ(senses.SeaAt({}), 0.0f);
  EXPECT_FALSE(senses.ServerRunning());
}

// The agents' records keep the entities described to them: a described AI
// entity is watched until it goes, and neither the entity nor the senses
// may reach the other once it is gone, whichever goes first.
class WorldAIPerceptionWatchTest : public ::testing::Test {
 protected:
  Ref<EntityAI> NewBody() { return Ref<EntityAI>(new EntityAI(nullptr, type_.Get(), CreationRecord{})); }
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
};

TEST_F(WorldAIPerceptionWatchTest, ADescribedEntityIsWatchedUntilItGoesBeforeTheSenses) {
  const WorldAIPerception senses([] { return static_cast<Landscape*>(nullptr); });
  Ref<EntityAI> body = NewBody();
  // Kept only to compare addresses; it must not be dereferenced once the body is freed.
  const EntityAI* const address = body.Get();
  EXPECT_FALSE(senses.IsWatched(*body));
  senses.Describe(*body);
  // Described twice on purpose: a repeated description must leave no watch that the entity's end
  // does not clear.
  senses.Describe(*body);
  EXPECT_TRUE(senses.IsWatched(*body));
  // This drops the only reference, so the entity is destroyed while the senses are still alive.
  body.Free();
  // A forgotten watch would be followed into freed memory by the senses'
  // own end; the same address must also not count as watched.
  Ref<EntityAI> next = NewBody();
  // The allocator may or may not hand out the freed address again, so this check runs only when it
  // does. Otherwise the test shows just that the senses end without touching the dead body.
  if (next.Get() == address) {
    EXPECT_FALSE(senses.IsWatched(*next));
  }
}

TEST_F(WorldAIPerceptionWatchTest, SensesThatGoFirstAreNotCalledByTheEntityLater) {
  Ref<EntityAI> body = NewBody();
  {
    // The senses end with this block while the body lives on, so they have to take their watch off
    // it.
    const WorldAIPerception senses([] { return static_cast<Landscape*>(nullptr); });
    senses.Describe(*body);
    ASSERT_TRUE(senses.IsWatched(*body));
  }
  // If the watch had stayed on the entity, its destruction would now call into senses that no
  // longer exist.
  body.Free();
}

// The entities around an agent that may become its targets beside the
// players, found in the Landscape's object grid: an infected (its type
// holds an agent template), an entity with a lasting noise, a visibility
// boost or a special AI behaviour; no plain entity, no map object.
constexpr const char* kSensesTypes = R"(
class SensesInfected { class AIAgentTemplate {}; };
class SensesCrate {};
class Fireplace {};
)";

// The released types stay in the type bank's cache until the program
// ends, so the classes they read stay as long.
const ParamFile& SensesConfig() {
  // The lambda runs on the first call only; later calls return the same parsed file.
  static const ParamFile* const config = [] {
    auto* const parsed = new ParamFile;
    // The stream gets a pointer into text, so text is declared before the streams and destroyed
    // after them.
    const std::string text = kSensesTypes;
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(parsed->ParseStream(in), LSOK);
    return parsed;
  }();
  return *config;
}

Ref<LODShape> SensesBodyModel() {
  std::string error;
  // The counterpart of the wall model: a geometry level alone, holding a box of 0.6 by 1.8 by 0.8
  // m, from which the sphere test works out its numbers.
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": "geometry", "boxes": [{"min": [-0.3, 0, -0.4], "max": [0.3, 1.8, 0.4],)"
      R"( "selection": "component01"}]}]})",
      "senses_body", error);
  EXPECT_TRUE(model) << error;
  return model;
}

class WorldAIPerceptionNearTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    const ParamFile& config = SensesConfig();
    infected_ = new EntityAIType(config.FindEntry("SensesInfected"));
    crate_ = new EntityAIType(config.FindEntry("SensesCrate"));
  }
  void TearDown() override {
    // The entities leave the Landscape before their references are dropped and before the base
    // class tears down, while landscape_ is still valid.
    for (const Ref<EntityAI>& entity : placed_) landscape_->RemoveObject(*entity);
    placed_.clear();
    LandscapeFixture::TearDown();
  }
  // The transform is set before AddObject so that the entity enters the Landscape at its final
  // place. placed_ keeps a reference, so the returned one stays valid until TearDown, and what a
  // test places stays there for its later searches.
  EntityAI& Place(EntityAIType& type, const Vector3& position, LODShape* model = nullptr) {
    Ref<EntityAI> entity(new EntityAI(model, &type, CreationRecord{}));
    Matrix4 transform;
    transform.SetIdentity();
    transform.SetTranslation(position);
    entity->SetTransform(transform);
    landscape_->AddObject(*entity, nullptr, nullptr, false);
    placed_.push_back(entity);
    return *entity;
  }
  // Goes through CollectTargetCandidates and its list of fixed capacity, so a result may be cut
  // short at kCapacity. The returned pointers hold no reference to the entities.
  std::vector<const ::Entity*> Candidates(const WorldAIPerception& senses, const Vector3& centre, float radius) {
    zrn::AICandidateList list;
    zrn::CollectTargetCandidates(senses, centre, radius, list);
    std::vector<const ::Entity*> found;
    for (int32_t i = 0; i < list.Count(); ++i) found.push_back(list.At(i));
    return found;
  }

  static constexpr Vector3 kCentre{500.0f, 0.0f, 500.0f};
  Landscape* landscape_ = nullptr;
  Ref<EntityAIType> infected_;
  Ref<EntityAIType> crate_;
  std::vector<Ref<EntityAI>> placed_;
};

TEST_F(WorldAIPerceptionNearTest, OnlyTheEntitiesThatMatterToTheAgentsAreCandidates) {
  const WorldAIPerception senses([this] { return landscape_; });
  const NoiseTemplate hum{};
  struct Case {
    const char* what;
    bool candidate;
    // A plain function pointer, so the marks cannot capture hum and get it as an argument.
    void (*mark)(EntityAI&, const NoiseTemplate&);
  };
  const Case cases[] = {
      {"a plain entity", false, [](EntityAI&, const NoiseTemplate&) {}},
      {"a lasting noise", true, [](EntityAI& e, const NoiseTemplate& noise) { e.AddSoundNoise(&noise); }},
      {"a visibility boost", true, [](EntityAI& e, const NoiseTemplate&) { e.AddVisibilityBoost(1.5f); }},
      {"a special AI behaviour", true, [](EntityAI& e, const NoiseTemplate&) { e.SetSpecialAIBehaviour("bait"); }},
      {"a boost that is not a number", false,
       [](EntityAI& e, const NoiseTemplate&) { e.AddVisibilityBoost(std::nanf("")); }},
      {"a boost taken back", false,
       [](EntityAI& e, const NoiseTemplate&) {
         // A boost is taken back by its amount; with none left, the crate is a plain entity again.
         e.AddVisibilityBoost(2.0f);
         e.RemoveVisibilityBoost(2.0f);
       }},
  };
  float offset = 0.0f;
  for (const Case& c : cases) {
    // Each case at a place of its own, searched alone.
    const Vector3 place = kCentre + Vector3(offset, 0.0f, 0.0f);
    // Entities of earlier cases stay placed, but 10 m between the places and a search radius of 1
    // m keep them out of later results.
    offset += 10.0f;
    EntityAI& entity = Place(*crate_, place);
    c.mark(entity, hum);
    const std::vector<const ::Entity*> found = Candidates(senses, place, 1.0f);
    ASSERT_LE(found.size(), 1u) << c.what;
    EXPECT_EQ(found.size() == 1 && found[0] == &entity, c.candidate) << c.what;
  }
}

TEST_F(WorldAIPerceptionNearTest, AFireIsAnEntityOfTheFireplaceTypeAndNoPersonNorHiddenBody) {
  const WorldAIPerception senses([this] { return landscape_; });
  Ref<EntityAIType> fire(new EntityAIType(SensesConfig().FindEntry("Fireplace")));
  EntityAI& pit = Place(*fire, kCentre);
  EntityAI& crate = Place(*crate_, kCentre + Vector3(5.0f, 0.0f, 0.0f));
  EXPECT_TRUE(senses.IsFireplace(pit));
  EXPECT_FALSE(senses.IsFireplace(crate));
  EXPECT_FALSE(senses.IsManOrCreature(pit));
  EXPECT_FALSE(senses.BodyHidden(crate));
  // kCentre.x is 500, so the expected aim is at 505: the crate has no model and is aimed at where
  // it stands.
  EXPECT_FLOAT_EQ(senses.AimPosition(crate).x, kCentre.x + 5.0f);
}

TEST_F(WorldAIPerceptionNearTest, AnInfectedIsFoundByItsTypeWithinTheRadiusAndAMapObjectNever) {
  const WorldAIPerception senses([this] { return landscape_; });
  // About 22.4 m from the centre (the root of 400 + 100), well inside the 50 m searched below; the
  // other infected, at 90 m, is outside.
  EntityAI& near = Place(*infected_, kCentre + Vector3(20.0f, 0.0f, 10.0f));
  EntityAI& far = Place(*infected_, kCentre + Vector3(0.0f, 0.0f, 90.0f));
  const Ref<Object> wall = landscape_->CreateObjectFromShape(kCentre + Vector3(3.0f, 0.0f, 0.0f), 0.0f,
                                                             SensesWallModel().Get());
  ASSERT_TRUE(wall);
  EXPECT_TRUE(near.IsLightAICharacter());
  // The crate placed here stays at the centre, so the search below has to pass over a plain entity
  // as well as the wall.
  EXPECT_FALSE(Place(*crate_, kCentre).IsLightAICharacter());

  const std::vector<const ::Entity*> found = Candidates(senses, kCentre, 50.0f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], &near);
  EXPECT_TRUE(senses.IsWatched(near)) << "a candidate's destruction must reach the agents' records";
  // The far infected was not handed out as a candidate, so no watch was put on it.
  EXPECT_FALSE(senses.IsWatched(far));
  landscape_->RemoveObject(*wall);
}

TEST_F(WorldAIPerceptionNearTest, AnEntityIsTakenWhenItsModelSphereReachesTheRadius) {
  const WorldAIPerception senses([this] { return landscape_; });
  const Ref<LODShape> body = SensesBodyModel();
  EntityAI& outside = Place(*infected_, kCentre + Vector3(30.0f, 0.0f, 0.0f), body.Get());
  // The distances below derive from the model's own radius. With a reach of 1 m, the search radius
  // is 29.5 m: the first entity, at 30 m, reaches in to 29 m, and the second, at 31.5 m, only to
  // 30.5 m.
  const float reach = outside.GetRadius();
  ASSERT_GT(reach, 0.5f);
  // Searched within 30 m less half its sphere: its centre lies outside,
  // its sphere reaches in, and it is found; one whose sphere stops a metre
  // short is not.
  EntityAI& beyond = Place(*infected_, kCentre + Vector3(0.0f, 0.0f, 30.0f + reach * 0.5f + 1.0f), body.Get());
  const std::vector<const ::Entity*> found = Candidates(senses, kCentre, 30.0f - reach * 0.5f);
  // Exactly one, so an entity collected twice would fail as well.
  EXPECT_EQ(std::count(found.begin(), found.end(), &outside), 1);
  EXPECT_EQ(std::count(found.begin(), found.end(), &beyond), 0);
}

TEST_F(WorldAIPerceptionNearTest, TheSearchStopsWhenTheCandidateListIsFull) {
  const WorldAIPerception senses([this] { return landscape_; });
  // A grid of 14 by 10 with 3 m steps; its far corner is about 47 m from the centre. All 140 lie
  // within the 100 m searched, so only the list's capacity can limit the result.
  for (int i = 0; i < 140; ++i) {
    Place(*infected_, kCentre + Vector3(static_cast<float>(i % 14) * 3.0f, 0.0f, static_cast<float>(i / 14) * 3.0f));
  }
  EXPECT_EQ(Candidates(senses, kCentre, 100.0f).size(), static_cast<size_t>(zrn::AICandidateList::kCapacity));
  int visited = 0;
  // The callback returns true to go on. On the third entity 3 < 3 is false, and the search must
  // end there without a fourth call.
  senses.ForEachAIEntityInRadius(kCentre, 100.0f, [&](::Entity&) { return ++visited < 3; });
  EXPECT_EQ(visited, 3);
}

TEST_F(WorldAIPerceptionNearTest, ABadRadiusOrCentreFindsNothing) {
  const WorldAIPerception senses([this] { return landscape_; });
  // The infected stands exactly at kCentre, so the searches with a bad radius would visit it if
  // that radius were taken as usable.
  Place(*infected_, kCentre);
  for (const auto& [centre, radius] : {std::pair{kCentre, std::nanf("")}, std::pair{kCentre, -1.0f},
                                       std::pair{Vector3(std::nanf(""), 0.0f, 0.0f), 10.0f}}) {
    int visited = 0;
    // The callback returns true on every visit, so it does not end the search itself and a count
    // of 0 means that nothing was visited.
    senses.ForEachAIEntityInRadius(centre, radius, [&](::Entity&) { return ++visited > 0; });
    EXPECT_EQ(visited, 0) << radius;
  }
}

TEST_F(WorldAIPerceptionNearTest, TheGeometrySphereIsTheGeometryLevelsHeightAndHalfItsDiagonal) {
  const WorldAIPerception senses([this] { return landscape_; });
  const Ref<LODShape> body = SensesBodyModel();
  const Ref<LODShape> wall = SensesWallModel();
  float height = -1.0f;
  float radius = -1.0f;
  ASSERT_TRUE(senses.GeometrySphere(Place(*crate_, kCentre, body.Get()), height, radius));
  EXPECT_NEAR(height, 1.8f, 1e-4f);
  // 0.36 + 3.24 + 0.64 is 4.24; half its root of about 2.059 gives a radius of about 1.03 m.
  EXPECT_NEAR(radius, 0.5f * std::sqrt(0.6f * 0.6f + 1.8f * 1.8f + 0.8f * 0.8f), 1e-4f);
  // Only a view geometry, and no model at all: none.
  EXPECT_FALSE(senses.GeometrySphere(Place(*crate_, kCentre, wall.Get()), height, radius));
  EXPECT_FALSE(senses.GeometrySphere(Place(*crate_, kCentre), height, radius));
  // The failed calls must write zeros over the 1.8 and 1.03 left by the successful one, so a
  // caller that ignores the result does not go on with an earlier entity's size.
  EXPECT_EQ(height, 0.0f);
  EXPECT_EQ(radius, 0.0f);
}

TEST_F(WorldAIPerceptionNearTest, VisibilityBoostsAreDescribedWithTheirSum) {
  const WorldAIPerception senses([this] { return landscape_; });
  EntityAI& plain = Place(*crate_, kCentre);
  EntityAI& flare = Place(*crate_, kCentre);
  flare.AddVisibilityBoost(1.5f);
  flare.AddVisibilityBoost(2.0f);
  EXPECT_FALSE(senses.Describe(plain).hasBoosts);
  // The description and the two direct queries below must agree on the sum, 1.5 + 2.0.
  const zrn::AIEntityView view = senses.Describe(flare);
  EXPECT_TRUE(view.hasBoosts);
  EXPECT_FLOAT_EQ(view.boostSum, 3.5f);
  EXPECT_TRUE(senses.HasVisibilityBoosts(flare));
  EXPECT_FLOAT_EQ(senses.VisibilityBoostSum(flare), 3.5f);
}

// Without a network server the agents' player is the one the World's
// local player controls.
TEST_F(WorldAIPerceptionNearTest, WithoutAServerTheLocalPlayerIsTheCandidateAndTheNearestPlayer) {
  const WorldAIPerception senses([this] { return landscape_; });
  EXPECT_EQ(senses.LocalPlayerEntity(), nullptr) << "no World";
  // Constructing a World makes it the one GetWorld returns, which the next line makes sure of
  // before the local player is looked up through it.
  World world(nullptr, false);
  ASSERT_EQ(GetWorld(), &world);
  EXPECT_EQ(senses.LocalPlayerEntity(), nullptr) << "no player";
  // A plain crate, which the candidate test shows is passed over by itself, so it can be found
  // only for being the player. At 12 m it lies within the 20 m asked for below and outside the 10
  // m.
  EntityAI& player = Place(*crate_, kCentre + Vector3(12.0f, 0.0f, 0.0f));
  world.SetPlayerOn(&player);
  ASSERT_FALSE(senses.ServerRunning());
  EXPECT_EQ(senses.LocalPlayerEntity(), &player);
  EXPECT_EQ(zrn::NearestPlayer(senses, kCentre, 20.0f), &player);
  EXPECT_EQ(zrn::NearestPlayer(senses, kCentre, 10.0f), nullptr);
  const std::vector<const ::Entity*> found = Candidates(senses, kCentre, 20.0f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], &player);
  // The player is taken off before the World, a local of this test, ends and before TearDown
  // removes the entity.
  world.SetPlayerOn(nullptr);
}

// A light AI character is of its agent's team, which its type does not
// hold: the pack's wolves are one team, so a wolf's steps and sight of
// another alarm no one. Without an agent it is of none.
class WorldAIPerceptionTeamTest : public light_ai_test::LightAITest {};

TEST_F(WorldAIPerceptionTeamTest, ALightAICharacterIsOfItsAgentsTeamAndWithoutOneOfNone) {
  UseLightAIClasses();
  const WorldAIPerception senses([] { return static_cast<Landscape*>(nullptr); });
  // The team that the next agent made will belong to.
  brains_.nextFaction = 3;
  const Ref<LightAI> wolf = Make("Driven");
  wolf->CreateAIAgent();
  ASSERT_NE(wolf->Agent(), nullptr);
  EXPECT_EQ(senses.AITeam(*wolf), 3);
  EXPECT_EQ(senses.Describe(*wolf).team, 3);
  const Ref<LightAI> standing = Make("Standing");
  // The same call as for the wolf, but this class gets no agent, as the next line makes sure. The
  // team must then be -1 and not the 3 set above.
  standing->CreateAIAgent();
  ASSERT_EQ(standing->Agent(), nullptr);
  EXPECT_EQ(senses.AITeam(*standing), -1);
}

}  // namespace
