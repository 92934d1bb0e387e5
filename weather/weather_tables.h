#pragma once
// The weather's tables from the world's "Weather" class: the cloud and sky
// settings per overcast and the lighting per overcast and sun angle.

#include <vector>

#include "core/math/color.h"
#include "core/ref_count.h"
#include "textures/texture.h"
#include "weather/lighting_table.h"

class ParamEntry;

// One member class of "Overcast"; the lookup takes them in rising
// overcast order.
struct OvercastSetting {
  float overcast = 0.5f;
  Ref<Texture> sky;
  Ref<Texture> skyR;
  Ref<Texture> horizon;
  // White without a sky texture.
  Color skyColor{1, 1, 1, 1};
  Color skyColorLow{1, 1, 1, 1};
  float alpha = 0.5f;
  float bright = 0.5f;
  float speed = 0.5f;
  float height = 1;
  float size = 1;
  float through = 0.5f;
  float cloudDiffuse = 0.5f;
  float waves = 0.5f;
  float lightingOvercast = 0.5f;

  void Load(const ParamEntry& setting);
};

// One array of a "Lighting" class: the light at one sun angle.
struct LightingElement {
  float sunSin = 0;
  float sunOrMoon = 0;
  float luminanceCoef = 1;
  float luminanceCoefCloud = 1;
  float rectCoef = 1;
  float rectCoefCloud = 1;
  Color ambient;
  Color diffuse;
  Color ambientCloud;
  Color diffuseCloud;
  Color sky;
  Color skyAroundSun;

  // At most the first 12 items are read.
  void Load(const ParamEntry& array);
};

struct LightingOvercastClass {
  float overcast = 0;
  // In the class's member order: rising sun angles.
  std::vector<LightingElement> elements;
};

struct WeatherTables {
  std::vector<OvercastSetting> overcast;
  std::vector<LightingOvercastClass> lighting;
  LightingNewTable lightingNew;
  bool hasLightingNew = false;

  // Replaces every table; without "Overcast" or "Lighting" content one
  // default entry each, reported, so that every lookup finds one.
  void Load(const ParamEntry& weatherClass);
};
