/*
 * Checks the values that describe a place, such as hills, wind, meadow or a dead body near by, and
 * what is built on them. The fixture makes a landscape of 8 by 8 cells with settable weather,
 * heights, land kinds and men, and the value functions read these at a position. Expressions
 * combine the values by name, and CollectBestPlaces evaluates one at random points of a circle and
 * sorts the results. CountingSources replaces the installed sources of night and random numbers
 * while it lives, so the tests can count the requests. A separate test at the end checks how
 * enclosing vehicles muffle a sound between its source and the listener.
 */
#include "world/environment_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "exprscript/simple_expression.h"
#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "landscape/weather.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/world/report_lines.h"
#include "tests/world/test_entity.h"

namespace environment_values_test {
namespace {

using vorn::test::ReportLines;
using vorn::test::TestEntity;

class FixedWeather final : public Weather {
 public:
  float Rain() const override { return rain; }
  float WindSpeed() const override { return wind; }
  float rain = 0.0f;
  float wind = 0.0f;
};

// A man in the object grid, added at run time, dead when destroyed.
class Man final : public TestEntity {
 public:
  // The position is set here, before PlaceMan adds the man to the landscape.
  Man(const Vector3& position, bool dead) : dead_(dead) {
    Matrix4 transform;
    transform.SetIdentity();
    transform.SetTranslation(position);
    SetTransform(transform);
    ObjectFlagsRef() &= static_cast<uint8_t>(~Object::kRefreshesGridCell);
  }
  // The kinds of the base class still hold; Man is added to them.
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Man || TestEntity::IsKindOf(kind);
  }
  bool IsDestroyed() const override { return dead_; }

 private:
  bool dead_;
};

// Counts the random numbers, drawn from a fixed sequence, and how often
// each value function's input is asked for through the night factor.
class CountingSources final : public EnvironmentSources {
 public:
  // The sources installed before are kept and put back by the destructor, so a test only has to
  // let this object go out of scope. Nested ones have to end in reverse order.
  CountingSources() : previous_(InstallEnvironmentSources(this)) {}
  ~CountingSources() override { InstallEnvironmentSources(previous_); }
  float Night() const override {
    ++nightAsked;
    return 0.25f;
  }
  // The unsigned state wraps on overflow, which is well defined. Its upper 24 bits divided by 2^24
  // give a float from 0 up to but not including 1, with no rounding. The fixed start makes every
  // run draw the same numbers.
  float Random() override {
    ++draws;
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }

  int draws = 0;
  mutable int nightAsked = 0;

 private:
  EnvironmentSources* previous_;
  uint32_t state_ = 12345u;
};

class EnvironmentValuesTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    // Eight cells of 50 m a side.
    ASSERT_TRUE(landscape_->SetDimensions(8, 8, 8, 8, 50.0f));
    weather_ = new FixedWeather;
    // The fixture keeps its own Ref, so a test can change rain and wind after the weather is
    // installed.
    landscape_->InstallWeather(weather_);
  }
  void TearDown() override {
    // The men are taken out of the landscape before the base class tears down.
    for (const Ref<Man>& man : men_) landscape_->RemoveObject(*man);
    men_.clear();
    LandscapeFixture::TearDown();
  }
  // With one height everywhere, the height at a position does not depend on where between the grid
  // points it lies.
  void SetAllHeights(float height) {
    Scenery& scenery = landscape_->GetScenery();
    for (int z = 0; z < 8; ++z) {
      for (int x = 0; x < 8; ++x) scenery.SetHeight(x, z, height);
    }
  }
  // men_ holds every man placed, since each has to be removed again by reference.
  void PlaceMan(const Vector3& position, bool dead) {
    men_.emplace_back(new Man(position, dead));
    landscape_->AddObject(*men_.back(), nullptr, nullptr, false);
  }

  Landscape* landscape_ = nullptr;
  Ref<FixedWeather> weather_;
  std::vector<Ref<Man>> men_;
};

