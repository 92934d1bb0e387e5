/*
 * Builds the message body from the weather first, then hands the network manager's forwarding a
 * callback that passes it to the senders or the requests.
 */
#include "weather/weather_authority.h"

#include "core/random/random_generator.h"
#include "network/manager/client_requests.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "weather/weather_messages.h"

bool WeatherAuthority::IsServer() const { return GetNetworkManager().IsServer(); }

// The leading colons reach the global generator; without them the method would call itself without
// end.
float WeatherAuthority::RandomFloat() { return ::RandomFloat(); }

void NetworkWeatherAuthority::PublishUpdateNow(const Weather& weather) {
  const WeatherValues values = UpdateNowOf(weather);
  // The callback holds values by reference, so it has to run before this method returns.
  NetworkManagerForwarding::Of(GetNetworkManager()).Send([&values](ClientSenders& senders) {
    return senders.WeatherUpdateNow(values);
  });
}

void NetworkWeatherAuthority::PublishForecast(const Weather& weather) {
  const AppliedWeather forecast = ForecastOf(weather);
  NetworkManagerForwarding::Of(GetNetworkManager()).Request([&forecast](ClientRequests& requests) {
    return requests.SendApplyWeather(forecast);
  });
}
