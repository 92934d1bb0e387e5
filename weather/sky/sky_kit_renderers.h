#pragma once
// The wrappers of the kit's sky and cloud renderers: they set the kit up,
// step it each frame for the sky weather driver, keep the kit's sky in step
// with the game's date, time and latitude, move the clouds with the game
// wind, keep the texture sizes the kit asks for, and fill the sky and cloud
// materials with the kit's textures, cloud vertices and shader values.
// Nothing is drawn here: a server has no material to fill.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "weather/sky/sky_kit.h"
#include "weather/sky/sky_kit_material.h"

namespace zrn {

// What the driver and the cloud renderer share of the game weather.
struct SkyWeatherState {
  float currentOvercast = 0;
  float wantedOvercast = 0;
  // Seconds until the wanted overcast is reached.
  float transitionSeconds = 0;
  float weatherTime = 0;
  Vector3 wind;  // m/s
  bool cloudGridOn = false;
  float cloudColors[2][4] = {};
};

class SkyKitSkyRenderer {
 public:
  SkyKitSkyRenderer(SkyKit& kit, bool resizeOnChange, bool makeTextures, bool colourSky);

  // One frame: the camera, the sun or moon, the time of day and the
  // keyframer's update (dt is not used). Without a date the sidereal
  // settings are left alone.
  void Simulate(float dt, float timeOfDay, const Vector3& cameraPosition, float sunOrMoon, const SkyKitDate* date);
  // A time of day past 1 is taken into the next day (1.0 stays 1.0).
  void SynchronizeTimeAndPlace(float timeOfDay, const SkyKitDate* date);

  bool AutoBrightness() const { return autoBrightness_; }
  void SetAutoBrightness(bool on);
  float AutoBrightnessStrength() const { return autoBrightnessStrength_; }

  // The kit's texture callbacks: sizes kept once the kit is ready.
  void SetReady(bool ready) { ready_ = ready; }
  bool Ready() const { return ready_; }
  // Whether the kit may use the device: always.
  bool PrepareReady() const { return true; }
  void SetSkyTextureSize(int size);
  // New sizes make the material's fade textures again.
  void SetFadeTextureSize(int width, int height, int depth);
  const int* TextureSizes() const { return sizes_; }
  // The sky material the weather loaded; null where none is.
  void SetMaterial(SkyKitSkyMaterial* material) { material_ = material; }
  // Once ready and making textures: the material's fade textures at the
  // kept sizes.
  void CreateFadeTextures();
  // The loss and inscatter tables of one fade texture index into the
  // material's two fade textures.
  void FillSkyTextures(int32_t index, const float* loss, const float* inscatter);
  void ReleaseSkyTextures();
  // The device state is gone: sizes 0, not ready.
  void ReleaseDeviceResources();

 private:
  SkyKit& kit_;
  SkyKitSkyMaterial* material_ = nullptr;
  bool resizeOnChange_;
  bool makeTextures_;
  bool colourSky_;
  bool autoBrightness_ = false;
  float autoBrightnessStrength_ = 0;
  bool ready_ = false;
  int sizes_[4] = {};
};

class SkyKitCloudRenderer {
 public:
  explicit SkyKitCloudRenderer(SkyKit& kit);

  // One frame of dt days at the time scale: the wind moves the clouds'
  // wrap offset, the churn follows the time scale, the keyframer updates
  // and the cloud shadow at the camera is measured.
  void Step(float dtDays, float timeScale);

  void SetCameraPosition(const Vector3& position) { cameraPosition_ = position; }
  void SetLightDirection(const Vector3& toLight) { toLight_ = toLight; }
  float CloudShadow() const { return cloudShadow_; }
  void SetCloudColors(const float first[4], const float second[4]);
  SkyWeatherState& State() { return state_; }
  const SkyWeatherState& State() const { return state_; }

  // The kit's texture callbacks: a size with a zero component, or no
  // change, is ignored.
  // Taken sizes make the material's textures again.
  bool SetCloudTextureSize(int width, int length, int depth);
  bool SetSecondTextureSize(int width, int length, int depth);
  void ReleaseDeviceResources();

  // The cloud material the weather loaded; null where none is, and then
  // every texture callback does nothing.
  void SetMaterial(SkyKitCloudMaterial* material) { material_ = material; }
  void FillCloudTexture(int32_t slice, const uint32_t* texels, int32_t count);
  void ReleaseCloudTextures();
  // Answers what the material did not take; without one, every texel.
  int32_t FillSecondTexture(int32_t index, const uint32_t* texels, int32_t count);

  // The cloud vertices for the view into the material (at most
  // kMaxCloudVertices); answers how many were made.
  int32_t UpdateSkyWeatherGeometry(const SkyKitView& view);
  // The vertices of the kit's slices: per slice its strips one after the
  // other, the slice's first vertex twice (the extra copy unlit), and after
  // it one vertex at the last one's place; lit by the slice's light table
  // at each vertex's elevation step, with loss and inscatter unless lit on
  // the device.
  int32_t FillVertices(const SkyKitView& view, bool litOnDevice);
  void UpdateShaderParameters(const SkyKitView& view, bool zeroFractalScales);
  const std::vector<SkyKitCloudVertex48>& Vertices48() const { return vertices48_; }
  const std::vector<SkyKitCloudVertex72>& Vertices72() const { return vertices72_; }
  static constexpr int32_t kMaxCloudVertices = 10000;

  // The "SkyWeather" class's renderer coefficients.
  float windSpeedCoef = 1.0f;
  float directLightCoef = 0.2f;
  float indirectLightCoef = 0.015f;
  float fadeMaxDistance = 30000;  // m
  float fogStart = 30000, fogEnd = 30000;
  float churn = 0;
  float maxCloudDistance = 10000;

 private:
  void CreateCloudTextures();
  void CreateSecondTextures();

  SkyKit& kit_;
  SkyKitCloudMaterial* material_ = nullptr;
  SkyWeatherState state_;
  Vector3 cameraPosition_;
  Vector3 toLight_{0, 1, 0};
  float cloudShadow_ = 0;
  int cloudSizes_[3] = {};
  int secondSizes_[3] = {};
  std::vector<SkyKitCloudVertex48> vertices48_;
  std::vector<SkyKitCloudVertex72> vertices72_;
  std::vector<Color> lightTable_;
  bool hasLastSkyTime_ = false;
  float lastSkyTime_ = 0;
};

// The noise filter given to the kit's cloud noise: 0 at 0, 1 at 1.
float CircleFilter(float x);

// The names of the kit's textures: one counter for every texture a
// weather makes, the device texture "SkyKitGpu_<n>(<name>)" and its
// system copy "SkyKitSys_<n>(<name>)".
class SkyKitTextureNames {
 public:
  struct Names {
    char device[256];
    char system[256];
  };
  Names Next(const char* name);

 private:
  int counter_ = 0;
};

// Where texel i of a w x h x depth texture lies in a locked copy: rows
// rowPitch and slices slicePitch bytes apart, texels texelSize bytes.
int64_t TexelOffset(int64_t index, int texelSize, int width, int height, int64_t rowPitch, int64_t slicePitch);

}  // namespace zrn
