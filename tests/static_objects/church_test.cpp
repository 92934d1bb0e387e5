// The houses with a life of their own: a church's bells on the world
// clock, a fountain's sound, a house's wind socks and the wait for a
// damaged replacement.

#include "static_objects/church.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/sound_scene.h"
#include "static_objects/building_type.h"
#include "static_objects/wind_sock.h"
#include "tests/entities/type_model_fixtures.h"

namespace church_test {
namespace {

// HouseBase has scope 0 and serves as the base that gives the other houses their defaults.
// Land_shed names Land_missing_ruin as its replacement, and no class here defines that name, so
// making it has to fail. Its limit of 0.5 lies below the 0.8 the last test puts on the roof. The
// proxy classes carry the model's proxy name after "Proxy", so the tower's wind_sock proxy leads
// to Proxywind_sock.
const char* const kConfig =
    "class CfgSFX { class Church { smallBell[] = {\"church_small\", 1, 1, 400};"
    "  largeBell[] = {\"church_large\", 2, 0.9, 900}; }; };"
    "class CfgCloth { class sock { colPoints = 5; rowPoints = 3; stepSize = 0.02; stretchCoef = 40;"
    "  fricCoef = 0.5; windCoef = 0.3; gravCoef = 1; }; };"
    "class CfgVehicles {"
    " class HouseBase { scope = 0; simulation = \"house\"; model = \"\"; coefInside = 2; coefInsideHeur = 0.25;"
    "  windSockExist = 0; };"
    " class Land_plain : HouseBase { scope = 1; };"
    " class Church : HouseBase { scope = 1; simulation = \"church\"; };"
    " class Fountain : HouseBase { scope = 1; simulation = \"fountain\"; sound = \"water_loop\"; };"
    " class Land_tower : HouseBase { scope = 1; model = \"w\\tower\"; windSockExist = 1; };"
    " class Land_shed : HouseBase { scope = 1; model = \"w\\tower\"; replaceDamaged = \"Land_missing_ruin\";"
    "  replaceDamagedLimit = 0.5; replaceDamagedHitpoints[] = {\"Roof\"};"
    "  class HitPoints { class Roof { name = \"roof\"; armor = 1; }; }; }; };"
    "class CfgNonAIVehicles {"
    " class Proxywind_sock { scope = 1; simulation = \"windsock\"; model = \"wind_sock\"; cloth = \"sock\";"
    "  selectionFabric = \"fabric\"; };"
    " class Proxyaerial { scope = 1; simulation = \"alwaysshow\"; model = \"aerial\"; }; };";

// A tower with a wind sock on proxy 1 and an aerial on proxy 2.
constexpr const char* kTowerModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-2, -5, -2], "max": [2, 5, 2]}],
   "proxies": [{"name": "wind_sock", "id": 1, "position": [2, 4, 0]}, {"name": "aerial", "id": 2, "position": [0, 5, 0]}]},
  {"resolution": "hitpoints", "points": {"roof": [[0, 5, 0]]}},
  {"resolution": "geometry", "boxes": [{"min": [-2, -5, -2], "max": [2, 5, 2]}], "properties": {"class": "house"}}]})";
// A sock of two halves, the front 0.1 m before the pole's plane and the back
// 0.1 m behind it, meeting at x = 0.1.
constexpr const char* kSockModel = R"({"levels": [
  {"resolution": 1, "quads": [
    {"corners": [[-1, -0.25, 0.1], [0.1, -0.25, 0.1], [0.1, 0.25, 0.1], [-1, 0.25, 0.1]], "selection": "fabric"},
    {"corners": [[0.1, -0.25, -0.1], [1, -0.25, -0.1], [1, 0.25, -0.1], [0.1, 0.25, -0.1]], "selection": "fabric"}]}]})";
// The aerial needs no detail. It gives proxy 2 a real model of a kind other than windsock, so a
// missing model cannot be the reason it gets no sock.
constexpr const char* kAerialModel = R"({"levels": [{"resolution": 1, "boxes": [{"min": [0, 0, 0], "max": [0.1, 1, 0.1]}]}]})";

