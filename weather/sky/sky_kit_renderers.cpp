/*
 * Steps the sky and clouds through the kit and hands the results to whichever material is set. The
 * sky side forwards time, place and fade tables; the cloud side moves the wind offset, flattens
 * the kit's slices into one vertex list and completes the shader values. Texture sizes are
 * remembered so that only a changed size makes textures again, and the release methods zero them.
 * Calls that need a material do nothing for it while none is set.
 */
#include "weather/sky/sky_kit_renderers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/diagnostics.h"

namespace zrn {

SkyKitSkyRenderer::SkyKitSkyRenderer(SkyKit& kit, bool resizeOnChange, bool makeTextures, bool colourSky)
    : kit_(kit), resizeOnChange_(resizeOnChange), makeTextures_(makeTextures), colourSky_(colourSky) {
  autoBrightnessStrength_ = std::clamp(0.005f, 0.0f, 1.0f);
  SetAutoBrightness(true);
}

void SkyKitSkyRenderer::SetAutoBrightness(bool on) {
  autoBrightness_ = on;
  kit_.SetSkyAutoBrightness(on);
  // The adjustments live in the keyframes, so switching the flag alone would leave the last ones
  // in effect; 1 is the value a new keyframe starts with.
  if (!on) {
    for (int i = 0; i < kit_.SkyKeyframeCount(); ++i) {
      if (SkyKeyframe* k = kit_.SkyKeyframeAt(i)) k->brightnessAdjustment = 1.0f;
    }
  }
}

void SkyKitSkyRenderer::Simulate(float, float timeOfDay, const Vector3& cameraPosition, float sunOrMoon,
                                 const SkyKitDate* date) {
  // Camera, light, place and time go in first, so that the update at the end works with this
  // step's values.
  kit_.SetCameraPosition(cameraPosition);
  kit_.SetSunOrMoon(sunOrMoon);
  SynchronizeTimeAndPlace(timeOfDay, date);
  kit_.UpdateSky(timeOfDay > 1 ? timeOfDay - 1 : timeOfDay);
}

void SkyKitSkyRenderer::SynchronizeTimeAndPlace(float timeOfDay, const SkyKitDate* date) {
  if (date != nullptr) {
    SkyKitDate place = *date;
    // The sign is turned on a copy, so the caller's date stays as it was. A null date leaves the
    // place set earlier.
    place.latitude = -date->latitude;
    kit_.SetDateAndPlace(place);
  }
  // Takes one day off a time past 1, so 1.25 becomes 0.25; exactly 1 stays 1.
  kit_.SetDaytime(timeOfDay > 1 ? timeOfDay - 1 : timeOfDay);
}

void SkyKitSkyRenderer::SetSkyTextureSize(int size) {
  if (!ready_ || sizes_[0] == size) return;
  sizes_[0] = size;
}

void SkyKitSkyRenderer::SetFadeTextureSize(int width, int height, int depth) {
  // A size given before ready_ is dropped, not kept for later. Once ready, the size is stored even
  // without a material, and asking for the same one again makes no textures.
  if (!ready_ || (sizes_[1] == width && sizes_[2] == height && sizes_[3] == depth)) return;
  sizes_[1] = width;
  sizes_[2] = height;
  sizes_[3] = depth;
  if (makeTextures_) CreateFadeTextures();
}

void SkyKitSkyRenderer::CreateFadeTextures() {
  if (!ready_ || !makeTextures_ || material_ == nullptr) return;
  material_->CreateFadeTextures(sizes_[1], sizes_[2], sizes_[3], kSkyKitFadeTextureFormat);
}

void SkyKitSkyRenderer::FillSkyTextures(int32_t index, const float* loss, const float* inscatter) {
  if (!makeTextures_ || material_ == nullptr) return;
  material_->FillFadeTextures(index, loss, inscatter);
}

void SkyKitSkyRenderer::ReleaseSkyTextures() {
  if (material_ != nullptr) material_->ReleaseTextures();
}

void SkyKitSkyRenderer::ReleaseDeviceResources() {
  // Zeroed sizes make the next request count as a change, even for the same size as before. The
  // material's textures are let go separately, by ReleaseSkyTextures.
  std::fill(std::begin(sizes_), std::end(sizes_), 0);
  ready_ = false;
}

SkyKitCloudRenderer::SkyKitCloudRenderer(SkyKit& kit) : kit_(kit) {
  // Only the keyframes present at construction get these values.
  for (int i = 0; i < kit_.CloudKeyframeCount(); ++i) {
    CloudKeyframe* k = kit_.CloudKeyframeAt(i);
    if (k == nullptr) continue;
    k->firstValue = 100;
    k->secondValue = 0.5f;
    k->cloudiness = 0.4f;
    k->cloudBaseKm = 4;
    k->cloudHeightKm = 5;
  }
  kit_.InitCloudGeometry(64, maxCloudDistance);
}

void SkyKitCloudRenderer::Step(float dtDays, float timeScale) {
  // Days to seconds: 0.001 days at scale 1 is 86.4 seconds, so a wind of 10 with a coefficient of
  // 1 moves the offset by 864.
  const float seconds = dtDays * timeScale * 60 * 60 * 24;
  float x = 0;
  float y = 0;
  kit_.WindOffset(x, y);
  x += state_.wind.x * seconds * windSpeedCoef;
  // The wind's z feeds the kit's y, because the kit's ground plane is x and y.
  y += state_.wind.z * seconds * windSpeedCoef;
  kit_.SetWindOffset(x, y);
  kit_.SetChurn(timeScale * churn);
  float skyTime = 0;
  // Without a sky time the clouds are not updated and the shadow keeps its last value.
  if (kit_.SkyTime(skyTime)) {
    kit_.UpdateClouds(skyTime * timeScale);
    // Height moves from y to z for the kit. A visibility of 0.3 then gives a shadow of 0.7.
    const Vector3 point(cameraPosition_.x, cameraPosition_.z, cameraPosition_.y);
    cloudShadow_ = 1 - kit_.CloudVisibility(point, toLight_);
  }
}

void SkyKitCloudRenderer::SetCloudColors(const float first[4], const float second[4]) {
  std::copy(first, first + 4, state_.cloudColors[0]);
  std::copy(second, second + 4, state_.cloudColors[1]);
}

namespace {

// True only when the size is complete and differs from the stored one. Zero means "none made", so
// it can't be requested.
bool TakeSize(int sizes[3], int width, int length, int depth) {
  if (width == 0 || length == 0 || depth == 0) return false;
  if (sizes[0] == width && sizes[1] == length && sizes[2] == depth) return false;
  sizes[0] = width;
  sizes[1] = length;
  sizes[2] = depth;
  return true;
}

}  // namespace

bool SkyKitCloudRenderer::SetCloudTextureSize(int width, int length, int depth) {
  // True reports a new size, not that textures exist: without a material the size is stored and
  // nothing is made.
  if (!TakeSize(cloudSizes_, width, length, depth)) return false;
  CreateCloudTextures();
  return true;
}

bool SkyKitCloudRenderer::SetSecondTextureSize(int width, int length, int depth) {
  if (!TakeSize(secondSizes_, width, length, depth)) return false;
  CreateSecondTextures();
  return true;
}

void SkyKitCloudRenderer::CreateCloudTextures() {
  if (material_ == nullptr) return;
  material_->CreateCloudTextures(cloudSizes_[0], cloudSizes_[1], cloudSizes_[2], kSkyKitCloudTextureFormat);
}

void SkyKitCloudRenderer::CreateSecondTextures() {
  if (material_ == nullptr) return;
  material_->CreateSecondTextures(secondSizes_[0], secondSizes_[1], secondSizes_[2], kSkyKitCloudTextureFormat);
}

void SkyKitCloudRenderer::FillCloudTexture(int32_t slice, const uint32_t* texels, int32_t count) {
  if (material_ != nullptr) material_->FillCloudTexture(slice, texels, count);
}

void SkyKitCloudRenderer::ReleaseCloudTextures() {
  if (material_ != nullptr) material_->ReleaseCloudTextures();
}

int32_t SkyKitCloudRenderer::FillSecondTexture(int32_t index, const uint32_t* texels, int32_t count) {
  // With no material every texel counts as not taken.
  return material_ != nullptr ? material_->FillSecondTexture(index, texels, count) : count;
}

namespace {

void Copy3(float (&to)[3], const Vector3& from) {
  to[0] = from.x;
  to[1] = from.y;
  to[2] = from.z;
}

void Copy3(float (&to)[3], const Color& from) {
  to[0] = from.r;
  to[1] = from.g;
  to[2] = from.b;
}

// What a vertex carries of the kit's: all but the light colour.
SkyKitCloudVertex48 Unlit(const SkyKitGeometryVertex& vertex, float distance) {
  SkyKitCloudVertex48 out{};
  Copy3(out.position, vertex.position);
  Copy3(out.second, vertex.second);
  out.distance = distance;
  out.further[0] = vertex.further[0];
  out.further[1] = vertex.further[1];
  return out;
}

}  // namespace

// Joins all slices into one list, vertices48_ or vertices72_ by litOnDevice, and returns its
// length. Each slice repeats its first and last vertex, so a slice of two strips with 4 vertices
// each gives 10; drawn as one triangle strip, the repeats collapse the triangles between slices.
int32_t SkyKitCloudRenderer::FillVertices(const SkyKitView& view, bool litOnDevice) {
  vertices48_.clear();
  vertices72_.clear();
  if (!kit_.HasCloudGeometry()) return 0;
  // The time step since the last call in sky time; none on the first call
  // or when time went back.
  float skyTime = 0;
  float step = 0;
  if (kit_.SkyTime(skyTime)) {
    if (hasLastSkyTime_ && skyTime >= lastSkyTime_) step = (skyTime - lastSkyTime_) * kit_.CloudTimeFactor();
    hasLastSkyTime_ = true;
    // Stored even when time went back, so the next step is measured from the new time.
    lastSkyTime_ = skyTime;
  }
  // Inscatter is asked for only when the vertices will carry it.
  kit_.MakeCloudGeometry(view.position, view, step, !litOnDevice);
  const int32_t steps = std::max(kit_.CloudElevationSteps(), 0);
  lightTable_.resize(static_cast<size_t>(steps), Color(0, 0, 0, 0));
  const float cameraKm = view.position.y * 0.001f;
  const float topKm = (kit_.CloudBaseZ() + kit_.CloudHeight()) * 0.001f;
  int32_t written = 0;
  // Checked before each write, so the count can't pass the limit; a slice cut short gets no
  // closing vertex.
  const auto full = [&] { return written >= kMaxCloudVertices; };
  const auto write = [&](const SkyKitCloudVertex48& vertex, const SkyKitGeometryVertex& from, bool lit) {
    if (litOnDevice) {
      vertices48_.push_back(vertex);
    } else {
      SkyKitCloudVertex72 out{};
      out.lit = vertex;
      if (lit) {
        Copy3(out.loss, kit_.Loss(from.position));
        Copy3(out.inscatter, kit_.Inscatter(from.position));
      }
      vertices72_.push_back(out);
    }
    ++written;
  };
  SkyKitCloudSlice slice;
  for (int32_t s = 0; s < kit_.CloudSliceCount() && !full(); ++s) {
    slice.strips.clear();
    if (!kit_.MakeCloudSlice(s, slice)) continue;
    for (int32_t j = 0; j < steps; ++j) {
      // Steps run from one slice distance below the camera to just under one above. With 4 steps,
      // 2000 m and a camera at 1.5 km, the altitudes are 0 (raised from -0.5), 0.5, 1.5 and 2.5
      // km, if the cloud top allows.
      const float spread = (2.0f * static_cast<float>(j) / static_cast<float>(steps) - 1.0f) * 0.001f * slice.distance;
      const float altitude = std::min(std::max(0.0f, cameraKm + spread), topKm);
      lightTable_[static_cast<size_t>(j)] = kit_.SkyLightColour(altitude);
    }
    // Null until the slice's first vertex is written, so it also marks the slice's start. It
    // points into slice.strips and is stale once they are cleared.
    const SkyKitGeometryVertex* last = nullptr;
    for (const std::vector<SkyKitGeometryVertex>& strip : slice.strips) {
      for (const SkyKitGeometryVertex& vertex : strip) {
        if (full()) break;
        SkyKitCloudVertex48 out = Unlit(vertex, slice.distance);
        if (last == nullptr) {
          write(out, vertex, false);
          if (full()) break;
        }
        // An elevation outside the table takes the nearest end; with no steps the light stays
        // black.
        if (steps > 0) Copy3(out.light, lightTable_[static_cast<size_t>(std::clamp(vertex.elevation, 0, steps - 1))]);
        write(out, vertex, true);
        last = &vertex;
      }
    }
    if (last != nullptr && !full()) {
      SkyKitCloudVertex48 end{};
      Copy3(end.position, last->position);
      write(end, *last, false);
    }
  }
  return written;
}

int32_t SkyKitCloudRenderer::UpdateSkyWeatherGeometry(const SkyKitView& view) {
  if (material_ == nullptr) return 0;
  const bool litOnDevice = kit_.CloudsLitOnDevice();
  vertices48_.reserve(kMaxCloudVertices);
  const int32_t count = FillVertices(view, litOnDevice);
  // Fewer than three vertices make no triangle, so the material is left untouched.
  if (count > 2) {
    if (litOnDevice) {
      material_->SetVertices(vertices48_.data(), count);
    } else {
      ErrF("Not implemented yet.");
    }
    material_->SetVertexFlags(litOnDevice, kit_.CloudSecondFlag());
    UpdateShaderParameters(view, false);
  }
  return count;
}

namespace {

float InverseExtent(float extent) {
  return extent > 0 ? 1.0f / extent : 0.0f;
}

// The volume's scales and origin as the cloud shader places its texture.
void PlaceCloudVolume(const SkyKit& kit, SkyKitCloudShaderParameters& values) {
  values.volumeScales[0] = InverseExtent(kit.CloudWidth());
  values.volumeScales[1] = InverseExtent(kit.CloudLength());
  values.volumeScales[2] = InverseExtent(kit.CloudHeight());
  // The same offset that Step advances, so the volume's texture drifts with the wind.
  kit.WindOffset(values.volumeOrigin[0], values.volumeOrigin[1]);
  values.volumeOrigin[2] = kit.CloudBaseZ();
}

}  // namespace

void SkyKitCloudRenderer::UpdateShaderParameters(const SkyKitView& view, bool zeroFractalScales) {
  if (material_ == nullptr) return;
  SkyKitCloudShaderParameters values;
  // Must come first: the lines below scale or replace what the kit writes here.
  kit_.CloudShaderValues(view, values);
  // Bounds the loop below to the four-element array.
  values.lightningCount = std::clamp(values.lightningCount, 0, 4);
  for (int32_t i = 0; i < values.lightningCount; ++i) values.lightningBrightness[i] *= 0.1f;
  values.lightningFixed = 20.0f;
  PlaceCloudVolume(kit_, values);
  if (zeroFractalScales) std::fill(std::begin(values.fractalScales), std::end(values.fractalScales), 0.0f);
  values.cameraPosition = view.position;
  values.directLightResponse *= directLightCoef;
  values.indirectLightResponse *= indirectLightCoef;
  values.fogStart = fogStart;
  // A fog from 1000 to 5000 gives 0.00025; an empty or reversed range gives 1 instead of dividing
  // by zero.
  values.fogInverseRange = fogEnd - fogStart > 0 ? 1.0f / (fogEnd - fogStart) : 1.0f;
  material_->SetShaderParameters(values);
}

void SkyKitCloudRenderer::ReleaseDeviceResources() {
  std::fill(std::begin(cloudSizes_), std::end(cloudSizes_), 0);
  std::fill(std::begin(secondSizes_), std::end(secondSizes_), 0);
}

// A soft edge shaped by a circle's arc: 0 up to about x = 0.32, 0.5 at x = 0.5 and 1 at x = 1. The
// inner max keeps the root real for x outside 0 to 2.
float CircleFilter(float x) {
  constexpr float kEdge = 0.134f;
  const float d = 1 - x;
  const float root = std::sqrt(std::max(0.0f, 1 - d * d));
  return std::clamp((root - (1 - kEdge)) * (0.5f / kEdge) + 0.5f, 0.0f, 1.0f);
}

SkyKitTextureNames::Names SkyKitTextureNames::Next(const char* name) {
  Names names{};
  // One number serves both names, so a pair can be matched: counter 3 and "Sky" give
  // SkyKitGpu_3(Sky) and SkyKitSys_3(Sky). Long names are cut to the buffer.
  const int n = counter_++;
  std::snprintf(names.device, sizeof names.device, "SkyKitGpu_%d(%s)", n, name != nullptr ? name : "");
  std::snprintf(names.system, sizeof names.system, "SkyKitSys_%d(%s)", n, name != nullptr ? name : "");
  return names;
}

int64_t TexelOffset(int64_t index, int texelSize, int width, int height, int64_t rowPitch, int64_t slicePitch) {
  const int64_t slice = static_cast<int64_t>(width) * height;
  if (slice <= 0) return 0;
  // Rows and slices may be padded, so index times size is not enough. At 4 by 2 texels of 4 bytes
  // with pitches 32 and 64, index 13 is slice 1, row 1, column 1: 64 + 32 + 4 = 100.
  const int64_t inSlice = index % slice;
  return (inSlice / width) * rowPitch + (index / slice) * slicePitch + texelSize * (inSlice % width);
}

}  // namespace zrn
