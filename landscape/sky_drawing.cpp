// The sky of one view (dome, stars, sun and halo, moon, rainbow, horizon)
// and the cloud field: three layers of cloud models on a pseudo-random
// 6000 m grid that drifts with time and follows the camera with parallax.
// The same layout gives the cloud cover of the sun, the one part the
// server runs (every frame, from the scene's lighting).

#include <algorithm>
#include <cmath>

#include "core/profiler/profiler.h"
#include "core/random/integer_hash.h"
#include "landscape/landscape.h"
#include "landscape/sky_drawing.h"
#include "models/model_editing.h"

namespace {

// Places and draws the sky around the camera and works out how much cloud hides the light. CloudAt
// derives each cloud from its cell, layer and model alone, so the drawn field and the cloud cover
// both work from it without storing a layout. DrawSkyBox runs the sky objects first and the clouds
// over them, then the horizon outside the sky bracket. The cloud cache moves its instances from
// frame to frame and rebuilds them only when the view needs cells it does not hold; the cover
// value is likewise kept until it is marked stale.
constexpr float kSkyPi = 3.1415927f;

// Callers subtract 0.5 first to get the whole number below: 2.7 becomes 2.2 and rounds to 2.
int CloudRound(float value) { return static_cast<int>(std::lrint(value)); }

Matrix4 SkyPlaced(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

// Scaled about the vertical axis by the turn.
Matrix4 TurnedAndScaled(float turn, float scale, const Vector3& position) {
  Matrix4 transform;
  transform.SetRotationY(turn);
  transform.orientation.SetColumn(0, transform.orientation.Column(0) * scale);
  transform.orientation.SetColumn(1, transform.orientation.Column(1) * scale);
  transform.orientation.SetColumn(2, transform.orientation.Column(2) * scale);
  transform.position = position;
  return transform;
}

float ModelRadius(const Ref<Object>& cloud) {
  // A missing cloud or shape has radius 0, which makes the cover calculation skip that model.
  return cloud && cloud->GetShape() != nullptr ? cloud->GetShape()->boundingSphere : 0.0f;
}

Vector3 LayerDrift(int layer, float cloudTime) {
  const CloudLayer& l = kCloudLayers[layer];
  return {cloudTime * l.rateX * kCloudCell, 0.0f, cloudTime * l.rateZ * kCloudCell};
}

GridRect ShiftedRect(const GridRect& rect, int layer, float cloudTime) {
  const CloudLayer& l = kCloudLayers[layer];
  // Drift carries clouds forwards, so the cells now in view are those further back. At a drift of
  // 2.3 cells, dx is -2, and cell -2 appears at 0.3.
  const int dx = -CloudRound(cloudTime * l.rateX - 0.5f);
  const int dz = -CloudRound(cloudTime * l.rateZ - 0.5f);
  return {rect.xBeg + dx, rect.zBeg + dz, rect.xEnd + dx, rect.zEnd + dz};
}

bool Inside(const GridRect& inner, const GridRect& outer) {
  return inner.xBeg >= outer.xBeg && inner.zBeg >= outer.zBeg && inner.xEnd <= outer.xEnd && inner.zEnd <= outer.zEnd;
}

float NearestPart(const Vector3& position, const Vector3& camera, float reach) {
  const Vector3 d = position - camera;
  // Squared distance to the near side of a sphere, and 0 inside it: 100 m away with a reach of 30
  // gives 4900.
  const float distance = std::max(std::sqrt(d.Dot(d)) - reach, 0.0f);
  return distance * distance;
}

// The object of the sky placed at the position plus its model's centre
// offset.
Matrix4 AtCentre(const Object& object, const Vector3& position) {
  const LODShape* const shape = object.GetShape();
  return SkyPlaced(position + (shape != nullptr ? shape->boundingCenter : Vector3()));
}

// Scales of objects near the horizon: larger as they sink.
float HorizonScale(float y) { return (std::asin(1.0f - std::fabs(y)) * (2.0f / kSkyPi) * 0.4f + 1.0f) * 0.01f; }

Matrix4 FacingAlong(const Vector3& direction, const Vector3& up, const Vector3& position, float scale) {
  Matrix4 transform;
  transform.SetDirectionAndUpAt(direction, up);
  transform.orientation.SetColumn(0, transform.orientation.Column(0) * scale);
  transform.orientation.SetColumn(1, transform.orientation.Column(1) * scale);
  transform.orientation.SetColumn(2, transform.orientation.Column(2) * scale);
  transform.position = position;
  return transform;
}

}  // namespace

CloudCell CloudAt(int cx, int cz, int layer, int model) {
  // Layers run from 0 to 2, so layer + 3 * model differs for each pair and no two fields share a
  // pattern. Layer 2 of model 1 gives 5, layer 0 of model 2 gives 6.
  const int32_t h = HashMix3(cx, cz, layer + 3 * model);
  CloudCell cell;
  cell.random[0] = RandomFromSeed(h);
  // Values below 0.125 hold a cloud: 0.12 scales to 3.84 and rounds to 3, which is present, while
  // 0.13 scales to 4.16 and rounds to 4, which is not.
  cell.present = CloudRound(cell.random[0] * 32.0f - 0.5f) < 4;
  // Seven cells in eight hold no cloud: their other values are not needed.
  if (!cell.present) return cell;
  // The first value used h itself, so these seeds start at h + 1. Values 1 and 2 shift the cloud
  // within its cell and value 3 turns it.
  for (int k = 1; k < 4; ++k) cell.random[k] = RandomFromSeed(h + k);
  return cell;
}

void Landscape::MarkCloudCoverStale() { _cloudCoverStale = true; }

float Landscape::CloudCover(const Vector3& point, const Vector3& towardsLight) {
  // Until the value is marked stale the arguments are ignored, and a different point or direction
  // gets the previous answer.
  if (!_cloudCoverStale) return _cloudCover;
  _cloudCoverStale = false;
  _cloudCover = ComputeCloudCover(point, towardsLight);
  return _cloudCover;
}

float Landscape::ComputeCloudCover(const Vector3& p, const Vector3& d) const {
  // A light near or below the horizon counts as uncovered. The test also keeps the division by d.y
  // below well away from zero.
  if (!(d.y > 0.1f)) return 0.0f;
  const CloudValues values = _weather->Clouds();
  const float cloudTime = _weather->CloudTime();
  float clear = 1.0f;
  for (int layer = 0; layer < CloudsCache::kLayers; ++layer) {
    const float height = values.height * kCloudLayers[layer].heightFactor;
    const Vector3 drift = LayerDrift(layer, cloudTime);
    // The multiple of d at which the ray reaches the layer's height. From y = 0 to a layer at 1200
    // with d.y = 0.6 it is 2000.
    const float u = (height - p.y) / d.y;
    const float hx = p.x + u * d.x;
    const float hz = p.z + u * d.z;
    float b = 1.0f;
    for (int model = 0; model < CloudsCache::kModels; ++model) {
      const float reach = values.size * 0.70710677f * 0.6f * ModelRadius(_clouds[static_cast<size_t>(model)]);
      if (!(reach > 0.0f)) continue;
      const int x0 = CloudRound(hx / kCloudCell - 0.5f) - 2;
      const int x1 = CloudRound(hx / kCloudCell + 0.5f) + 2;
      const int z0 = CloudRound(hz / kCloudCell - 0.5f) - 2;
      const int z1 = CloudRound(hz / kCloudCell + 0.5f) + 2;
      for (int cz = z0; cz <= z1; ++cz) {
        for (int cx = x0; cx <= x1; ++cx) {
          const CloudCell cell = CloudAt(cx, cz, layer, model);
          if (!cell.present) continue;
          const float ox = static_cast<float>(cx) * kCloudCell + cell.random[1] * 3000.0f + drift.x - hx;
          const float oz = static_cast<float>(cz) * kCloudCell + cell.random[2] * 3000.0f + drift.z - hz;
          const float distance = std::sqrt(ox * ox + oz * oz);
          // A cloud hides the light fully within half its reach and fades out towards its edge:
          // with a reach of 400, a distance of 300 leaves 0.5. Within a layer only the darkest
          // cloud counts, while layers multiply.
          if (distance <= reach) b = std::min(b, std::max(2.0f * distance / reach - 1.0f, 0.0f));
        }
      }
    }
    clear *= b;
  }
  // Fades the result in from 0 at d.y = 0.1 to full strength at 0.3, so d.y = 0.2 halves it and
  // nothing jumps at either limit.
  return (1.0f - clear) * (d.y > 0.3f ? 1.0f : (d.y - 0.1f) * 5.0f);
}

void CloudsCache::Calculate(const Landscape& landscape, const GridRect& rect, const SkyScene& scene) {
  const ProfilerScope scope("lDClG", "CloudsCache::Calculate");
  const Weather& weather = landscape.GetWeather();
  const CloudValues values = weather.Clouds();
  const float cloudTime = weather.CloudTime();
  const Vector3 camera = scene.CameraPosition();
  const float brightness = scene.Lighting().brightness * values.bright;
  const float colour[4] = {brightness, brightness, brightness, values.alpha};
  const float scale = 0.2f * values.size;
  // Instances can be reused only if the cells now needed lie within the cached rectangle of each
  // layer. A single layer drifting out rebuilds them all.
  bool incremental = built;
  for (int layer = 0; layer < kLayers && incremental; ++layer) {
    incremental = Inside(ShiftedRect(rect, layer, cloudTime), layers[static_cast<size_t>(layer)].rect);
  }
  // Both paths take minimums into this array, so it is reset for each call.
  nearestDistance2.fill(std::numeric_limits<float>::max());
  if (incremental) {
    std::array<Vector3, kLayers> delta;
    for (int layer = 0; layer < kLayers; ++layer) {
      CloudLayerState& state = layers[static_cast<size_t>(layer)];
      const Vector3 drift = LayerDrift(layer, cloudTime);
      // This is the change in the rebuild path's position formula since the last call, so the
      // factors 0.2 and 0.8 must match there. A camera move of 100 m shifts the clouds by 80 m,
      // and they seem to pass by only 20 m.
      delta[static_cast<size_t>(layer)] = (drift - state.drift) * 0.2f + (camera - state.camera) * 0.8f;
      state.drift = drift;
      state.camera = camera;
    }
    for (int model = 0; model < kModels; ++model) {
      const float reach = scale * ModelRadius(landscape._clouds[static_cast<size_t>(model)]);
      for (CloudInstance& instance : instances[static_cast<size_t>(model)]) {
        const Vector3 moved = instance.transform.position + delta[static_cast<size_t>(instance.layer)];
        // The matrix is rebuilt from the stored turn rather than adjusted, because the cloud size
        // may have changed since the last frame.
        instance.transform = TurnedAndScaled(instance.rotation, scale, moved);
        std::copy(colour, colour + 4, instance.colour);
        nearestDistance2[static_cast<size_t>(model)] =
            std::min(nearestDistance2[static_cast<size_t>(model)], NearestPart(moved, camera, reach));
      }
    }
    return;
  }
  for (std::vector<CloudInstance>& list : instances) list.clear();
  for (int layer = 0; layer < kLayers; ++layer) {
    CloudLayerState& state = layers[static_cast<size_t>(layer)];
    state.rect = ShiftedRect(rect, layer, cloudTime);
    state.drift = LayerDrift(layer, cloudTime);
    state.camera = camera;
    const float height = values.height * kCloudLayers[layer].heightFactor;
    for (int model = 0; model < kModels; ++model) {
      std::vector<CloudInstance>& list = instances[static_cast<size_t>(model)];
      const float reach = scale * ModelRadius(landscape._clouds[static_cast<size_t>(model)]);
      for (int cz = state.rect.zBeg; cz < state.rect.zEnd; ++cz) {
        for (int cx = state.rect.xBeg; cx < state.rect.xEnd; ++cx) {
          const CloudCell cell = CloudAt(cx, cz, layer, model);
          // The limit applies to each model across all layers, so when it is reached the later
          // layers lose clouds first.
          if (!cell.present || list.size() >= kMaxInstances) continue;
          const Vector3 cloud(static_cast<float>(cx) * kCloudCell + cell.random[1] * 3000.0f + state.drift.x, height,
                              static_cast<float>(cz) * kCloudCell + cell.random[2] * 3000.0f + state.drift.z);
          // Draws the cloud at a fifth of its distance from the camera. With the camera at 1000
          // and the cloud at 6000 the result is 2000, and since the models are scaled by 0.2 as
          // well, it looks as large as a full-size cloud at 6000.
          const Vector3 position = cloud * 0.2f + camera * 0.8f;
          CloudInstance& instance = list.emplace_back();
          instance.layer = layer;
          instance.rotation = cell.random[3] * kSkyPi;
          instance.transform = TurnedAndScaled(instance.rotation, scale, position);
          std::copy(colour, colour + 4, instance.colour);
          nearestDistance2[static_cast<size_t>(model)] =
              std::min(nearestDistance2[static_cast<size_t>(model)], NearestPart(position, camera, reach));
        }
      }
    }
  }
  for (std::vector<CloudInstance>& list : instances) {
    // Gives memory back only when less than a quarter is used, so small changes in the cloud count
    // do not cause repeated allocation.
    if (list.capacity() > 4 * list.size() && list.capacity() > 8) list.shrink_to_fit();
  }
  built = true;
}

void Landscape::DrawClouds(const SkyScene& scene, SkyEngine& engine) {
  const ProfilerScope scope("lDClo", "Landscape::DrawClouds");
  if (!(_weather->Clouds().alpha >= 0.001f)) return;
  GridRect rect = scene.VisibleRect(20000.0f, kCloudCell);
  // One extra cell on each side, because clouds are shifted from their grid points and would
  // otherwise appear suddenly at the edge.
  rect = {rect.xBeg - 1, rect.zBeg - 1, rect.xEnd + 1, rect.zEnd + 1};
  _cloudsCache->Calculate(*this, rect, scene);
  for (int model = 0; model < CloudsCache::kModels; ++model) {
    engine.DrawClouds(model, _cloudsCache->instances[static_cast<size_t>(model)],
                      _cloudsCache->nearestDistance2[static_cast<size_t>(model)]);
  }
}

void Landscape::DrawSkyObjects(const SkyScene& scene, SkyEngine& engine, bool skipRainbow) {
  const Vector3 camera = scene.CameraPosition();
  const SkyLighting light = scene.Lighting();
  const Vector3& d = light.sunDirection;
  const Vector3& m = light.moonDirection;
  const CloudValues values = _weather->Clouds();
  if (_skyObject) {
    SkyDraw sky{_skyObject.Get(), AtCentre(*_skyObject, camera), _skyMaterial.Get(), 1.0f, 1.0f};
    // The draw is passed as a function so that textures can be exchanged just before it and
    // restored just after.
    SkyTextureFallback(*_skyObject, _skyMaterial.Get(), [&] { engine.Draw(sky); });
  }
  const float sunScale = HorizonScale(d.y);
  // The direction points from the sun to the ground, so a negative y means the sun is up, and
  // subtracting d * 120 places the halo towards it. Slightly positive values keep it drawn just
  // below the horizon.
  if (_sunHaloObject && d.y < 0.02f) {
    engine.Draw({_sunHaloObject.Get(), FacingAlong(d, Vector3(0, 1, 0), camera - d * 120.0f, sunScale), nullptr,
                 values.through, sunScale});
  }
  if (_moonObject && m.y < 0.02f) {
    const float moonScale = HorizonScale(m.y);
    engine.Draw({_moonObject.Get(), FacingAlong(m, light.moonUp, camera - m * 120.0f, moonScale), nullptr, 1.0f,
                 moonScale});
  }
  // Stars vanish before the sky is fully overcast: a through value of 0.5 leaves a quarter, and a
  // third or less leaves nothing.
  const float starAlpha = (values.through * 1.5f - 0.5f) * light.starVisibility;
  if (_starsObject && starAlpha >= 0.01f) {
    Matrix4 stars = AtCentre(*_starsObject, camera);
    stars.orientation = light.starOrientation;
    engine.Draw({_starsObject.Get(), stars, nullptr, starAlpha, 1.0f});
  }
  // The rainbow is at full strength while the sun is well up and fades as it sets: 1 at d.y =
  // -0.05, 0.5 at -0.025 and 0 at the horizon.
  const float u = d.y < -0.05f ? 1.0f : (d.y > 0.0f ? 0.0f : 1.0f - (d.y + 0.05f) * 20.0f);
  const float rainbow = values.through * _weather->RainDensity() * 0.35f * u;
  if (_rainbowObject && rainbow >= 0.01f && !skipRainbow) {
    // Adding d puts the rainbow on the side opposite the sun.
    engine.Draw({_rainbowObject.Get(), FacingAlong(d, Vector3(0, 1, 0), camera + d * 10.0f, 1.0f), nullptr,
                 std::min(rainbow, 1.0f), 1.0f});
  }
}

void Landscape::DrawHorizon(const SkyScene& scene, SkyEngine& engine) {
  if (!_horizonObject || _horizonObject->GetShape() == nullptr) return;
  Shape* const first = model_editing::FirstLevel(*_horizonObject->GetShape());
  if (first == nullptr || first->Sections().Size() == 0) return;
  const Vector3 camera = scene.CameraPosition();
  const Vector3 offset = _horizonObject->GetShape()->boundingCenter;
  // The horizon follows only 95.5 percent of the camera's height, so it sinks as the camera
  // climbs: at 1000 m it sits 45 m lower.
  const Vector3 at(camera.x + offset.x, camera.y * (1.0f - 0.045f) + offset.y, camera.z + offset.z);
  SkyDraw horizon{_horizonObject.Get(), SkyPlaced(at), _horizonMaterial.Get(), 1.0f, 1.0f};
  SkyTextureFallback(*_horizonObject, _horizonMaterial.Get(), [&] { engine.Draw(horizon); });
}

void Landscape::DrawSkyBox(const SkyScene& scene, SkyEngine& engine, bool secondaryPass) {
  const ProfilerScope scope("lDSky", "Landscape::DrawSkyBox");
  engine.BeginSky(10.0f, 7000.0f);
  DrawSkyObjects(scene, engine, false);
  DrawClouds(scene, engine);
  engine.EndSky();
  if (!secondaryPass) DrawHorizon(scene, engine);
}

float Landscape::SunPixelArea(const SkyScene& scene) const {
  if (!_sunObject || _sunObject->GetShape() == nullptr) return 0.0f;
  const Vector3 d = scene.Lighting().sunDirection;
  if (!(d.y < 0.02f)) return 0.0f;
  const LODShape& sun = *_sunObject->GetShape();
  constexpr float kScale = 0.01f;
  // The factor 0.7071 is squared below and cancels against the 2.0, so the result is the
  // projection area times the squared ratio of scaled radius to distance, times the coverage.
  const float k = sun.boundingSphere * kScale * 0.70710677f;
  const Vector3 offset = d * -120.0f;
  const float distance2 = std::max(offset.Dot(offset), 1e-6f);
  // The top byte of the model's colour is its alpha, so 0x80 counts as about half covered.
  const float coverage = static_cast<float>(sun.color >> 24) / 255.0f;
  return scene.ProjectionArea() * k * k / distance2 * 2.0f * coverage;
}

void SkyTextureFallback(const Object& object, const TexMaterial* material, const std::function<void()>& draw) {
  LODShape* const shape = object.GetShape();
  Shape* const first = shape != nullptr ? model_editing::FirstLevel(*shape) : nullptr;
  TexMaterial* const own = const_cast<TexMaterial*>(material);
  // With no sections or no material there is nothing to exchange, but the object is still drawn.
  if (first == nullptr || first->Sections().Size() == 0 || own == nullptr) {
    draw();
    return;
  }
  const Ref<Texture> modelTexture = first->Sections()[0].texture;
  const Ref<Texture> materialTexture = own->stages[1].texture;
  const auto ready = [](const Ref<Texture>& t) { return t && t->PrepareForDrawing(0.0f, 0.0f, 0.0f); };
  std::vector<Ref<Texture>> sectionTextures;
  bool swappedMaterial = false;
  // Textures are exchanged only when exactly one of the two is ready; the ready one stands in for
  // the other during this draw. If both or neither are ready, nothing changes.
  if (!ready(modelTexture) && ready(materialTexture)) {
    for (ShapeSection& s : first->Sections()) {
      sectionTextures.push_back(s.texture);
      s.texture = materialTexture;
    }
  } else if (!ready(materialTexture) && ready(modelTexture)) {
    own->stages[1].texture = modelTexture;
    swappedMaterial = true;
  }
  draw();
  // The model and the material are shared objects, so the exchange must be undone after the draw.
  // Sections are matched by index, so the draw must not add, remove or reorder them.
  for (size_t i = 0; i < sectionTextures.size(); ++i) first->Sections()[static_cast<int32_t>(i)].texture = sectionTextures[i];
  if (swappedMaterial) own->stages[1].texture = materialTexture;
}