// Reports itself unfinished for as long as it lives, so whoever holds a looped sound has reason to
// move it rather than start it again. The move count tells those two apart.
class RecordingSound final : public PlayingSound {
 public:
  bool IsFinished() const override { return false; }
  void SetMode(int32_t) override {}
  void MoveTo(const Vector3&, const Vector3&) override { ++moves; }
  void Stop() override {}
  int moves = 0;
};

// Takes the place of the audio side. Everything counts as audible, so a sound that is absent from
// the list was held back by the object's own logic and not by distance.
class RecordingScene final : public SoundScene {
 public:
  struct Started {
    std::string name;
    float volume;
    float distance;
    SoundPlayback playback;
    float at;
  };
  bool IsAudible(const Vector3&, float) const override { return true; }
  // The name is copied into the record, which therefore does not depend on the start data after
  // the call. The sound itself goes to the caller, and the scene keeps only a plain pointer to it.
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    started.push_back({std::string(start.name), start.volume, start.distance, start.playback, now});
    auto sound = std::make_unique<RecordingSound>();
    last = sound.get();
    return sound;
  }
  std::vector<Started> started;
  // Borrowed: it is valid only while the object that started the sound still holds it.
  RecordingSound* last = nullptr;
  // Moved by hand in a test and stamped on each start. It is separate from the time of day given
  // to SoundStep, so a test has to advance both.
  float now = 0.0f;
};

class ChurchTest : public entities_test::TypeModelTest {
 protected:
  // The models are entered and the config set before the bank caches its classes. The bank is
  // cleared first, so that types left from another test do not answer for these names. It then
  // holds a plain pointer to config_, which the destructor has to take back.
  ChurchTest() {
    RegisterBuildingTypes();
    RegisterWindSockTypes();
    EnterModel("w\\tower", kTowerModel);
    EnterModel("wind_sock", kSockModel);
    EnterModel("aerial", kAerialModel);
    UseConfig(kConfig);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(&config_);
    GVehicleTypeBank().CacheConfigClasses();
    InstallSoundScene(&scene_);
  }
  // Objects go before their types, and both go while the sound scene and the bank are still in
  // place. Left to the members' own destruction, made_ would be emptied only after this body had
  // removed the scene and the config.
  ~ChurchTest() override {
    made_.clear();
    types_.clear();
    InstallSoundScene(nullptr);
    GVehicleTypeBank().ReleaseCache();
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
  }

  // Creates an object by class name through the bank and keeps references to both type and object
  // until the test ends, so the returned reference stays good when Make is called again. The cast
  // checks that the simulation entry chose the right C++ class: "church" has to give a Church.
  template <class T>
  T& Make(const char* className) {
    auto* const type = GVehicleTypeBank().New(className);
    EXPECT_NE(type, nullptr) << className;
    // Taken before CreateObject, so the type's shape is in use by the time the object is built
    // from it.
    type->AddShapeUse();
    types_.push_back(Ref<EntityType>(type));
    made_.push_back(Ref<Object>(type->CreateObject(true, CreationRecord{-1, 7})));
    T* const made = dynamic_cast<T*>(made_.back().Get());
    EXPECT_NE(made, nullptr) << className;
    return *made;
  }

  // The time of day at which the bells' clock (no offset) is half way
  // through that minute of that hour.
  static double BellTime(int hour, int minute) { return (hour * 60 + minute + 0.5) / 1440.0 - 1.0 / 360.0; }

  RecordingScene scene_;
  std::vector<Ref<Object>> made_;
};

