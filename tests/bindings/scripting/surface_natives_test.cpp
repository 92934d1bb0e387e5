// The surface and collision natives over a small landscape made for each
// test: heights and the sea, rays against the terrain and against objects
// that answer every line test, and boxes against objects.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bindings/scripting/script_object_services.h"
#include "bindings/scripting/surface_natives.h"
#include "landscape/landscape.h"
#include "objects/object_variants.h"
#include "src/base_world/base_world.h"
#include "src/base_world/landscape.h"
#include "src/script/containers/container_instances.h"
#include "src/script/vm/weak_ptr.h"
#include "tests/bindings/scripting/counted_reference.h"
#include "tests/landscape/landscape_fixture.h"

namespace game::surface_natives_test {
namespace {

Matrix4 Placed(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

// Answers every line test with its records (one per entry given) and
// every box with an overlap; counts the line tests.
class Probe final : public ObjectPlain {
 public:
  // Each entry is a fraction of the tested line, so {0.2f, 0.4f} reports two hits, at a fifth and
  // at two fifths. An empty list makes a probe that no line hits but every box still overlaps.
  Probe(const Vector3& position, std::vector<float> entries, NetworkObjectKind kind = NetworkObjectKind::Object)
      : ObjectPlain(nullptr, {}), entries_(std::move(entries)), kind_(kind) {
    SetKind(ObjectKind::Vehicle);
    SetTransform(Placed(position));
    ObjectFlagsRef() &= static_cast<uint8_t>(~Object::kRefreshesGridCell);
  }
  // The hits depend only on the line, not on where the probe stands. An entry of 0.7 on a line
  // from y = 100 to y = 30 gives y = 51 and component 7, so a test can tell from the component
  // which record won.
  void IntersectLine(const ObjectVisualState&, CollisionBuffer& result, const Vector3& start, const Vector3& end,
                     float, IntersectionLevel, uint32_t, IntersectionCallback*) const override {
    ++lineTests;
    for (const float entry : entries_) {
      CollisionResult& record = result.Append();
      // The record wants a mutable object while this method is const. The counters are mutable for
      // the same reason.
      record.object = const_cast<Probe*>(this);
      record.entry = entry;
      record.position = start + (end - start) * entry;
      record.normal = Vector3(0, 0, -1);
      record.component = static_cast<int32_t>(entry * 10);
    }
  }
  bool IntersectsVolume(const ObjectVisualState&, const Matrix4&, const Vector3&, float, int32_t) const override {
    ++boxTests;
    return true;
  }
  // Far larger than the distances by which the tests' rays and boxes miss their probes, so a
  // coarse check against this radius does not drop a probe before it is asked.
  float CollisionRadius(const ObjectVisualState&) const override { return 500.0f; }
  // Adds the given kind to those the base class already claims. It is how a probe passes for a
  // building.
  bool IsKindOf(NetworkObjectKind kind) const override { return kind == kind_ || ObjectPlain::IsKindOf(kind); }

  mutable int lineTests = 0;
  mutable int boxTests = 0;

 private:
  std::vector<float> entries_;
  NetworkObjectKind kind_;
};

using ObjectSet = zrn::ArrayT<zrn::Set<zrn::ManagedInstanceTrait>, zrn::WeakInstancePtr, zrn::ManagedInstanceTrait, 11>;
using ObjectArray = zrn::ScriptArrayOfManaged;

using game::test::Counted;

// A script vector variable: its cell holds the address of its three floats.
struct Vector {
  explicit Vector(const Vector3& v) { Set(v); }
  // storage points into this object's own xyz. A copied pointer would still lead to the floats of
  // the source, so copying is ruled out.
  Vector(const Vector&) = delete;
  Vector& operator=(const Vector&) = delete;
  void Set(const Vector3& v) {
    xyz[0] = v.x;
    xyz[1] = v.y;
    xyz[2] = v.z;
  }
  Vector3 Get() const { return {xyz[0], xyz[1], xyz[2]}; }
  float xyz[3];
  float* storage = xyz;
};

// Owns the landscape and the probes that the natives look at. The natives take no landscape
// argument and find it through the global set in SetUp, so a test can take it away by clearing
// that global.
class SurfaceNativesTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    // 64 cells of 20 m: 1280 m a side, a slope from -6 m in the west to
    // 26 m in the east.
    ASSERT_TRUE(landscape_->SetDimensions(64, 64, 64, 64, 20.0f));
    // The height depends on x alone and rises 0.5 m per 20 m cell, so expected heights can be
    // worked out by hand: at x = 400 m it is -6 + 0.5 * 20 = 4 m.
    for (int z = 0; z < 64; ++z) {
      for (int x = 0; x < 64; ++x) landscape_->GetScenery().SetHeight(x, z, -6.0f + 0.5f * static_cast<float>(x));
    }
    landscape_->InitHeightRange(false);
    zrn::SetLandscape(landscape_);
  }
  void TearDown() override {
    // The probes leave the landscape before their references are dropped, and the global is
    // cleared before the base fixture tears down, so neither refers to something already gone.
    for (const Ref<Probe>& probe : probes_) landscape_->RemoveObject(*probe);
    probes_.clear();
    zrn::SetLandscape(nullptr);
    LandscapeFixture::TearDown();
  }
  // The returned reference stays good until TearDown, because probes_ holds the probe beside the
  // landscape.
  Probe& AddProbe(const Vector3& position, std::vector<float> entries,
                  NetworkObjectKind kind = NetworkObjectKind::Object) {
    Ref<Probe> probe(new Probe(position, std::move(entries), kind));
    landscape_->AddObject(*probe, nullptr, nullptr, false);
    probes_.push_back(probe);
    return *probe;
  }

