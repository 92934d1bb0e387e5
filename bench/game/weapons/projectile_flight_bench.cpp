// The flight of 10,000 bullets over the sample island beside plain Bullet
// ray tests of the same segments. From 100 points of the island, 100
// bullets each fly at its buildings and its terrain, stepped by 0.02 s
// until every one has ended (BM_BulletFlight; BM_BulletFlightRewound runs
// the same shots with a view time 150 ms back, through the position
// history of 100 characters). The segments every step of the first pass
// flew are recorded, and BM_PlainRayTests casts each of them once with
// btCollisionWorld::rayTest and a ClosestRayResultCallback over a
// collision world of the island's height field and a box of each object's
// geometry. The figure to read is flight / ray tests, for both flights.

#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "game/weapons/hit_history.h"
#include "game/weapons/shot_shell.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/collision_buffer.h"
#include "src/base_world/base_world.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"
#include "tools/world_builder/world_description.h"

namespace projectile_flight_bench {

// Measures bullets flown through the game's own simulation against bare ray casts of the same
// segments. One island scene is built on first use and shared by the benchmarks: its constructor
// places the world, prepares launches and character history, mirrors the landscape into a Bullet
// collision world, then flies all launches once through a recording query. The flight benchmarks
// repeat those launches, with the installed line query deciding what a segment can meet, while the
// ray benchmark replays the recorded segments. The line query is global state, so whoever installs
// one puts the previous one back.
constexpr int kPoints = 100;
constexpr int kShotsPerPoint = 100;
// Equal to simulationStep in the ammo config, but a separate constant: changing one does not
// change the other. At the launch speed of 900 a step first covers about 900 * 0.02 = 18 m.
constexpr float kStep = 0.02f;
constexpr int kTrackedCharacters = 100;

constexpr const char* kAmmoConfig = R"(class CfgVehicles { class Crate { scope = 2; model = ""; }; };
class CfgAmmo { class BenchBullet { model = ""; simulation = "shotBullet"; cost = 0; hit = 10; indirectHit = 0;
  indirectHitRange = 0; maxControlRange = 0; maneuvrability = 0; trackOversteer = 1; trackLead = 1; thrust = 0;
  thrustTime = 0; initTime = 0; explosionTime = 0; fuseDistance = 0; maxSpeed = 0; sideAirFriction = 1;
  simulationStep = 0.02; initSpeed = 900; maxLeadSpeed = 0; blindingHitRange = 0; typicalSpeed = 900; visibleFire = 0;
  audibleFire = 0; visibleFireTime = 0; irLock = 0; laserLock = 0; nvLock = 0; airLock = 0; manualControl = 0;
  explosive = 0; caliber = 1; deflecting = 10; explosionEffects = ""; craterEffects = ""; class HitEffects {};
  effectsMissile = ""; effectsSmoke = ""; decalClass = ""; timeToLive = 6; soundFly[] = {"", 1, 1};
  soundEngine[] = {"", 1, 1}; supersonicCrackNear[] = {"", 1, 1}; supersonicCrackFar[] = {"", 1, 1};
  whistleDist = 0; whistleOnFire = 0; damageBarrel = 0; damageBarrelDestroyed = 0; jamChance = 0;
  jamChanceDestroyed = 0; cartridge = ""; proxyShape = ""; decalModel = ""; }; };)";

// Keeps every segment a flight asks, then asks the query behind it.
class RecordingLineQuery final : public ShotLineQuery {
 public:
  // Only a reference to the next query is kept, so that query must outlive this one.
  explicit RecordingLineQuery(const ShotLineQuery& next) : next_(next) {}
  void CollisionLine(const Shot& shot, CollisionBuffer& result, const Vector3& start,
                     const Vector3& end) const override {
    // The segment is stored before the query is passed on, so one that hits nothing is recorded as
    // well.
    segments.emplace_back(start, end);
    next_.CollisionLine(shot, result, start, end);
  }
  // Mutable because CollisionLine is const. Appending takes no lock, so the flight being recorded
  // has to run on one thread.
  mutable std::vector<std::pair<Vector3, Vector3>> segments;

 private:
  const ShotLineQuery& next_;
};

struct Launch {
  Vector3 from;
  Vector3 velocity;
};

