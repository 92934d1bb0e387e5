// The ground contacts of a 30-point contact level on open terrain beside
// 30 terrain height queries at the same points (the peer: what the
// contacts cannot do without), and the same level beside a bridge deck,
// whose roadway faces are then searched too.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "core/diagnostics.h"
#include "landscape/ground_contact.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "src/base_world/base_world.h"
#include "tools/model_builder/model_builder.h"

namespace ground_contact_bench {

// Times GroundCollision for one 30-point probe at two places, and SurfaceY at the open probe's own
// points as the yardstick. The benchmarks share one ContactScene, built by the first call to
// Scene() and so ahead of the first timed loop. Its constructor shapes the terrain, builds the
// models, places the deck and then makes the probes, which take their height from the landscape.
// The timed loops leave the probes where they are, so each iteration repeats the same query.
constexpr int kPoints = 30;

Ref<LODShape> Build(const std::string& json, const char* name) {
  std::string error;
  return model_builder::BuildModel(json, name, error);
}

struct ContactScene {
  ContactScene() {
    SetLogsSilenced(true);
    landscape = CreateLandscape(nullptr, nullptr);
    landscape->SetDimensions(256, 256, 256, 256, 10.0f);
    for (int z = 0; z < 256; ++z) {
      for (int x = 0; x < 256; ++x) {
        // The two waves keep every height between 0 and 10 m, so the deck's height of 12 m is
        // above all the terrain.
        landscape->GetScenery().SetHeight(x, z, 5.0f + 3.0f * std::sin(0.05f * x) + 2.0f * std::cos(0.07f * z));
      }
    }
    // A 6 x 5 grid of contact points, 1 m apart, like a vehicle's.
    std::string points = "[";
    for (int i = 0; i < kPoints; ++i) {
      if (i > 0) points += ", ";
      // The integer division picks the row: i = 8 gives column 2 and row 1, the point [-0.5, 0,
      // -1].
      points += "[" + std::to_string(i % 6 - 2.5f) + ", 0, " + std::to_string(i / 6 - 2.0f) + "]";
    }
    points += "]";
    probeModel = Build(R"({"levels": [{"resolution": "geometry", "vertices": )" + points + "}]}", "bench\\probe.p3d");
    deckModel = Build(
        R"({"levels": [{"resolution": "roadway", "quads": [{"corners": [[-3, 0, -12], [-3, 0, 12], [3, 0, 12], [3, 0, -12]]}]}]})",
        "bench\\deck.p3d");
    // The deck is 6 m by 24 m, so the bridge probe's 5 m by 4 m grid, centred on the same x and z,
    // falls wholly within its outline.
    landscape->CreateObjectFromShape(Vector3(1205, 12, 1205), 0.0f, deckModel.Get());
    open = MakeProbe(Vector3(600, 0, 600));
    bridge = MakeProbe(Vector3(1205, 0, 1205));
  }
  // Reads landscape and probeModel, so both must be ready first. The probe's origin is sunk 5 cm
  // below the surface so that there is contact to find; on a slope its outer points lie a little
  // deeper or shallower.
  Ref<Object> MakeProbe(const Vector3& at) {
    Ref<Object> probe(new Object(probeModel.Get(), CreationRecord{1, 1}, true));
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    transform.position.y = landscape->SurfaceY(at.x, at.z) - 0.05f;
    probe->SetTransform(transform);
    return probe;
  }
  ~ContactScene() { zrn::ForgetWorld(landscape.get()); }

  // Declared first and so destroyed last, after the probes and models below have been let go.
  LandscapeHandle landscape;
  Ref<LODShape> probeModel;
  Ref<LODShape> deckModel;
  Ref<Object> open;
  Ref<Object> bridge;
};

ContactScene& Scene() {
  static ContactScene scene;
  return scene;
}

void BM_GroundCollisionOpenTerrain(benchmark::State& state) {
  ContactScene& scene = Scene();
  for (auto _ : state) {
    // A fresh buffer for each query keeps contacts from piling up; its construction is part of the
    // time.
    GroundContactBuffer contacts;
    benchmark::DoNotOptimize(scene.landscape->GroundCollision(contacts, *scene.open, scene.open->GetVisualState(),
                                                              0.0f, 0.0f, false, false));
    benchmark::DoNotOptimize(contacts.Size());
  }
}
BENCHMARK(BM_GroundCollisionOpenTerrain);

void BM_SurfaceYAtThirtyPoints(benchmark::State& state) {
  ContactScene& scene = Scene();
  const Matrix4& transform = scene.open->GetVisualState().Transform();
  const AutoArray<Vector3>& points = scene.probeModel->LevelShape(scene.probeModel->geometryLevel)->Data()->positions;
  for (auto _ : state) {
    float sum = 0.0f;
    // The count relies on the geometry level holding the kPoints vertices the scene wrote into the
    // model.
    for (int i = 0; i < kPoints; ++i) {
      const Vector3 world = transform.TransformPoint(points[i]);
      sum += scene.landscape->SurfaceY(world.x, world.z);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SurfaceYAtThirtyPoints);

void BM_GroundCollisionBesideABridge(benchmark::State& state) {
  ContactScene& scene = Scene();
  for (auto _ : state) {
    GroundContactBuffer contacts;
    benchmark::DoNotOptimize(scene.landscape->GroundCollision(contacts, *scene.bridge, scene.bridge->GetVisualState(),
                                                              0.0f, 0.0f, false, false));
    benchmark::DoNotOptimize(contacts.Size());
  }
}
BENCHMARK(BM_GroundCollisionBesideABridge);

}  // namespace ground_contact_bench
