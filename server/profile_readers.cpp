#include "server/profile_readers.h"

#include <string>

#include "config/param_class.h"
#include "engine/engine.h"
#include "missions/user_profile.h"

namespace {

class ServerProfileReaders final : public ProfileSettingsReaders {
 public:
  // Brightness and interface scale; the area follows the screen again.
  void ReadEngine(const ParamClass& profile, const ParamClass&, const std::string&) override {
    if (Engine* const engine = GetDrawingEngine()) engine->LoadUISettings(profile);
  }
};

}  // namespace

void InstallServerProfileReaders() {
  static ServerProfileReaders readers;
  InstallProfileSettingsReaders(&readers);
}