TEST_F(ChurchTest, TheFirstMinutesOfAnHourSetFourSmallStrokesAndTheTwelveHourCount) {
  struct Case {
    int hour;
    int minute;
    int largeStrokes;
  };
  // 13 strikes 1 and 23 strikes 11, while 0, 12 and 24 all strike 12. BellTime subtracts 1/360 of
  // a day, which is four minutes, so 0:00 is passed as minus 3.5 minutes and 24:01 as 1437.5 of
  // the day's 1440. Both edges of the day are covered.
  const Case cases[] = {{9, 2, 9}, {0, 0, 12}, {24, 1, 12}, {13, 3, 1}, {12, 2, 12}, {23, 0, 11}};
  for (const Case& c : cases) {
    Church& church = Make<Church>("Church");
    // A church starts with an offset of its own, up to a minute. Without zeroing it, the
    // half-minute margin in BellTime could be overrun and the step could fall in the next minute.
    church.SetClockOffset(0.0f);
    church.SoundStep(1.0f, BellTime(c.hour, c.minute));
    EXPECT_EQ(church.SmallStrokes(), 4) << c.hour << ":" << c.minute;
    EXPECT_EQ(church.LargeStrokes(), c.largeStrokes) << c.hour << ":" << c.minute;
    EXPECT_TRUE(scene_.started.empty()) << "nothing rings before minute 4";
  }
}

TEST_F(ChurchTest, FromMinuteFourTheSmallBellStrikesFourTimesThenTheLargeOneTheHourTwoSecondsApart) {
  Church& church = Make<Church>("Church");
  church.SetClockOffset(0.0f);
  // This step sets the hour's strokes. The loop that follows starts at 9:04:30 on the bells' clock
  // and ends at 9:05:09, where they ring out.
  church.SoundStep(1.0f, BellTime(9, 2));
  for (int second = 0; second < 40; ++second) {
    scene_.now = static_cast<float>(second);
    church.SoundStep(1.0f, BellTime(9, 4) + second / 86400.0);
  }
  // Four small strokes and nine large ones. At two seconds apart the last falls at second 24, so
  // the remaining 15 steps also show that nothing rings after it.
  ASSERT_EQ(scene_.started.size(), 13u);
  for (size_t i = 0; i < scene_.started.size(); ++i) {
    const RecordingScene::Started& bell = scene_.started[i];
    // rfind with position 0 yields 0 only when the name starts with that text, so an ending added
    // to the sound's name does not matter.
    EXPECT_EQ(bell.name.rfind(i < 4 ? "church_small" : "church_large", 0), 0u) << i << " " << bell.name;
    EXPECT_FLOAT_EQ(bell.at, static_cast<float>(2 * i)) << i;
    EXPECT_EQ(bell.playback, SoundPlayback::kOnce);
  }
  // Volume and distance come from the largeBell entry in CfgSFX.
  EXPECT_FLOAT_EQ(scene_.started.back().volume, 2.0f);
  EXPECT_FLOAT_EQ(scene_.started.back().distance, 900.0f);
  EXPECT_EQ(church.SmallStrokes() + church.LargeStrokes(), 0);
}

TEST_F(ChurchTest, TheQuartersAddSmallStrokesOnlyWhileNoHourIsPending) {
  struct Case {
    int minute;
    bool hourPending;
    int small;
  };
  // Minutes 18, 33 and 48 give one, two and three strokes. Minute 19 still counts for the first
  // quarter and minute 20 no longer does. With the hour pending, minute 18 adds none.
  const Case cases[] = {{18, false, 1}, {19, false, 1}, {33, false, 2}, {48, false, 3}, {18, true, 0}, {20, false, 0}};
  for (const Case& c : cases) {
    Church& church = Make<Church>("Church");
    church.SetClockOffset(0.0f);
    if (c.hourPending) {
      church.SoundStep(1.0f, BellTime(7, 2));
      // The small strokes ring out; the hour's large ones stay pending.
      for (int i = 0; i < 4; ++i) church.SoundStep(2.0f, BellTime(7, 10));
      // Four steps of two seconds match the spacing of the strokes, so the four small ones are
      // used up. The seven large strokes cannot all have rung by then, and that is the state the
      // case needs.
      ASSERT_EQ(church.SmallStrokes(), 0);
      ASSERT_GT(church.LargeStrokes(), 0);
    }
    scene_.started.clear();
    church.SoundStep(1.0f, BellTime(7, c.minute));
    EXPECT_EQ(church.SmallStrokes(), c.small) << c.minute << " " << c.hourPending;
  }
}