// The order of construction matters: launches need the built terrain and the loaded ammo, the
// characters need the terrain for their height, the Bullet world copies objects already placed,
// and the recorded flight comes last because it needs the launches.
struct FlightIsland {
  FlightIsland() {
    SetLogsSilenced(true);
    landscape = CreateLandscape(nullptr, nullptr);
    InstallLandscapeObjectSeams(landscape.get());
    for (const char* name : {"bridge_deck", "church", "crate", "house_small", "pond", "road_piece", "street_lamp",
                             "tree", "wall"}) {
      // The models enter the shape bank before BuildWorld runs, so they are already there under
      // their structures names when the world is built.
      EnterStructure(name);
    }
    std::string error;
    world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"), "sampleisland.json",
                              *landscape, built, error);
    Scenery& scenery = landscape->GetScenery();
    for (int z = 0; z < scenery._landRange; ++z) {
      for (int x = 0; x < scenery._landRange; ++x) {
        // A cell without objects has no list and is skipped.
        if (ObjectListFull* const list = landscape->_objectGrid.Get(x, z)) list->RecomputeBounds();
      }
    }
    InstallAmmunition();
    auto memory = std::make_unique<QIStrStream>(kAmmoConfig, static_cast<int32_t>(std::string(kAmmoConfig).size()));
    QIPreprocessedStream in(std::move(memory));
    config.ParseStream(in);
    bank.SetConfig(&config);
    ammo = dynamic_cast<AmmoType*>(bank.New("BenchBullet"));
    MakeLaunches();
    MakeCharacters();
    MakeBulletWorld();
    // The segments of one whole flight, for the plain ray tests.
    RecordingLineQuery recording(CurrentShotLineQuery());
    // The recorder is a local object, so the query it displaced has to be installed again before
    // the constructor ends. It wraps the query that was current, so the recorded flight meets the
    // same obstacles as an ordinary one.
    const ShotLineQuery* const previous = InstallShotLineQuery(&recording);
    Fly(0);
    InstallShotLineQuery(previous);
    segments = std::move(recording.segments);
  }

  void EnterStructure(const char* name) {
    const std::string path = (vorn::test::SourceTree() / "data/sample/models" / (std::string(name) + ".json")).string();
    const std::string key = std::string("structures\\") + name + ".p3d";
    std::string error;
    Ref<LODShape> model = model_builder::BuildModelFromFile(path.c_str(), key.c_str(), error);
    // A model that cannot be built is left out of both the bank and models.
    if (model == nullptr) return;
    model->bankName = InternedString(key.c_str());
    model->bankFlags = 0;
    GShapeBank().Names().Add(model.Get());
    // The bank is handed a bare pointer; this Ref keeps the model alive for as long as the island
    // exists.
    models.push_back(model);
  }

  // 100 points over the island, 1.7 m above the ground; a third of each
  // point's shots at the house, the church or the wall, the rest at the
  // terrain around it.
  void MakeLaunches() {
    // The fixed seed gives the same launches on each run with the same standard library, so
    // results can be compared between runs.
    std::mt19937 random(272);
    std::uniform_real_distribution<float> across(200.0f, 620.0f);
    std::uniform_real_distribution<float> near(-60.0f, 60.0f);
    // The zero heights are placeholders: the y of a target is set from the terrain when a shot is
    // aimed.
    const Vector3 buildings[] = {Vector3(560, 0, 320), Vector3(600, 0, 360), Vector3(520, 0, 360)};
    for (int point = 0; point < kPoints; ++point) {
      Vector3 from(across(random), 0.0f, across(random));
      from.y = landscape->SurfaceY(from.x, from.z) + 1.7f;
      for (int shot = 0; shot < kShotsPerPoint; ++shot) {
        Vector3 to;
        // Shots 0, 3, 6 up to 99 aim at buildings, 34 for each point. Dividing by 3 first makes
        // the targets rotate: shot 3 gives index 1, shot 6 index 2, shot 9 index 0 again.
        if (shot % 3 == 0) {
          to = buildings[static_cast<size_t>(shot / 3) % 3];
          to.y = landscape->SurfaceY(to.x, to.z) + 2.0f;
        } else {
          // Up to 60 m off along each axis, so the target is at most about 85 m away on the ground
          // plane, roughly five steps at launch speed.
          to = Vector3(from.x + near(random), 0.0f, from.z + near(random));
          to.y = landscape->SurfaceY(to.x, to.z);
        }
        launches.push_back({from, (to - from).Normalized() * ammo->initSpeed});
      }
    }
  }

  // Characters standing about the island, recorded each step for 1 s.
  void MakeCharacters() {
    characterType = Ref<EntityAIType>(new EntityAIType(ParamEntryPtr()));
    std::mt19937 random(17);
    std::uniform_real_distribution<float> across(200.0f, 620.0f);
    for (int i = 0; i < kTrackedCharacters; ++i) {
      Ref<EntityAI> character(new EntityAI(nullptr, characterType.Get(), CreationRecord{}));
      Matrix4 placed;
      placed.SetIdentity();
      placed.position = Vector3(across(random), 0.0f, across(random));
      placed.position.y = landscape->SurfaceY(placed.position.x, placed.position.z);
      character->Move(placed);
      characters.push_back(character);
    }
    // Both ends are included, which makes 51 frames, at 0, 20 and on to 1000 ms. The characters do
    // not move between them, so each frame records the same places.
    for (int64_t ms = 0; ms <= 1000; ms += 20) {
      history.BeginFrame(ms);
      for (const Ref<EntityAI>& character : characters) history.Record(*character);
      history.EndFrame();
    }
  }

  void MakeBulletWorld() {
    const Scenery& scenery = landscape->GetScenery();
    const int size = scenery._terrainRange;
    const float grid = scenery._terrainGrid;
    heights.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
    // The bounds start inverted so that the first sample replaces both.
    float low = 1e9f;
    float high = -1e9f;
    for (int z = 0; z < size; ++z) {
      for (int x = 0; x < size; ++x) {
        const float h = scenery.Height(x, z);
        // Rows run along z with x varying fastest, the layout Bullet expects for a height field
        // whose up axis is 1.
        heights[static_cast<size_t>(z) * static_cast<size_t>(size) + static_cast<size_t>(x)] = h;
        low = std::min(low, h);
        high = std::max(high, h);
      }
    }
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    world = std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), configuration.get());
    // Bullet reads the samples through this pointer and does not copy them, so heights must not be
    // resized or released while the shape is in use.
    terrain = std::make_unique<btHeightfieldTerrainShape>(size, size, heights.data(), 1.0f, low, high, 1, PHY_FLOAT,
                                                          false);
    // Unscaled samples lie one unit apart. Only x and z are stretched to the grid spacing; heights
    // are already in world units.
    terrain->setLocalScaling(btVector3(grid, 1.0f, grid));
    // Bullet's height field is centred on its box.
    auto ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(terrain.get());
    btTransform at;
    at.setIdentity();
    // A row of size samples spans size - 1 intervals. With 5 samples 10 m apart the extent is 20,
    // and the field centred there covers 0 to 40. Vertically, heights from 10 to 30 put the origin
    // at 20.
    const float extent = static_cast<float>(size - 1) * grid * 0.5f;
    at.setOrigin(btVector3(extent, (low + high) * 0.5f, extent));
    ground->setWorldTransform(at);
    world->addCollisionObject(ground.get());
    // The world holds a bare pointer to the object. Moving the unique_ptr into the vector leaves
    // the object's address unchanged, so the registration stays valid.
    objects.push_back(std::move(ground));
    for (int z = 0; z < scenery._landRange; ++z) {
      for (int x = 0; x < scenery._landRange; ++x) {
        ObjectListFull* const list = landscape->_objectGrid.Get(x, z);
        if (list == nullptr) continue;
        for (size_t i = 0; i < list->Size(); ++i) AddObjectBox(*list->At(i));
      }
    }
  }

  void AddObjectBox(const Object& object) {
    const LODShape* const model = object.GetShape();
    if (model == nullptr) return;
    const Vector3 low = model->minMax[0];
    const Vector3 high = model->minMax[1];
    const Vector3 half = (high - low) * 0.5f;
    // Skips a model that is flat along an axis. Written as a negated test, it also rejects NaN
    // extents.
    if (!(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f)) return;
    boxes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
    const Matrix4 frame = object.GetVisualState().Transform();
    // A btBoxShape is centred on its own origin, while a model's bounds need not be. Bounds from
    // (0, 0, 0) to (4, 2, 6) give half extents (2, 1, 3), and the body is placed where the model's
    // frame carries the point (2, 1, 3).
    const Vector3 centre = frame.TransformPoint((low + high) * 0.5f);
    const Matrix3& m = frame.orientation;
    btTransform at;
    at.setBasis(btMatrix3x3(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2)));
    at.setOrigin(btVector3(centre.x, centre.y, centre.z));
    auto body = std::make_unique<btCollisionObject>();
    // Each shape has its own heap allocation, so this pointer survives the growth of boxes.
    body->setCollisionShape(boxes.back().get());
    body->setWorldTransform(at);
    world->addCollisionObject(body.get());
    objects.push_back(std::move(body));
  }

  // Every launch flown until it ends; the steps taken.
  int64_t Fly(int64_t viewTimeMs) {
    std::vector<Ref<ShotBullet>> flying;
    flying.reserve(launches.size());
    for (const Launch& launch : launches) {
      Ref<ShotBullet> bullet(new ShotBullet(nullptr, *ammo, false));
      Matrix4 placed;
      placed.SetIdentity();
      placed.orientation.SetDirectionAndUp(launch.velocity.Normalized(), Vector3(0, 1, 0));
      placed.position = launch.from;
      bullet->Move(placed);
      bullet->SetSpeed(launch.velocity);
      bullet->SetViewTimeMs(viewTimeMs);
      flying.push_back(bullet);
    }
    int64_t steps = 0;
    // Ends only once each bullet has marked itself deleted; there is no limit on steps here.
    while (!flying.empty()) {
      for (size_t i = 0; i < flying.size();) {
        flying[i]->Simulate(kStep, 0);
        ++steps;
        if (flying[i]->IsMarkedDeleted()) {
          // The last bullet fills the freed slot and i stays put, so that bullet still gets its
          // step in this round. With A, B, C flying and A ending, C moves to slot 0 and is
          // simulated next, then B.
          flying[i] = flying.back();
          flying.pop_back();
        } else {
          ++i;
        }
      }
    }
    return steps;
  }

  LandscapeHandle landscape;
  world_builder::BuiltWorld built;
  std::vector<Ref<LODShape>> models;
  ParamFile config;
  VehicleTypeBank bank;
  AmmoType* ammo = nullptr;
  std::vector<Launch> launches;
  Ref<EntityAIType> characterType;
  std::vector<Ref<EntityAI>> characters;
  HitHistory history;
  std::vector<std::pair<Vector3, Vector3>> segments;
  std::vector<float> heights;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btCollisionWorld> world;
  std::unique_ptr<btHeightfieldTerrainShape> terrain;
  std::vector<std::unique_ptr<btBoxShape>> boxes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};

