// Arbitrary bytes as one of the weather's four messages from the server:
// the first byte picks ApplyWeather, WeatherInit, WeatherUpdateNow or
// WeatherStorm, the rest is decoded as that message's items. The client's
// weather part applies it to a client's weather, which then takes 20
// steps. Every current value must stay within 0..1 and nothing may become
// a NaN, whatever the message carried.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/client_game.h"
#include "weather/simulated_weather.h"
#include "weather/weather_authority.h"
#include "weather/weather_client_game.h"

namespace weather_messages_fuzz {

namespace {

constexpr int32_t kFirstType = 211;

class ClientSide final : public WeatherAuthority {
 public:
  bool IsServer() const override { return false; }
};

void Discard(void*, const char*) {}

void CheckNumber(float value) {
  if (std::isnan(value)) std::abort();
}

void CheckUnit(float value) {
  if (!(value >= 0 && value <= 1)) std::abort();
}

void Check(const SimulatedWeather& weather) {
  const WeatherControls& c = weather.Controls();
  for (const WeatherComponent* component : {&c.overcast, &c.fog, &c.rain}) {
    CheckUnit(component->current);
    CheckNumber(component->target);
    CheckNumber(component->rate);
  }
  for (const float value : {c.wind.x, c.wind.y, c.wind.z, c.stormDensity, c.stormTime, c.windMaxSpeed,
                            c.windSpeedOfChange, c.windFnMin, c.windFnMax, c.weatherTime, c.nextWeatherChange,
                            c.nextRainChange}) {
    if (!std::isfinite(value)) std::abort();
  }
  CheckUnit(c.stormDensity);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(weather_messages_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterNetworkFormats(), true);
  (void)registered;
  if (size < 1) return 0;
  const int32_t type = kFirstType + data[0] % 4;
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  const NetworkMessageRef message = CreateNetworkMessage(type);
  if (format == nullptr || message == nullptr) std::abort();
  NetworkMessageReader reader(data + 1, static_cast<int>(size - 1));
  NetworkDecodeOptions options;
  options.report = &Discard;
  if (!DecodeItems(*message, reader, *format, type, options)) return 0;

  const ReportLinesWhileSilenced quiet;
  ClientSide side;
  Ref<SimulatedWeather> weather(new SimulatedWeather(side));
  WeatherClientGame game(NoClientGame(), [&weather] { return weather.Get(); });
  game.Apply(ClientGamePart::Weather, type, *message);
  for (int step = 0; step < 20; ++step) {
    weather->Simulate(step % 5 == 0 ? 600.0f : 0.5f);
    Check(*weather);
  }
  return 0;
}

}  // namespace weather_messages_fuzz