TEST_F(ChurchTest, ADestroyedChurchRingsNothing) {
  Church& church = Make<Church>("Church");
  church.SetClockOffset(0.0f);
  // Strokes are already pending when the church is destroyed, so the silence afterwards is not
  // just a lack of anything to ring.
  church.SoundStep(1.0f, BellTime(9, 2));
  church.SetDamageRaw(1.0f);
  church.SetDestroyedFlag(true);
  for (int second = 0; second < 30; ++second) church.SoundStep(1.0f, BellTime(9, 5));
  EXPECT_TRUE(scene_.started.empty());
  EXPECT_GE(church.ClockOffset(), 0.0f);
  // A second church is made because the first had its offset set by hand. 1/1440 of a day is one
  // minute.
  EXPECT_LT(Make<Church>("Church").ClockOffset(), 1.0f / 1440.0f) << "at most a minute off";
}

TEST_F(ChurchTest, AFountainsStepOnlyPlaysItsLoopedSound) {
  Fountain& fountain = Make<Fountain>("Fountain");
  fountain.Simulate(0.5f, 0);
  fountain.Simulate(0.5f, 0);
  ASSERT_EQ(scene_.started.size(), 1u) << "started once, then moved with the fountain";
  EXPECT_EQ(scene_.started[0].name, "water_loop");
  EXPECT_EQ(scene_.started[0].playback, SoundPlayback::kLooped);
  // The class gives only the sound's name, so this distance is the code's own default and not a
  // config value.
  EXPECT_FLOAT_EQ(scene_.started[0].distance, 100.0f);
  EXPECT_EQ(scene_.last->moves, 1);
  EXPECT_FALSE(fountain.IsPilotLight()) << "no building step: its lights are never switched";
  // The plain house is the counterpart: given the same step, it does switch its lights on.
  Building& house = Make<Building>("Land_plain");
  house.Simulate(0.5f, 0);
  EXPECT_TRUE(house.IsPilotLight()) << "a house's own step switches them";
}

TEST_F(ChurchTest, AWindSockPointsAlongTheHorizontalWindAndKeepsTheHousesUp) {
  Matrix4 house;
  house.SetRotationY(0.7f);
  house.position = Vector3(10, 0, 20);
  Matrix4 proxy;
  proxy.SetIdentity();
  proxy.position = Vector3(2, 4, 0);
  const Matrix4 calm = WindSockPlacement(house, proxy, Vector3(0, 0, 0));
  EXPECT_EQ(calm, house * proxy) << "no wind keeps the proxy's own turn";
  // The horizontal part of this wind is (0, 0, 5), which gives the direction (0, 0, 1). The
  // house's turn of 0.7 must not show in the result, though its position still does.
  const Matrix4 windy = WindSockPlacement(house, proxy, Vector3(0, 3, 5));
  EXPECT_LT((windy.orientation.Aside() - Vector3(0, 0, 1)).Size(), 1e-5f) << "along the wind, its rise dropped";
  EXPECT_LT((windy.orientation.Up() - Vector3(0, 1, 0)).Size(), 1e-5f);
  EXPECT_EQ(windy.position, (house * proxy).position);
}

TEST_F(ChurchTest, AHouseWithWindSocksMakesOneSockPerSockProxyAndLeavesOtherProxies) {
  Building& tower = Make<Building>("Land_tower");
  tower.Simulate(0.03f, 0);
  tower.Simulate(0.03f, 2);
  ASSERT_NE(tower.WindSocks(), nullptr);
  // At takes the proxy's id from the model: 1 is the sock and 2 the aerial.
  const WindSock* const sock = tower.WindSocks()->At(1);
  ASSERT_NE(sock, nullptr);
  ASSERT_NE(sock->Cloth(), nullptr);
  // Five is colPoints of the "sock" class, which shows that the proxy's cloth entry was followed
  // into CfgCloth.
  EXPECT_EQ(sock->Cloth()->Columns(), 5);
  EXPECT_EQ(tower.WindSocks()->At(2), nullptr) << "the aerial is no sock";
  EXPECT_FALSE(Reported("No flag")) << "a proxy of another kind is left quietly";
}

