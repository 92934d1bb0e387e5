/*
 * Sorts incoming weather messages by type, reads each into its own body and hands that to the
 * matching receive function, which checks the numbers before it touches the weather. A false
 * answer from there leads to Drop. Messages of another part or of an unknown type go on to the
 * next IClientGame.
 */
#include "weather/weather_client_game.h"

#include <utility>

#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "network/formats/network_message_registry.h"
#include "weather/weather_messages.h"

namespace {

// The bodies carry no object references: nothing needs the client.
template <class Body>
bool Read(NetworkMessage& message, Body& body) {
  return ReadNetworkBody(message, nullptr, body);
}

}  // namespace

WeatherClientGame::WeatherClientGame(IClientGame& next, WeatherSource weather)
    : next_(next), weather_(std::move(weather)) {}

bool WeatherClientGame::Apply(ClientGamePart part, int32_t type, NetworkMessage& message) {
  if (part != ClientGamePart::Weather) return next_.Apply(part, type, message);
  Weather* const weather = weather_ ? weather_() : nullptr;
  // The message counts as handled here, so the next part does not see it.
  if (weather == nullptr) return true;
  // Stays true when the body cannot be read, so Drop counts only messages that were read and then
  // refused for their numbers.
  bool applied = true;
  switch (type) {
    case ApplyWeatherMessage::kType: {
      ApplyWeatherMessage body;
      if (Read(message, body)) applied = ReceiveApplyWeather(*weather, body);
      break;
    }
    case WeatherInitMessage::kType: {
      WeatherInitMessage body;
      if (Read(message, body)) applied = ReceiveWeatherInit(*weather, body);
      break;
    }
    case WeatherUpdateNowMessage::kType: {
      WeatherUpdateNowMessage body;
      if (Read(message, body)) applied = ReceiveWeatherUpdateNow(*weather, body);
      break;
    }
    case WeatherStormMessage::kType: {
      WeatherStormMessage body;
      if (Read(message, body)) applied = ReceiveWeatherStorm(*weather, body);
      break;
    }
    default:
      // Nothing has been read from the message yet, so the next part gets it as it came.
      return next_.Apply(part, type, message);
  }
  if (!applied) Drop(type);
  return true;
}

void WeatherClientGame::Drop(int32_t type) {
  // A sender can repeat a bad message without end: the count keeps them,
  // the log has the first.
  if (dropped_++ == 0) {
    LstF("Weather message %s with a number that is not finite dropped (said once)",
         GetNetworkMessageTypeName(type));
  }
}

Weather* ServerLandscapeWeather() {
  Landscape* const landscape = ServerLandscape();
  return landscape != nullptr ? &landscape->GetWeather() : nullptr;
}
