/*
 * Reads the cloud, sky and lighting settings of a weather class into plain tables.
 * WeatherTables::Load clears the old tables, walks the members in their config order and lets
 * OvercastSetting and LightingElement read one entry each. The order is kept and not sorted, so
 * the config itself has to list overcasts and sun angles in rising order. Light colours are stored
 * split into an ambient part and what the direct light adds to it.
 */
#include "weather/weather_tables.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "textures/texture.h"
#include "weather/lighting_table.h"
#include "weather/weather_color.h"

namespace {

constexpr int kLightingItems = 12;
constexpr Color kPlainWhite{1, 1, 1, 1};

std::string Lowered(const RString& text) {
  std::string lowered = text.CStr() != nullptr ? text.CStr() : "";
  // tolower is undefined for most negative values, which a plain char outside ASCII can give;
  // hence the cast to unsigned char.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

Ref<Texture> SettingTexture(const ParamEntry& setting, const char* key) {
  const std::string name = Lowered(setting.GetEntry(key)->GetValueString());
  // No name means no texture and nothing is loaded; for the sky, OvercastSetting::Load then falls
  // back to white.
  if (name.empty()) return nullptr;
  return LoadTexture(name.c_str());
}

// A sample of the sky texture as the sky takes it: the alpha lightens the
// green. The server's textures hold no pixels, so every sample is the
// texture's one colour.
Color SkySample(const Texture& texture) {
  const Color c = texture.AverageColor();
  // Green 0.4 at alpha 0.7 becomes 0.7; at alpha 1 it stays as it is.
  return Color(c.r, c.g + 1 - c.a, c.b, 1);
}

Color NonNegative(const Color& c) {
  return Color(std::max(c.r, 0.0f), std::max(c.g, 0.0f), std::max(c.b, 0.0f), std::max(c.a, 0.0f));
}

// Subtracts the alpha too, so two opaque colours give alpha 0; LightingElement::Load wraps the
// result in Opaque to set it back to 1.
Color Difference(const Color& a, const Color& b) { return NonNegative(Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a)); }

Color Opaque(Color c) {
  c.a = 1;
  return c;
}

OvercastSetting DefaultOvercast() {
  OvercastSetting setting;
  setting.overcast = 0.5f;
  setting.alpha = setting.bright = setting.speed = 0.5f;
  setting.height = setting.size = 1;
  setting.through = setting.cloudDiffuse = setting.waves = setting.lightingOvercast = 0.5f;
  return setting;
}

}  // namespace

void OvercastSetting::Load(const ParamEntry& setting) {
  overcast = setting.GetEntry("overcast")->GetFloat();
  sky = SettingTexture(setting, "sky");
  skyR = SettingTexture(setting, "skyR");
  horizon = SettingTexture(setting, "horizon");
  if (sky) {
    skyColor = SkySample(*sky);
    // The samples at half height and at the horizon average to the same
    // single colour.
    skyColorLow = SkySample(*sky);
  } else {
    skyColor = skyColorLow = kPlainWhite;
  }
  alpha = setting.GetEntry("alpha")->GetFloat();
  bright = setting.GetEntry("bright")->GetFloat();
  speed = setting.GetEntry("speed")->GetFloat();
  const ParamEntryPtr heightEntry = setting.FindEntry("height");
  // Without a height the brightness stands in, held between 0.6 and 1: a bright of 0.3 gives 0.6,
  // one of 0.8 gives 0.8. So bright has to be read first.
  height = heightEntry ? heightEntry->GetFloat() : std::clamp(bright, 0.6f, 1.0f);
  const ParamEntryPtr sizeEntry = setting.FindEntry("size");
  size = sizeEntry ? sizeEntry->GetFloat() : 1.0f;
  through = setting.GetEntry("through")->GetFloat();
  cloudDiffuse = setting.GetEntry("cloudDiffuse")->GetFloat();
  lightingOvercast = setting.GetEntry("lightingOvercast")->GetFloat();
  waves = setting.GetEntry("waves")->GetFloat();
}

