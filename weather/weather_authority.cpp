#include "weather/weather_authority.h"

#include "core/random/random_generator.h"
#include "network/manager/network_manager.h"

bool WeatherAuthority::IsServer() const { return GetNetworkManager().IsServer(); }

float WeatherAuthority::RandomFloat() { return ::RandomFloat(); }
