#pragma once
// What the weather asks of its process: whether it is the authoritative
// one (the server), which draws the forecasts and publishes the changes,
// and the draws themselves. The default draws from the program-wide
// generator, asks the network manager and publishes nothing; the
// network's publishes through the process's own client.

#include <cstdint>

class Weather;

class WeatherAuthority {
 public:
  virtual ~WeatherAuthority() = default;
  virtual bool IsServer() const;
  // Uniform in [0, 1).
  virtual float RandomFloat();
  // The components of the weather's update-now mask as they are now, to
  // every client.
  virtual void PublishUpdateNow(const Weather& weather) {}
  // The weather's forecast to every client.
  virtual void PublishForecast(const Weather& weather) {}
};

// Publishes through the network manager's own client, which the server
// relays to every playing client.
class NetworkWeatherAuthority final : public WeatherAuthority {
 public:
  void PublishUpdateNow(const Weather& weather) override;
  void PublishForecast(const Weather& weather) override;
};