void LightingElement::Load(const ParamEntry& array) {
  const int count = std::min(array.GetSize(), kLightingItems);
  const auto item = [&array, count](int i) -> const IParamArrayValue& {
    // Short arrays are allowed: an index past the end reads the shared empty item instead of
    // reaching outside the array.
    return i < count ? array.GetItem(i) : EmptyParamArrayItem();
  };
  const auto number = [&item](int i) { return WeatherItemFloat(item(i)); };
  constexpr float kDegrees = 3.14159265358979f / 180.0f;
  // The first item is an angle in degrees: 30 is stored as 0.5.
  sunSin = std::sin(number(0) * kDegrees);
  const Color c1 = WeatherItemColor(item(1));
  const Color c2 = WeatherItemColor(item(2));
  const Color c3 = WeatherItemColor(item(3));
  const Color c4 = WeatherItemColor(item(4));
  ambient = Opaque(NonNegative(c2));
  // Items 1 and 3 are the full light, items 2 and 4 its ambient share: full 0.9 with ambient 0.4
  // leaves diffuse 0.5, and a channel where the ambient is larger leaves 0.
  diffuse = Opaque(Difference(c1, c2));
  ambientCloud = Opaque(NonNegative(c4));
  diffuseCloud = Opaque(Difference(c3, c4));
  sky = Opaque(WeatherItemColor(item(5)));
  skyAroundSun = Opaque(WeatherItemColor(item(6)));
  sunOrMoon = number(7);
  // The coefficients are optional: under 10 items all four are 1, with 10 or 11 the clouds use the
  // general pair, and with 12 they have their own.
  if (count < 10) {
    luminanceCoef = luminanceCoefCloud = rectCoef = rectCoefCloud = 1;
    return;
  }
  luminanceCoef = number(8);
  rectCoef = number(9);
  luminanceCoefCloud = count < 12 ? luminanceCoef : number(10);
  rectCoefCloud = count < 12 ? rectCoef : number(11);
}

void WeatherTables::Load(const ParamEntry& weatherClass) {
  overcast.clear();
  lighting.clear();
  const ParamEntryPtr overcastClass = weatherClass.FindEntry("Overcast");
  if (overcastClass && overcastClass->IsClass()) {
    const int count = overcastClass->GetEntryCount();
    // One slot for each member, so slot and member share an index; a member that is no class
    // leaves its slot at the defaults.
    overcast.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const ParamEntryPtr member = overcastClass->GetEntryByIndex(i);
      if (member->IsClass()) overcast[static_cast<size_t>(i)].Load(*member);
    }
  }
  const ParamEntryPtr lightingClass = weatherClass.FindEntry("Lighting");
  if (lightingClass && lightingClass->IsClass()) {
    const int count = lightingClass->GetEntryCount();
    lighting.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const ParamEntryPtr member = lightingClass->GetEntryByIndex(i);
      if (!member->IsClass()) continue;
      LightingOvercastClass& target = lighting[static_cast<size_t>(i)];
      target.overcast = member->GetEntry("overcast")->GetFloat();
      const int elements = member->GetEntryCount();
      for (int k = 0; k < elements; ++k) {
        const ParamEntryPtr element = member->GetEntryByIndex(k);
        // The class also holds plain values such as the overcast read above; only its arrays are
        // lighting elements.
        if (element->IsClass() || !element->IsArray()) continue;
        target.elements.emplace_back().Load(*element);
      }
      target.elements.shrink_to_fit();
    }
  }
  if (overcast.empty()) {
    LstF("No weather defined in %s", weatherClass.GetContext("Overcast").CStr());
    overcast.push_back(DefaultOvercast());
  }
  if (lighting.empty()) {
    LstF("No lighting defined in %s", weatherClass.GetContext("Lighting").CStr());
    lighting.emplace_back();
  }
  // Reset before the search, so that loading a class without LightingNew does not keep the table
  // of an earlier Load.
  hasLightingNew = false;
  lightingNew.Clear();
  if (const ParamEntryPtr lightingNewClass = weatherClass.FindEntry("LightingNew")) {
    hasLightingNew = true;
    lightingNew.Load(*lightingNewClass);
  }
}
