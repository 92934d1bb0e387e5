// The drawing services around the terrain pass: the terrain shadow map's
// cascades, the depth-only pass of terrain and clutter drawn before the
// scene, the heat-haze post effect, and the glow of a point light drawn
// with the sky's point model.

#include <algorithm>
#include <cfloat>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "landscape/ground_drawing.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "models/lod_shape.h"
#include "objects/object.h"

namespace shadow_drawing {

// Each method here takes its distances and settings from the scene or its arguments, switches
// engine state on, issues the draws and switches the state back, so the calls form brackets that
// have to stay paired. The methods keep no state of their own between calls.
constexpr int kCascades = 4;
constexpr int kRainCascade = 4;
constexpr float kRainDensityLimit = 0.001f;
constexpr float kMinDepthPrimeDistance = 100.0f;
constexpr int32_t kHeatHazeEffect = 44;
constexpr int32_t kHeatHazeNoiseTexture = 44;
constexpr uint32_t kPointClipFlags = 61;

}  // namespace shadow_drawing

void Landscape::DrawRectShadowBuffer(const GroundScene& scene, GroundEngine& engine) {
  const ProfilerScope scope("sssmC", "Landscape::DrawRectShadowBuffer");
  namespace sd = shadow_drawing;
  if (engine.HasShadowBuffer()) {
    // Each cascade a third of the one beyond it.
    float limits[sd::kCascades + 1];
    // Cascade 0 is the farthest. A shadow distance of 270 gives limits 270, 90, 30, 10 and 0, so
    // cascade 0 covers 90 to 270 and cascade 3 covers 0 to 10.
    limits[0] = scene.ShadowDistance();
    for (int n = 1; n < sd::kCascades; ++n) limits[n] = limits[n - 1] / 3.0f;
    limits[sd::kCascades] = 0.0f;
    // Runs from the nearest cascade to the farthest. Each range starts where the nearer one ends,
    // which leaves no gap between them.
    for (int n = sd::kCascades - 1; n >= 0; --n) {
      engine.SetCascadeLimit(n, scene.CascadeValue(n), limits[n], n == sd::kCascades - 1);
      engine.SetCascadeRange(n, limits[n + 1], limits[n], n == 0);
    }
  } else {
    engine.NoShadowBuffer();
  }
  // Rain uses the slot after the shadow cascades and is set independently of them, so it can be
  // active without a shadow buffer.
  if (engine.HasRainShadow() && _weather->RainDensity() > sd::kRainDensityLimit) {
    engine.SetCascadeRange(sd::kRainCascade, scene.CascadeValue(sd::kRainCascade), engine.RainShadowLimit(), true);
  }
}

GridRect Landscape::PrimeDepthBuffer(const GroundScene& scene, GroundEngine& engine, int32_t pass, bool flag,
                                     bool clutterFlag, bool first) {
  const ProfilerScope scope("DrawDepthPrime", "Landscape::PrimeDepthBuffer");
  namespace sd = shadow_drawing;
  // The distance is at least 100, so nearby ground is still primed when shadows are short or off.
  // The same rectangle is returned to the caller.
  const GridRect rect = VisibleSegmentRect(scene, std::max(scene.ShadowDistance(), sd::kMinDepthPrimeDistance));
  engine.SetDepthSetting(pass);
  engine.BeginDepthPass(pass, flag);
  engine.SetDepthPrimed(true, -1);
  engine.SetDepthBias(pass);
  DrawGround(rect, rect, scene, engine, false, true);
  // Pass 0 or a first call is what the engine is told when it decides about clutter. The clutter
  // list is ended only if clutter was drawn.
  if (engine.ClutterInDepthPass(pass == 0 || first)) {
    DrawGroundClutter(scene, engine, FLT_MAX, clutterFlag);
    engine.EndClutterList();
  }
  engine.SetDepthPrimed(false, -1);
  engine.EndDepthPass();
  return rect;
}

void Landscape::DrawHeatHazeEffect(const GroundScene& scene, GroundEngine& engine) {
  namespace sd = shadow_drawing;
  // All the early exits come before the depth state is switched, so none of them can leave it on.
  if (!scene.HeatHaze()) return;
  const Ref<Texture> noise = engine.DefaultTexture(sd::kHeatHazeNoiseTexture);
  if (!noise) {
    LstF("Landscape::DrawHeatHazeEffect() failed, no HeatHazeNoiseTexture");
    return;
  }
  if (!engine.SetUpPostEffect(sd::kHeatHazeEffect, noise.Get(), 0.0f, 100.0f)) return;
  engine.SetDepthPrimed(true, -1);
  engine.DrawPostEffect(sd::kHeatHazeEffect);
  engine.SetDepthPrimed(false, -1);
}

void Landscape::DrawPoint(GroundEngine& engine, int32_t pass, const Vector3& position, float size,
                          const Color& colour, float value) {
  const ProfilerScope scope("POINT", "Landscape::DrawPoint");
  if (!_pointObject) return;
  const LODShape* const model = _pointObject->GetShape();
  GroundPointDraw draw;
  draw.object = _pointObject.Get();
  draw.transform = kIdentityMatrix4;
  draw.transform.position = position + (model != nullptr ? model->boundingCenter : Vector3());
  const float scale = engine.PointScale();
  // The size is expressed in units of the engine's point scale: size 2 at scale 0.5 stores 4. A
  // zero scale stores 0 and avoids the division.
  draw.emission[3] = scale != 0.0f ? size / scale : 0.0f;
  draw.colour[0] = colour.r;
  draw.colour[1] = colour.g;
  draw.colour[2] = colour.b;
  draw.colour[3] = 1.0f;
  draw.pass = pass;
  draw.clipFlags = shadow_drawing::kPointClipFlags;
  draw.value = value;
  engine.DrawPoint(draw);
}