FlightIsland& TheFlightIsland() {
  // Built on the first call, which the benchmarks make before their timed loops, and never
  // deleted, so the bare pointers between world, objects, shapes and heights stay valid until the
  // process ends.
  static FlightIsland* const island = new FlightIsland();
  return *island;
}

void BM_BulletFlight(benchmark::State& state) {
  FlightIsland& island = TheFlightIsland();
  int64_t steps = 0;
  // A pass includes creating and placing the bullets as well as stepping them.
  for (auto _ : state) steps += island.Fly(0);
  state.counters["segments"] = static_cast<double>(island.segments.size());
  state.SetItemsProcessed(steps);
}

void BM_BulletFlightRewound(benchmark::State& state) {
  FlightIsland& island = TheFlightIsland();
  // Lives on this function's stack, so the previous query must be back in place before the
  // function returns.
  const RewindShotLineQuery rewound(island.history);
  const ShotLineQuery* const previous = InstallShotLineQuery(&rewound);
  int64_t steps = 0;
  // The history ends at 1000 ms, so 850 looks 150 ms back. It falls midway between the frames
  // recorded at 840 and 860.
  for (auto _ : state) steps += island.Fly(850);
  InstallShotLineQuery(previous);
  state.SetItemsProcessed(steps);
}

void BM_PlainRayTests(benchmark::State& state) {
  FlightIsland& island = TheFlightIsland();
  int64_t hits = 0;
  for (auto _ : state) {
    for (const auto& [start, end] : island.segments) {
      const btVector3 from(start.x, start.y, start.z);
      const btVector3 to(end.x, end.y, end.z);
      // Made anew for each ray, because the callback keeps the closest hit fraction found so far
      // and a reused one would cut later rays short.
      btCollisionWorld::ClosestRayResultCallback closest(from, to);
      island.world->rayTest(from, to, closest);
      hits += closest.hasHit() ? 1 : 0;
    }
  }
  // hits adds up over all iterations; kAvgIterations divides it back to the hits of a single pass
  // over the segments.
  state.counters["hits"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(island.segments.size()));
}

BENCHMARK(BM_BulletFlight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletFlightRewound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRayTests)->Unit(benchmark::kMillisecond);

}  // namespace projectile_flight_bench