  // A native gets an array of pointers to its argument cells and writes its answer into the result
  // variable. x and z are parameters taken by value, so their addresses last for the call.
  static float Float(void (*native)(zrn::Instance*, void**, zrn::Variable*), float x, float z) {
    void* arguments[] = {&x, &z};
    zrn::Variable result;
    native(nullptr, arguments, &result);
    return result.value.f;
  }
  static bool Bool(void (*native)(zrn::Instance*, void**, zrn::Variable*), float x, float z) {
    void* arguments[] = {&x, &z};
    zrn::Variable result;
    native(nullptr, arguments, &result);
    return result.value.i != 0;
  }

  // The outputs start with values that no test expects from a hit, such as component -7, so a test
  // can see whether the native wrote them. A null object field means that the script variable
  // holds null.
  struct Ray {
    Vector begin{Vector3(0, 0, 0)};
    Vector end{Vector3(0, 0, 0)};
    Vector contact{Vector3(-1, -1, -1)};
    Vector direction{Vector3(-1, -1, -1)};
    int32_t component = -7;
    void* results = nullptr;
    void* with = nullptr;
    void* ignore = nullptr;
    int32_t sorted = 0;
    int32_t groundOnly = 0;
    int32_t kind = 0;
    float radius = 0;
  };
  // The twelve slots follow the native's parameter order and must not be rearranged. Vectors go in
  // as the address of their storage pointer, one level deeper than plain numbers. The native may
  // also write to the end point, which the caller reads back from the ray.
  static bool Cast(Ray& ray) {
    void* null = nullptr;
    void* arguments[] = {&ray.begin.storage, &ray.end.storage, &ray.contact.storage, &ray.direction.storage,
                         &ray.component,     ray.results != nullptr ? ray.results : &null,
                         ray.with != nullptr ? ray.with : &null, ray.ignore != nullptr ? ray.ignore : &null,
                         &ray.sorted,        &ray.groundOnly,    &ray.kind,            &ray.radius};
    zrn::Variable result;
    NativeRaycast(nullptr, arguments, &result);
    return result.value.i != 0;
  }

