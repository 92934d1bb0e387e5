// Arbitrary configuration text as a world's "SkyWeather" and
// "OutsideTerrain" classes (those of a class named "World", or of the
// root). The sky class is loaded into a sky weather over the recording kit,
// which then schedules and steps across a day with changing overcasts;
// every keyframe overcast must stay within [0, 1]. The outside-terrain
// class is applied to a landscape whose height grid is made of the input's
// bytes, and the terrain beyond its border is sampled.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "landscape/landscape.h"
#include "landscape/terrain_synthesizer.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"
#include "weather/outside_terrain.h"
#include "weather/sky/recording_sky_kit.h"
#include "weather/sky/sky_weather.h"

namespace sky_config_fuzz {

namespace {

constexpr int kSide = 64;

void StepTheSky(const ParamEntry& world) {
  zrn::RecordingSkyKit kit;
  zrn::SkyWeather weather(kit);
  weather.Init();
  const ParamEntryPtr sky = world.FindEntry("SkyWeather");
  if (sky && sky->IsClass()) weather.LoadConfig(*sky);
  const float overcasts[] = {0.1f, 0.9f, 0.5f, -3.0f, 7.0f};
  for (int i = 0; i < 24; ++i) {
    const float timeOfDay = static_cast<float>(i) / 12.0f;
    if (i % 5 == 0) {
      weather.SetWeatherState(overcasts[i % 5], overcasts[(i + 1) % 5], static_cast<float>(i) * 3600.0f, 0,
                              Vector3(1, 0, 2));
    }
    kit.daytime = timeOfDay;
    weather.Simulate(0, 1, timeOfDay, Vector3(), 1);
    for (const float u : weather.KeyframeOvercasts()) {
      if (!(u >= 0 && u <= 1)) std::abort();
    }
  }
}

void SampleTheOutside(const ParamEntry& world, const uint8_t* data, size_t size) {
  OutsideTerrainSynthesizer synthesizer;
  TerrainSynthesizer* const previous = InstallTerrainSynthesizer(&synthesizer);
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
  landscape->SetDimensions(kSide / 2, kSide / 2, kSide, kSide, 50);
  Scenery& scenery = landscape->GetScenery();
  for (int i = 0; i < kSide * kSide; ++i) {
    float h = 0;
    if (size >= sizeof h) std::memcpy(&h, data + (static_cast<size_t>(i) * 4) % (size - sizeof h + 1), sizeof h);
    scenery.SetHeight(i % kSide, i / kSide, h);
  }
  landscape->ApplyOutsideTerrain(&world);
  scenery.RebuildOutsideData();
  volatile float sink = 0;
  for (int z = -300; z < kSide + 300; z += 37) {
    for (int x = -300; x < kSide + 300; x += 41) sink = sink + landscape->GetGridSample(x, z);
  }
  if (const auto* terrain = dynamic_cast<const OutsideTerrain*>(scenery._outsideData.get())) {
    static float tile[OutsideTerrain::kTileSize * OutsideTerrain::kTileSize];
    for (const int step : {1, 3, 8, 16}) terrain->FillTile(tile, -128, 0, step);
    terrain->FillRect(tile, -64, -64, 128, 128, 2);
  }
  zrn::ForgetWorld(landscape.get());
  landscape.reset();
  InstallTerrainSynthesizer(previous);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(sky_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const ReportLinesWhileSilenced quiet;
  ParamFile config("fuzz.cpp");
  auto memory = std::make_unique<QIStrStream>(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  QIPreprocessedStream in(std::move(memory));
  if (config.ParseStream(in) != LSOK) return 0;
  const ParamEntryPtr named = config.FindEntry("World");
  const ParamEntry& world = named && named->IsClass() ? *named : static_cast<const ParamEntry&>(config);
  StepTheSky(world);
  SampleTheOutside(world, data, size);
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace sky_config_fuzz
