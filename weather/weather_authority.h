#pragma once
// What the weather asks of its process: whether it is the authoritative
// one (the server), which draws the forecasts and publishes the changes,
// and the draws themselves. The installed one publishes through the
// network; the default draws from the program-wide generator, asks the
// network manager and publishes nothing.

#include <cstdint>

class WeatherAuthority {
 public:
  virtual ~WeatherAuthority() = default;
  virtual bool IsServer() const;
  // Uniform in [0, 1).
  virtual float RandomFloat();
  // The components of the types (1 overcast, 2 fog, 4 rain) as they are
  // now, to every client.
  virtual void PublishUpdateNow(int32_t types) {}
  // The forecast to every client.
  virtual void PublishForecast() {}
};
