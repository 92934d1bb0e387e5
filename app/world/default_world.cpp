/*
 * Holds a default world name in a fixed buffer and chooses one from the configuration, where a
 * non-empty option overrides the configured world.
 */
#include "app/world/default_world.h"

#include <cstring>
#include <string>

#include "config/param_class.h"
#include "core/diagnostics.h"

bool DefaultWorldName::Set(std::string_view name) {
  if (name.size() > kMaxLength) {
    LstF("World name '%.*s' is longer than %zu characters; no default world", static_cast<int>(name.size()),
         name.data(), kMaxLength);
    text_[0] = 0;
    return false;
  }
  // A name of exactly kMaxLength characters is accepted, so text_ needs one more element for the
  // terminator.
  std::memcpy(text_, name.data(), name.size());
  text_[name.size()] = 0;
  return true;
}

std::string ChooseDefaultWorld(const ParamClass& config, std::string_view worldOption) {
  std::string world;
  const ParamEntryPtr worlds = config.FindEntry("CfgWorlds");
  if (worlds && worlds->IsClass()) world = worlds->GetEntry("initWorld")->GetValueString().CStr();
  if (!worldOption.empty()) {
    const std::string option(worldOption);
    const ParamEntryPtr named =
        worlds && worlds->IsClass() ? worlds->FindEntry(option.c_str()) : ParamEntryPtr();
    // An option without a matching CfgWorlds entry gives an empty result; initWorld is not used
    // instead.
    world = named ? option : std::string();
  }
  return world;
}
