#pragma once
// The game object's weather natives: the getters of the loaded landscape's
// weather, and the setters, which act only where this process is the
// server (elsewhere a "#menu_warning" dialog says "<name> cannot be called
// on client!" and nothing changes). A setter that starts a gradual change
// marks the weather for its broadcast to the clients.
//
// Until the landscape has a weather of its own the natives steer a
// stand-in: a clear day that keeps what the setters store, so that the
// server's getters read it back; it says so once in the report log.

#include "core/ref_count.h"
#include "src/script/vm/script_types.h"

class Weather;

namespace game {

// The landscape's weather when it has one, else the stand-in.
Ref<Weather> NativeWeather();
// The stand-in starts again from a clear day.
void ResetStandInWeather();

// The squared length's root as the engine takes it: 0 at or below the
// smallest normal float, the squared length itself above the largest
// float, else through the fast reciprocal square root.
float WindForceOf(float squaredLength);

void NativeGetOvercast(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetOvercastForecast(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetFog(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetFogForecast(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetRain(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetRainForecast(zrn::Instance* self, void** arguments, zrn::Variable* result);
// Seconds from the weather's time.
void NativeGetRainNextChange(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetNextWeatherChange(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetWeatherTime(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetWind(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetWindForce(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetAirTemperature(zrn::Instance* self, void** arguments, zrn::Variable* result);

// (forecast, time, minDuration). Arguments that are not finite numbers
// change nothing and are a script error, as they would reach every client.
void NativeSetOvercast(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeSetFog(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeSetRain(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (time): at least 1 s, for the rain as for overcast and fog.
void NativeSetNextWeatherChange(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeSetRainNextChange(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (threshold, timeout), sent to the clients at once.
void NativeSetStorm(zrn::Instance* self, void** arguments, zrn::Variable* result);
// Scripts do not set the wind: both only refuse on a client.
void NativeSetWind(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeSetWindForce(zrn::Instance* self, void** arguments, zrn::Variable* result);
// No rain and a wind of 1 m/s along x; nothing marked for broadcast.
void NativeResetWeather(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
