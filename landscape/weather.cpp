#include "landscape/weather.h"

namespace {
WeatherModule* installedModule = nullptr;
}  // namespace

WeatherModule& TheWeatherModule() {
  static WeatherModule none;
  return installedModule != nullptr ? *installedModule : none;
}

WeatherModule* InstallWeatherModule(WeatherModule* module) {
  WeatherModule* const previous = installedModule;
  installedModule = module;
  return previous;
}