  Landscape* landscape_ = nullptr;
  std::vector<Ref<Probe>> probes_;
};

TEST_F(SurfaceNativesTest, HeightsNormalAndSeaFollowTheTerrain) {
  const float x = 410.0f;
  const float z = 630.0f;
  EXPECT_FLOAT_EQ(Float(&NativeSurfaceY, x, z), landscape_->SurfaceY(x, z));
  // At x = 410 m this is -6 + 0.5 * 20.5 = 4.25 m.
  EXPECT_NEAR(Float(&NativeSurfaceY, x, z), -6.0f + 0.5f * x / 20.0f, 1e-4f);
  EXPECT_FLOAT_EQ(Float(&NativeSurfaceRoadY, x, z), landscape_->SurfaceY(x, z)) << "no roadway: the terrain";
  // West of x = 240 m the terrain lies below the sea level of 0.
  EXPECT_TRUE(Bool(&NativeSurfaceIsSea, 100, z));
  EXPECT_FALSE(Bool(&NativeSurfaceIsSea, 300, z));
  EXPECT_FALSE(Bool(&NativeSurfaceIsPond, 100, z)) << "the sea is no pond, and the terrain has no water surface";

  float position[3] = {300, 99, 40};
  float* cell = position;
  void* arguments[] = {&cell};
  float snapped[3] = {};
  zrn::Variable result;
  // A native that returns a vector writes through the pointer already in the result, so the caller
  // must supply room for three floats.
  result.value.p = snapped;
  NativeSnapToGround(nullptr, arguments, &result);
  EXPECT_FLOAT_EQ(snapped[0], 300);
  // The given height of 99 m is replaced by the terrain's: -6 + 0.5 * 15 = 1.5 m. x and z are
  // kept.
  EXPECT_NEAR(snapped[1], 1.5f, 1e-4f);
  EXPECT_FLOAT_EQ(snapped[2], 40);

  float normal[3] = {};
  result.value.p = normal;
  float nx = x, nz = z;
  void* at[] = {&nx, &nz};
  NativeSurfaceGetNormal(nullptr, at, &result);
  const Vector3 expected = landscape_->SurfaceNormal(x, z);
  EXPECT_FLOAT_EQ(normal[0], expected.x);
  EXPECT_FLOAT_EQ(normal[1], expected.y);
  EXPECT_LT(normal[0], 0) << "the normal leans away from the rise";
}

TEST_F(SurfaceNativesTest, WithoutALandscapeHeightsAreZeroAndTheRayIsUntouched) {
  // Clears only the global that the natives read. The fixture's own landscape_ stays, so TearDown
  // works as usual.
  zrn::SetLandscape(nullptr);
  EXPECT_EQ(Float(&NativeSurfaceY, 410, 630), 0);
  EXPECT_EQ(Float(&NativeSurfaceRoadY, 410, 630), 0);
  float position[3] = {300, 99, 40};
  float* cell = position;
  void* arguments[] = {&cell};
  float snapped[3] = {};
  zrn::Variable result;
  result.value.p = snapped;
  NativeSnapToGround(nullptr, arguments, &result);
  // Without terrain to snap to, the position comes back with the height it was given.
  EXPECT_FLOAT_EQ(snapped[1], 99);

  Ray ray;
  ray.begin.Set(Vector3(400, 100, 400));
  ray.end.Set(Vector3(400, -100, 400));
  EXPECT_FALSE(Cast(ray));
  // The ray would have met the terrain at 4 m, so an end still at -100 shows that the native left
  // it alone.
  EXPECT_FLOAT_EQ(ray.end.Get().y, -100);
  EXPECT_EQ(ray.component, -7);
}

TEST_F(SurfaceNativesTest, RaysMeetTheTerrainWithinTheGroundLimit) {
  struct Case {
    const char* what;
    Vector3 begin, end;
    bool hit;
    Vector3 expectedEnd;
  };
  const float h400 = -6.0f + 0.5f * 20.0f;  // at x = 400 m
  const Case cases[] = {
      {"straight down", {400, 100, 400}, {400, -100, 400}, true, {400, h400, 400}},
      {"stops short of the terrain", {400, 100, 400}, {400, 50, 400}, false, {400, 50, 400}},
      {"no length", {400, 100, 400}, {400, 100, 400}, false, {400, 100, 400}},
      // Descends 1 m per 100 m eastwards over terrain rising 0.025 m/m: it
      // would meet the terrain about 1,020 m out, beyond the first 1,000 m.
      {"beyond the limit", {10, 30, 600}, {1250, 17.6f, 600}, false, {1250, 17.6f, 600}},
  };
  for (const Case& c : cases) {
    Ray ray;
    ray.begin.Set(c.begin);
    ray.end.Set(c.end);
    ray.groundOnly = 1;
    EXPECT_EQ(Cast(ray), c.hit) << c.what;
    // On a hit the end point is moved to where the ray meets the terrain; on a miss it must come
    // back as given. Both show in the same field.
    const Vector3 end = ray.end.Get();
    EXPECT_NEAR(end.x, c.expectedEnd.x, 1e-3f) << c.what;
    EXPECT_NEAR(end.y, c.expectedEnd.y, 1e-3f) << c.what;
    EXPECT_NEAR(end.z, c.expectedEnd.z, 1e-3f) << c.what;
  }
  // The same ray, shorter than the limit, meets the terrain.
  RaycastRequest request;
  // At x = 250 m the ray starts 29.75 m above the terrain, and the gap closes by 0.035 m per
  // metre, so they meet about 850 m out.
  request.begin = Vector3(250, 30, 600);
  request.end = Vector3(1250, 20, 600);
  request.groundOnly = true;
  EXPECT_TRUE(CastRay(*landscape_, request).hit);
}

TEST_F(SurfaceNativesTest, GroundOnlyNeverTouchesObjectsOrResults) {
  Probe& probe = AddProbe(Vector3(400, 60, 400), {0.5f});
  ObjectSet results(nullptr);
  Probe& stale = AddProbe(Vector3(900, 60, 900), {});
  zrn::Instance* staleInstance = &stale;
  // The stale entry shows whether the native touches the list at all: in ground-only mode it must
  // not even be emptied.
  results.Insert(&staleInstance);
  Counted set(&results);
  Ray ray;
  ray.begin.Set(Vector3(400, 100, 400));
  // The ray stops at 50 m, well above the terrain at 4 m, so only the probe could be hit, and its
  // line test must not be called.
  ray.end.Set(Vector3(400, 50, 400));
  ray.results = set.Cell();
  ray.groundOnly = 1;
  EXPECT_FALSE(Cast(ray));
  EXPECT_EQ(probe.lineTests, 0);
  EXPECT_EQ(results.Count(), 1);
  EXPECT_EQ(ray.component, -7);
  results.Clear();
}

TEST_F(SurfaceNativesTest, SortedHitsPutTheFarthestFirstAndResultsHoldEachObjectOnce) {
  AddProbe(Vector3(400, 60, 400), {0.2f, 0.4f});
  Probe& far = AddProbe(Vector3(400, 40, 400), {0.7f});
  AddProbe(Vector3(400, 50, 400), {0.5f});
  ObjectSet results(nullptr);
  Counted set(&results);
  Ray ray;
  ray.begin.Set(Vector3(400, 100, 400));
  // The ray ends at 30 m, above the terrain, so it keeps its full 70 m and the entries are
  // fractions of that length.
  ray.end.Set(Vector3(400, 30, 400));
  ray.results = set.Cell();
  ray.sorted = 1;
  EXPECT_TRUE(Cast(ray));
  EXPECT_EQ(results.Count(), 3) << "four records of three objects";
  // The farthest record has entry 0.7, so its component is 7 and its contact lies at 100 - 49 = 51
  // m. The native reports the first record after sorting.
  EXPECT_EQ(ray.component, 7);
  EXPECT_NEAR(ray.contact.Get().y, 100 - 70 * 0.7f, 1e-3f);
  EXPECT_FLOAT_EQ(ray.direction.Get().z, -1);
  (void)far;

  RaycastRequest request;
  request.begin = Vector3(400, 100, 400);
  request.end = Vector3(400, 30, 400);
  request.allHits = true;
  request.sorted = true;
  // The native reports one contact only, so the whole order is checked through CastRay. All four
  // records are there, since only the script's set merges the two hits on one object.
  const RaycastAnswer answer = CastRay(*landscape_, request);
  ASSERT_EQ(answer.objects.size(), 4u);
  for (size_t i = 1; i < answer.objects.size(); ++i)
    EXPECT_GE(answer.objects[i - 1].entry, answer.objects[i].entry);
  results.Clear();
}

TEST_F(SurfaceNativesTest, ObjectsAreSoughtOnlyUpToTheTerrainHitAndIgnoredOnesAreLeftOut) {
  // Had it not been ignored, this probe would have given the nearer hit, with component 3. The
  // zero count shows that it is left out before its line test, not filtered from the answers.
  Probe& ignored = AddProbe(Vector3(400, 60, 400), {0.3f});
  AddProbe(Vector3(400, 50, 400), {0.6f});
  Counted ignore(&ignored);
  Ray ray;
  ray.begin.Set(Vector3(400, 100, 400));
  ray.end.Set(Vector3(400, -100, 400));
  ray.ignore = ignore.Cell();
  EXPECT_TRUE(Cast(ray));
  EXPECT_EQ(ignored.lineTests, 0);
  EXPECT_EQ(ray.component, 6);
  // The object search runs over the segment that ends on the terrain.
  EXPECT_NEAR(ray.contact.Get().y, 100 - (100 - 4) * 0.6f, 1e-3f);
}

TEST_F(SurfaceNativesTest, BoxesStopAtTheFirstOverlapWithoutAListAndSkipTheExcluded) {
  Probe& first = AddProbe(Vector3(400, 5, 400), {});
  Probe& second = AddProbe(Vector3(402, 5, 400), {});
  Vector center(Vector3(401, 5, 400));
  Vector angles(Vector3(90, 0, 0));
  Vector edges(Vector3(4, 4, 4));
  void* null = nullptr;
  {
    // The last two cells are the excluded objects and the list of hits. With both null the native
    // can only answer yes or no.
    void* arguments[] = {&center.storage, &angles.storage, &edges.storage, &null, &null};
    zrn::Variable result;
    NativeIsBoxColliding(nullptr, arguments, &result);
    EXPECT_EQ(result.value.i, 1);
    // Both probes overlap every box, so either may be asked first. The sum is checked so that the
    // test does not depend on the search order.
    EXPECT_EQ(first.boxTests + second.boxTests, 1) << "the search stops at the first overlap";
  }
  ObjectArray excluded(nullptr);
  zrn::Instance* firstInstance = &first;
  excluded.Insert(&firstInstance);
  ObjectArray collided(nullptr);
  // About 848 m from the box and so outside its own radius of 500 m, this probe is not found
  // again. Its absence from the result shows that the list was emptied first.
  Probe& stale = AddProbe(Vector3(1000, 5, 1000), {});
  zrn::Instance* staleInstance = &stale;
  collided.Insert(&staleInstance);
  Counted excludedCell(&excluded);
  Counted collidedCell(&collided);
  void* arguments[] = {&center.storage, &angles.storage, &edges.storage, excludedCell.Cell(), collidedCell.Cell()};
  zrn::Variable result;
  NativeIsBoxColliding(nullptr, arguments, &result);
  EXPECT_EQ(result.value.i, 1);
  // One element is left: the first probe is excluded, the stale one is gone, and with a list given
  // the search goes on to the second.
  ASSERT_EQ(collided.Count(), 1);
  zrn::Variable element;
  collided.Get(element, 0);
  // The list stores Instance pointers, and the cast gives the same base address that Insert was
  // given.
  EXPECT_EQ(element.value.p, static_cast<zrn::Instance*>(&second));
  excluded.Clear();
  collided.Clear();
}


// Answers with the cargo places for one chosen building and with none for any other object, so a
// cargo in a result must have come through the house.
class BuildingServices final : public ScriptObjectServices {
 public:
  std::vector<ProxyCargoPlace> ProxyCargos(const Object& building) override {
    return &building == house ? cargos : std::vector<ProxyCargoPlace>{};
  }
  const Object* house = nullptr;
  std::vector<ProxyCargoPlace> cargos;
};

class ObjectsAtPositionTest : public SurfaceNativesTest {
 protected:
  void SetUp() override {
    SurfaceNativesTest::SetUp();
    // The earlier services are kept and put back in TearDown, so the global does not go on
    // pointing at this fixture's member.
    previous_ = InstallScriptObjectServices(&services_);
  }
  void TearDown() override {
    InstallScriptObjectServices(previous_);
    SurfaceNativesTest::TearDown();
  }
  BuildingServices services_;
  ScriptObjectServices* previous_ = nullptr;
};

TEST_F(ObjectsAtPositionTest, TheViewerIsNeverListedAndBuildingsOnlyThroughTheirProxyCargos) {
  const Vector3 centre(400, 10, 400);
  Probe& viewer = AddProbe(centre, {});
  Probe& near = AddProbe(centre + Vector3(5, 30, 0), {});  // far above: only the horizontal distance counts
  // Stands 15 m away, outside the radius of 10 m, so it must not be listed.
  AddProbe(centre + Vector3(0, 0, 15), {});
  // Only 4 m away, so distance does not keep the house out of the list; its kind does.
  Probe& house = AddProbe(centre + Vector3(-4, 0, 0), {}, NetworkObjectKind::Building);
  // Neither cargo is added to the landscape, so the search can reach them only through the
  // services.
  Ref<Probe> farCargo(new Probe(centre, {}));
  Ref<Probe> nearCargo(new Probe(centre, {}));
  services_.house = &house;
  // Both cargo probes are built at the centre, so the place given here must decide the distance:
  // 20 m is too far and 4 m is near enough.
  services_.cargos = {{farCargo.Get(), centre + Vector3(0, 0, 20)}, {nearCargo.Get(), centre + Vector3(-4, 1, 0)}};

  // Without a viewer no object is left out on its account and no line of sight is tested, so the
  // probe at the centre counts like any other.
  NearObjects found = ObjectsAtPosition(*landscape_, centre, 10, nullptr);
  ASSERT_EQ(found.objects.size(), 2u) << "the viewer's probe and the near one, not the house";
  ASSERT_EQ(found.proxyCargos.size(), 1u);
  EXPECT_EQ(found.proxyCargos[0], nearCargo.Get());

  found = ObjectsAtPosition(*landscape_, centre, 10, &viewer);
  ASSERT_EQ(found.objects.size(), 1u);
  EXPECT_EQ(found.objects[0], &near);
  EXPECT_EQ(found.proxyCargos.size(), 1u) << "nothing stands between";

  // Through the native: both arrays emptied first.
  ObjectArray objects(nullptr);
  ObjectArray cargos(nullptr);
  // The far cargo lies outside the radius and cannot be found again, so one element in each array
  // shows that the old contents were dropped.
  zrn::Instance* stale = farCargo.Get();
  objects.Insert(&stale);
  cargos.Insert(&stale);
  Counted objectsCell(&objects);
  Counted cargosCell(&cargos);
  Counted viewerCell(&viewer);
  Vector at(centre);
  float radius = 10;
  void* arguments[] = {&at.storage, &radius, viewerCell.Cell(), objectsCell.Cell(), cargosCell.Cell()};
  // This native answers through its two arrays and gets no result variable.
  NativeGetObjectsAtPosition(nullptr, arguments, nullptr);
  EXPECT_EQ(objects.Count(), 1);
  EXPECT_EQ(cargos.Count(), 1);
  objects.Clear();
  cargos.Clear();
}

TEST_F(ObjectsAtPositionTest, AViewerSeesOnlyWhatNothingElseHides) {
  const Vector3 centre(400, 10, 400);
  Probe& viewer = AddProbe(centre, {});
  // Every line test meets the blocker first, at a tenth of the line.
  Probe& blocker = AddProbe(centre + Vector3(2, 0, 0), {0.1f});
  // The line from the viewer to this probe meets the blocker first, so it is hidden although it is
  // only 6 m away.
  AddProbe(centre + Vector3(6, 0, 0), {});
  const NearObjects found = ObjectsAtPosition(*landscape_, centre, 10, &viewer);
  // The blocker's own hit on the line towards it does not hide it, because an object is hidden
  // only by something else.
  ASSERT_EQ(found.objects.size(), 1u);
  EXPECT_EQ(found.objects[0], &blocker);
}

TEST_F(ObjectsAtPositionTest, ALargeRadiusIsSearchedAsTheLimit) {
  const Vector3 centre(100, 10, 100);
  AddProbe(centre + Vector3(0, 0, 900), {});
  // At z = 1200 m this probe is still inside the 1280 m landscape, so only the limit on the radius
  // can leave it out, while the one 900 m away is found.
  AddProbe(centre + Vector3(0, 0, 1100), {});
  EXPECT_EQ(ObjectsAtPosition(*landscape_, centre, 1e30f, nullptr).objects.size(), 1u);
  // A radius that is not a number finds nothing instead of being raised to the limit.
  EXPECT_EQ(ObjectsAtPosition(*landscape_, centre, std::numeric_limits<float>::quiet_NaN(), nullptr).objects.size(),
            0u);
}

}  // namespace
}  // namespace game::surface_natives_test
