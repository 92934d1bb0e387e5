#include "weather/weather_color.h"

#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"

namespace weather_color {
namespace {

constexpr Color kPlainWhite{1, 1, 1, 1};

// The shapes both an array item and an array entry can take; `at` gives
// the item of an index below `count`.
template <typename ItemAt>
Color ColorOf(int count, const ItemAt& at) {
  if (count == 3 || count == 4) {
    const auto number = [&at](int i) { return WeatherItemFloat(at(i)); };
    return Color(number(0), number(1), number(2), count == 4 ? number(3) : 1.0f);
  }
  if (count == 2 && at(0).IsArrayValue()) {
    const Color base = WeatherItemColor(at(0));
    const float luma = base.Luminance();
    // A black colour has no luminance to scale: it stays black rather than
    // becoming NaN.
    if (!(luma > 0)) return base;
    const float scale = std::exp2(WeatherItemFloat(at(1))) / luma;
    return Color(base.r * scale, base.g * scale, base.b * scale, base.a);
  }
  return kPlainWhite;
}

}  // namespace
}  // namespace weather_color

float WeatherItemFloat(const IParamArrayValue& item) { return item.IsArrayValue() ? 0.0f : item.GetFloat(); }

Color WeatherItemColor(const IParamArrayValue& item) {
  if (!item.IsArrayValue()) return weather_color::kPlainWhite;
  return weather_color::ColorOf(item.GetItemCount(),
                                [&item](int i) -> const IParamArrayValue& { return *item.GetItem(i); });
}

Color WeatherEntryColor(const ParamEntry& entry) {
  if (!entry.IsArray()) return weather_color::kPlainWhite;
  return weather_color::ColorOf(entry.GetSize(), [&entry](int i) -> const IParamArrayValue& { return entry.GetItem(i); });
}