// Drawn, each fabric point takes the nearest cloth node (5 columns put
// x = 0.1 on the node at 0) and keeps its own depth before or behind the
// pole's plane.
TEST_F(ChurchTest, AnimatingAWindSockPutsItsFabricOnTheClothAndKeepsEachPointsDepth) {
  Building& tower = Make<Building>("Land_tower");
  tower.Simulate(0.03f, 0);
  ASSERT_NE(tower.WindSocks(), nullptr);
  // The house hands out its socks as const, while the test has to call Animate itself.
  auto* const sock = const_cast<WindSock*>(tower.WindSocks()->At(1));
  ASSERT_NE(sock, nullptr);
  ASSERT_NE(sock->Cloth(), nullptr);
  EXPECT_TRUE(sock->IsAnimated(0, false));
  const Shape& level = *sock->GetShape()->LevelShape(0);
  const int32_t fabric = level.FindNamedSel("fabric");
  ASSERT_GE(fabric, 0);
  AnimationContext context;
  sock->Animate(context, 0, false, nullptr);
  // The moved points are in the context's own copy. The shape keeps its positions, so they can
  // serve as the expected values below.
  ASSERT_TRUE(context.positionsCopied);
  const AutoArray<Vector3>& original = level.Data()->positions;
  const Selection& points = level.namedSelections[fabric].Points();
  ASSERT_GT(points.Size(), 0);
  for (int32_t i = 0; i < points.Size(); ++i) {
    // Going through uint16_t keeps large indices positive: 40000 held in a signed 16-bit value
    // would otherwise read as -25536.
    const int32_t index = static_cast<uint16_t>(points.Indices()[i]);
    const Vector3& own = original[index];
    const Vector3& drawn = context.positions[index];
    SCOPED_TRACE(index);
    // The nodes lie at -1, -0.5, 0, 0.5 and 1, so 0.1 goes to 0 while both ends stay where they
    // are. The three rows lie at -0.25, 0 and 0.25, which is why y does not change either.
    EXPECT_NEAR(drawn.x, own.x == 0.1f ? 0.0f : own.x, 1e-4f);
    EXPECT_NEAR(drawn.y, own.y, 1e-4f);
    EXPECT_NEAR(drawn.z, own.z, 1e-4f);
  }
}

TEST_F(ChurchTest, AReplacementThatCannotBeMadeIsSaidOnceAndLeavesTheHouseUntilItsReset) {
  Building& shed = Make<Building>("Land_shed");
  const int32_t roof = shed.GetEntityType()->FindHitPointQuiet("Roof");
  ASSERT_GE(roof, 0);
  // 0.8 is above the class's limit of 0.5, so the damage calls for the replacement.
  shed.SetHitValueRaw(roof, 0.8f);
  shed.OnDamaged();
  shed.Simulate(0.5f, 0);
  shed.OnDamaged();
  shed.Simulate(0.5f, 0);
  EXPECT_EQ(LoggedCount("Cannot create the destructible building of type Land_missing_ruin"), 1);
  EXPECT_EQ(shed.DamagedBuilding(), nullptr);
  shed.Reset();
  shed.SetHitValueRaw(roof, 0.8f);
  shed.OnDamaged();
  // Counted straight after OnDamaged with no step between, so the attempt is made in that call.
  // Reset is what allows it again; the second OnDamaged above added no line.
  EXPECT_EQ(LoggedCount("Cannot create the destructible building of type Land_missing_ruin"), 2) << "tried again";
}

}  // namespace
}  // namespace church_test
