// A hit spread over the hit points of an entity (10 hit points of 8 points
// each, in the model's hit-points level) beside the same arithmetic in a
// plain loop over the same points.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "objects/object_damage.h"
#include "tools/model_builder/model_builder.h"

namespace {

// Builds one scene from generated model JSON and config text, then times two ways of spreading the
// same hit over its hit points. The first asks the entity itself; the second repeats the
// arithmetic on positions copied out of the built model. Both share a scene made on first use,
// before either timed loop starts, and both count hit points as items, so their rates compare
// directly.
constexpr int kHitPoints = 10;
constexpr int kPoints = 8;

struct Scene {
  ParamFile config;
  VehicleTypeBank bank;
  Ref<LODShape> model;
  Ref<EntityType> type;
  Ref<Entity> entity;
  // The same points, hit point by hit point.
  std::vector<Vector3> points;
};

// The lambda runs once, on the first call, and later calls return the same scene. The pointer is
// never deleted, so the scene's destructors do not run at exit.
Scene& TheScene() {
  static Scene* const scene = [] {
    auto* made = new Scene();
    std::string json = R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-5, 0, -2], "max": [5, 2, 2]}]},
      {"resolution": "geometry", "boxes": [{"min": [-5, 0, -2], "max": [5, 2, 2], "selection": "component01"}]},
      {"resolution": "hitpoints", "points": {)";
    std::string classes;
    for (int h = 0; h < kHitPoints; ++h) {
      json += (h > 0 ? ", " : "") + std::string("\"h") + std::to_string(h) + "\": [";
      for (int p = 0; p < kPoints; ++p) {
        // Hit points stand one unit apart along x, from -4.5 for the first to 4.5 for the last.
        // Point 5 of hit point 0 lands at (-4.4, 0.4, 0.3).
        const float x = -4.5f + static_cast<float>(h) + 0.1f * static_cast<float>(p % 2);
        const float y = 0.2f * static_cast<float>(p / 2);
        const float z = 0.3f * static_cast<float>(p % 3) - 0.3f;
        json += (p > 0 ? ", [" : "[") + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "]";
      }
      json += "]";
      classes += " class H" + std::to_string(h) + " { name = \"h" + std::to_string(h) +
                 "\"; armor = 2; material = -1; passThrough = 0.5; };";
    }
    json += "}}]}";
    std::string error;
    made->model = model_builder::BuildModel(json, "bench\\hits.p3d", error);
    made->model->bankName = InternedString("bench\\hits.p3d");
    made->model->bankFlags = 2;
    // The model is registered under the name the config's model entry gives, plus the extension,
    // before the type that refers to it is made.
    GShapeBank().Names().Add(made->model.Get());
    const std::string text = "class CfgNonAIVehicles { class Bench { simulation = \"alwayshide\"; model = "
                             "\"bench\\hits\"; class HitPoints {" + classes + " }; }; };";
    QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    made->config.ParseStream(in);
    made->bank.SetConfig(&made->config);
    made->type = made->bank.New("Bench");
    made->type->AddShapeUse();
    made->entity = new Entity(nullptr, made->type.Get(), CreationRecord{});
    const Shape* const level = made->model->LevelShape(made->model->hitpointsLevel);
    for (int h = 0; h < kHitPoints; ++h) {
      const IndexSelection& indices = level->namedSelections[made->type->GetHitPoint(h).Selection()].Points().Indices();
      // Positions come from the built level rather than from the JSON, so both benchmarks see the
      // same coordinates. The plain loop finds hit point h at h * kPoints, so each selection must
      // hold exactly kPoints indices.
      for (int p = 0; p < indices.Size(); ++p) made->points.push_back(level->Data()->positions[indices[p]]);
    }
    return made;
  }();
  return *scene;
}

void EntityDistributeHitPointDamage(benchmark::State& state) {
  Scene& scene = TheScene();
  DoDamageResult result;
  for (auto _ : state) {
    result.componentDamage.clear();
    benchmark::DoNotOptimize(
        scene.entity->DistributeHitPointDamage(result, {0.2f, 0.5f, 0.1f}, 0.8f, 1.5f, nullptr, -1));
    benchmark::DoNotOptimize(result.componentDamage.data());
  }
  state.SetItemsProcessed(state.iterations() * kHitPoints);
}
BENCHMARK(EntityDistributeHitPointDamage);

// The same terms over the same points, without the type and the model.
void PlainSpreadLoop(benchmark::State& state) {
  Scene& scene = TheScene();
  const Vector3 hit{0.2f, 0.5f, 0.1f};
  const float e = 1.5f * 1.5f;
  const float f = 1.0f / 1.5f;
  std::vector<float> increments;
  for (auto _ : state) {
    increments.clear();
    float share = 1.0f;
    for (int h = 0; h < kHitPoints; ++h) {
      const Vector3* const p = &scene.points[static_cast<size_t>(h * kPoints)];
      float dmin = 1e30f, dmax = 0.0f, sum = 0.0f;
      Vector3 lo = p[0], hi = p[0];
      for (int i = 0; i < kPoints; ++i) {
        const float d2 = (p[i] - hit).SquaredSize();
        dmin = std::min(dmin, d2);
        dmax = std::max(dmax, d2);
        sum += d2;
        lo = Vector3{std::min(lo.x, p[i].x), std::min(lo.y, p[i].y), std::min(lo.z, p[i].z)};
        hi = Vector3{std::max(hi.x, p[i].x), std::max(hi.y, p[i].y), std::max(hi.z, p[i].z)};
      }
      const Vector3 c = (lo + hi) * 0.5f;
      float far = 0.0f;
      for (int i = 0; i < kPoints; ++i) far = std::max(far, (p[i] - c).SquaredSize());
      const float r = std::max(std::sqrt(far), 0.05f);
      // Full strength up to a distance of 1.5, then falling with the fourth power of distance.
      // With e = 2.25, a squared distance of 4.5 gives 5.0625 / 20.25 = 0.25.
      auto term = [e](float d2) { return e < d2 ? e * e / (d2 * d2) : 1.0f; };
      const float k = (term(dmin) + term(sum / kPoints) + term(dmax)) * 0.33333334f;
      const float rf = r * f;
      const float q = std::min(k * rf * rf * rf * 0.059683103f, 1.0f);
      // As q is capped at 1, each candidate lies between 0.5 and 1, and the smallest one is kept
      // instead of a product.
      share = std::min(share, 1.0f - q + q * 0.5f);
      const float d = k * 0.8f * 0.5f;
      // Hit point 0 has k near 0.011, so d is about 0.004 and nothing is stored. Hit point 1 has k
      // near 0.028 and d about 0.011, so the vector grows to two entries, with a zero left in slot
      // 0.
      if (d >= 0.01f) {
        if (increments.size() < static_cast<size_t>(h + 1)) increments.resize(static_cast<size_t>(h + 1), 0.0f);
        increments[static_cast<size_t>(h)] += d;
      }
    }
    benchmark::DoNotOptimize(share);
    benchmark::DoNotOptimize(increments.data());
  }
  state.SetItemsProcessed(state.iterations() * kHitPoints);
}
BENCHMARK(PlainSpreadLoop);

}  // namespace