TEST_F(EnvironmentValuesTest, HillsRiseBetween160And400MetresAndWindFillsAt20MetresASecond) {
  struct Height {
    float metres;
    float hills;
  };
  // The value is (height - 160) / 240, held between 0 and 1: 280 m gives 120 / 240 = 0.5, while
  // 100 m and 900 m land on the ends.
  for (const Height& c : {Height{100, 0}, Height{160, 0}, Height{280, 0.5f}, Height{400, 1}, Height{900, 1}}) {
    SetAllHeights(c.metres);
    EXPECT_NEAR(EnvValueHills({200, 0, 200}), c.hills, 1e-5f) << c.metres << " m";
  }
  struct Wind {
    float speed;
    float windy;
  };
  // The value is speed / 20, capped at 1. The second row is above zero, but its square is too
  // small for a float; it must still give 0 and not a NaN.
  for (const Wind& c : {Wind{0, 0}, Wind{1e-30f, 0}, Wind{10, 0.5f}, Wind{20, 1}, Wind{35, 1}}) {
    weather_->wind = c.speed;
    EXPECT_FLOAT_EQ(EnvValueWindy({}), c.windy) << c.speed << " m/s";
  }
  weather_->rain = 0.7f;
  EXPECT_FLOAT_EQ(EnvValueRain({}), 0.7f);
}

