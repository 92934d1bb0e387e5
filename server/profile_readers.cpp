#include "server/profile_readers.h"

#include <string>

#include "config/param_class.h"
#include "engine/engine.h"
#include "input/input.h"
#include "missions/user_profile.h"
#include "sound/definitions/abstract_sound_system.h"

namespace {

class ServerProfileReaders final : public ProfileSettingsReaders {
 public:
  // The bindings and controls of the profile's input section.
  void ReadInput(const ParamClass& profile) override {
    if (Input* const input = TheInput()) input->LoadProfile(profile);
  }
  // Brightness and interface scale; the area follows the screen again.
  void ReadEngine(const ParamClass& profile, const ParamClass&, const std::string&) override {
    if (Engine* const engine = GetDrawingEngine()) engine->LoadUISettings(profile);
  }
  // The volumes, the sample count and the recording threshold.
  void ReadSound(const ParamClass& profile) override {
    if (AbstractSoundSystem* const sound = GetSoundSystem()) sound->LoadOptions(profile);
  }
};

}  // namespace

void InstallServerProfileReaders() {
  static ServerProfileReaders readers;
  InstallProfileSettingsReaders(&readers);
}