TEST_F(EnvironmentValuesTest, TheLandCellsKindsBlendBetweenCellCentres) {
  // Meadow (kind 2) full over the cell whose centre is (125, 125), trees
  // (kind 1) at a third over the cell east of it.
  landscape_->_envValues.Set(2, 2, static_cast<uint8_t>(3u << 4));
  // Each kind takes two bits of the cell's byte, starting at twice its number, and counts from 0
  // to 3. Kind 2 starts at bit 4, where 3 is full; kind 1 starts at bit 2, where 1 is a third.
  landscape_->_envValues.Set(3, 2, static_cast<uint8_t>(1u << 2));
  EXPECT_FLOAT_EQ(EnvValueMeadow({125, 0, 125}), 1.0f);
  // 150 lies halfway between the centres at 125 and 175, so a full cell and an empty one give 0.5.
  EXPECT_FLOAT_EQ(EnvValueMeadow({150, 0, 125}), 0.5f);
  EXPECT_FLOAT_EQ(EnvValueTrees({175, 0, 125}), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(EnvValueHouses({125, 0, 125}), 0.0f);
  EXPECT_FLOAT_EQ(EnvValueSea({125, 0, 125}), 0.0f);
}

TEST_F(EnvironmentValuesTest, ADeadBodyCountsByItsHorizontalDistanceUpTo10Metres) {
  struct Case {
    const char* name;
    Vector3 body;
    bool dead;
    float value;
  };
  // The value is 1 - distance / 10, and not below 0. In the second row the horizontal 4 m give
  // 0.6, where the true distance of 5 m would give 0.5.
  const Case cases[] = {
      {"at the position", {200, 0, 200}, true, 1.0f},
      {"4 m away, 3 m higher: measured horizontally", {204, 3, 200}, true, 0.6f},
      {"10 m away", {210, 0, 200}, true, 0.0f},
      {"12 m away", {200, 0, 212}, true, 0.0f},
      {"a living man at the position", {200, 0, 200}, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A body left from the first case would keep the value at 1 in all the others.
    for (const Ref<Man>& man : men_) landscape_->RemoveObject(*man);
    men_.clear();
    PlaceMan(c.body, c.dead);
    EXPECT_NEAR(EnvValueDeadBody({200, 0, 200}), c.value, 1e-5f);
  }
  // The nearest of several counts.
  PlaceMan({203, 0, 200}, true);
  // The nearer body is added last, so taking the first one found would give 0.7. The living man of
  // the last case still stands at the position and does not count.
  PlaceMan({201, 0, 200}, true);
  EXPECT_NEAR(EnvValueDeadBody({200, 0, 200}), 0.9f, 1e-5f);
}

TEST_F(EnvironmentValuesTest, AnExpressionComputesOnlyTheVariablesItUses) {
  CountingSources sources;
  SimpleExpressionCode code;
  ASSERT_TRUE(CompileEnvExpression(code, "Meadow * 2 + Hills"));
  SetAllHeights(280);
  landscape_->_envValues.Set(2, 2, static_cast<uint8_t>(3u << 4));
  // Meadow is 1 at this cell centre and Hills is 0.5 at 280 m, so the sum is 1 * 2 + 0.5.
  EXPECT_FLOAT_EQ(EvaluateEnvExpression(code, {125, 0, 125}), 2.5f);
  EXPECT_EQ(sources.nightAsked, 0);
  ASSERT_TRUE(CompileEnvExpression(code, "Night + Night"));
  EXPECT_FLOAT_EQ(EvaluateEnvExpression(code, {}), 0.5f);
  // The name appears twice in the expression but its value is fetched once per evaluation.
  EXPECT_EQ(sources.nightAsked, 1);
  EXPECT_FALSE(CompileEnvExpression(code, "Meadow + Snow"));
}

TEST_F(EnvironmentValuesTest, BestPlacesSampleTheCircleAndComeBestFirst) {
  CountingSources sources;
  landscape_->_envValues.Set(2, 2, static_cast<uint8_t>(3u << 4));
  std::vector<BestPlace> places;
  // Precision equal to the radius: 4 samples, those outside the circle
  // dropped.
  for (int run = 0; run < 20; ++run) {
    // Only the count is reset. The sequence goes on, so the twenty runs try different points.
    sources.draws = 0;
    ASSERT_TRUE(CollectBestPlaces(places, {125, 0, 125}, 40, "Meadow", 40));
    // The square around the circle is 80 m wide, which at a precision of 40 makes 2 * 2 samples
    // with two draws each. A sample outside the circle is dropped without a new draw, so the count
    // of draws is fixed and the count of places is not.
    EXPECT_EQ(sources.draws, 8);
    EXPECT_LE(places.size(), 4u);
  }
  ASSERT_TRUE(CollectBestPlaces(places, {125, 0, 125}, 100, "Meadow", 10));
  // 20 * 20 = 400 samples are drawn, and a circle covers about 0.785 of its square, so some 314
  // are expected to remain.
  ASSERT_GT(places.size(), 250u);
  EXPECT_LT(places.size(), 400u);
  for (size_t i = 0; i < places.size(); ++i) {
    const float dx = places[i].x - 125.0f;
    const float dz = places[i].z - 125.0f;
    EXPECT_LT(dx * dx + dz * dz, 100.0f * 100.0f);
    EXPECT_EQ(places[i].y, 0.0f);
    if (i > 0) {
      // Equal values are allowed, as many places lie beyond the meadow and share the value 0.
      EXPECT_LE(places[i].value, places[i - 1].value);
    }
  }
  EXPECT_GT(places.front().value, 0.5f);
  // A value that is not a number comes last.
  ASSERT_TRUE(CollectBestPlaces(places, {125, 0, 125}, 100, "Meadow / Meadow", 10));
  // Meadow / Meadow is 1 where there is some meadow and 0 / 0, a NaN, elsewhere. A NaN has no
  // place in an ordering, so it is turned into minus infinity before it is compared.
  EXPECT_EQ(places.front().value, 1.0f);
  EXPECT_EQ(places.back().value, -std::numeric_limits<float>::infinity());
}

TEST_F(EnvironmentValuesTest, BestPlacesRefuseBadArgumentsAndCapTheirSamples) {
  CountingSources sources;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Vector3 centre;
    float radius;
    const char* expression;
    float precision;
  };
  const Case refused[] = {
      {"no radius", {125, 0, 125}, 0, "1", 10},        {"negative radius", {125, 0, 125}, -5, "1", 10},
      {"no precision", {125, 0, 125}, 10, "1", 0},     {"infinite radius", {125, 0, 125}, inf, "1", 10},
      {"radius not a number", {125, 0, 125}, nan, "1", 10}, {"infinite precision", {125, 0, 125}, 10, "1", inf},
      {"centre not a number", {nan, 0, 125}, 10, "1", 1}, {"an unknown name", {125, 0, 125}, 10, "Snow", 1},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // The vector starts with three places, so a call that emptied it before refusing would be
    // noticed.
    std::vector<BestPlace> places(3);
    EXPECT_FALSE(CollectBestPlaces(places, c.centre, c.radius, c.expression, c.precision));
    EXPECT_EQ(places.size(), 3u) << "the places are left as they were";
  }
  // Nothing was drawn in any case, so the arguments and the expression are checked before the
  // first sample.
  EXPECT_EQ(sources.draws, 0);

  // 4 x 10^12 samples asked: 100,000 drawn, and said once.
  const ReportLines report;
  std::vector<BestPlace> places;
  // The square is 20,000 m wide, or 2,000,000 steps of 0.01 m, and the square of that does not fit
  // in 32 bits. The call still succeeds with the capped number.
  EXPECT_TRUE(CollectBestPlaces(places, {125, 0, 125}, 1e4f, "1", 0.01f));
  EXPECT_EQ(sources.draws, 2 * kMaxBestPlaceSamples);
  int said = 0;
  // Each matching line adds 1, so a message repeated for every sample would show in the sum.
  for (const std::string& line : report.Lines()) said += line.find("100000 drawn") != std::string::npos;
  EXPECT_EQ(said, 1);
}

// Vehicles that enclose their crew, and the muffling each applies.
class FixedEnclosures final : public SoundEnclosures {
 public:
  struct Muffling {
    const Entity* transport;
    const Entity* entity;
    int mode;
  };
  bool InVehicle(const Entity& entity) const override { return seats.contains(&entity); }
  // Null covers two cases: a person with no seat, and one whose vehicle is open. InVehicle tells
  // them apart, as it is true for any seat.
  const Entity* EnclosingTransport(const Entity& person) const override {
    const auto found = seats.find(&person);
    return found != seats.end() && found->second.second ? found->second.first : nullptr;
  }
  // The factors multiply what is already there, so two enclosures compound: 0.25 for the
  // obstruction and 0.64 for the occlusion.
  void Muffle(const Entity& transport, const Entity& entity, int mode, float& obstruction,
              float& occlusion) const override {
    mufflings.push_back({&transport, &entity, mode});
    obstruction *= 0.5f;
    occlusion *= 0.8f;
  }

  // A person's vehicle and whether it encloses the person.
  std::map<const Entity*, std::pair<const Entity*, bool>> seats;
  mutable std::vector<Muffling> mufflings;
};

TEST(SoundObstructionTest, TheListenersAndTheSourcesEnclosuresMuffleTheSound) {
  const Ref<TestEntity> car(new TestEntity);
  const Ref<TestEntity> truck(new TestEntity);
  const Ref<TestEntity> driver(new TestEntity);
  const Ref<TestEntity> passenger(new TestEntity);
  const Ref<TestEntity> rider(new TestEntity);
  const Ref<TestEntity> walker(new TestEntity);
  const Ref<TestEntity> ship(new TestEntity);
  const Ref<TestEntity> van(new TestEntity);
  const Ref<TestEntity> loader(new TestEntity);
  FixedEnclosures enclosures;
  // A van carried inside a ship, its loader inside the van.
  enclosures.seats[van.Get()] = {ship.Get(), true};
  // The loader's chain has two steps, van and then ship, because the van has a seat of its own.
  enclosures.seats[loader.Get()] = {van.Get(), true};
  enclosures.seats[driver.Get()] = {car.Get(), true};
  enclosures.seats[passenger.Get()] = {car.Get(), true};
  enclosures.seats[rider.Get()] = {truck.Get(), false};

  struct Case {
    const char* name;
    const Entity* listener;
    const Entity* source;
    bool inside;
    std::vector<int> modes;
  };
  // The modes are listed in the order of the calls. Two people in one car hear each other without
  // muffling, although both are enclosed. For the car itself as the source, heard from within, the
  // inside flag decides between no muffling and mode 2.
  const Case cases[] = {
      {"both seated in one car", passenger.Get(), driver.Get(), false, {}},
      {"both outside", walker.Get(), walker.Get(), false, {}},
      {"a rider in an open truck heard from outside", walker.Get(), rider.Get(), false, {}},
      {"a driver heard from outside", walker.Get(), driver.Get(), false, {0}},
      {"a car's own interior sound heard from outside", walker.Get(), car.Get(), true, {0}},
      {"a car's outside sound heard from outside", walker.Get(), car.Get(), false, {}},
      {"a walker heard from inside a car", passenger.Get(), walker.Get(), false, {0}},
      {"the car's own interior sound heard inside it", passenger.Get(), car.Get(), true, {}},
      {"the car's outside sound heard inside it", passenger.Get(), car.Get(), false, {2}},
      {"a van's interior sound heard inside it, in a ship", loader.Get(), van.Get(), true, {0, 1}},
      {"no source, heard from inside a car", passenger.Get(), nullptr, false, {0}},
      {"no listener", nullptr, driver.Get(), false, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enclosures.mufflings.clear();
    // Both start at 0, and multiplying would leave them there. The results expected below
    // therefore need GetSoundObstruction to set both to 1 before the first Muffle.
    float obstruction = 0.0f;
    float occlusion = 0.0f;
    GetSoundObstruction(enclosures, c.listener, c.source, c.inside, obstruction, occlusion);
    std::vector<int> modes;
    for (const FixedEnclosures::Muffling& muffling : enclosures.mufflings) modes.push_back(muffling.mode);
    EXPECT_EQ(modes, c.modes);
    // With no enclosure the power is 1, so the sound passes unchanged.
    EXPECT_FLOAT_EQ(obstruction, std::pow(0.5f, static_cast<float>(c.modes.size())));
    EXPECT_FLOAT_EQ(occlusion, std::pow(0.8f, static_cast<float>(c.modes.size())));
  }
}

}  // namespace
}  // namespace environment_values_test
