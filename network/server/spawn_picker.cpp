#include "network/server/spawn_picker.h"

#include "app/app_links.h"
#include "network/server/game_services.h"

namespace {

class StandInPicker final : public ISpawnPicker {
 public:
  Vector3 PickPlayerSpawnPoint(const std::string&, const std::array<float, 9>&) override {
    ReportMissingStep("Pick start points for new characters (the origin is used)");
    return Vector3{0.0f, 0.0f, 0.0f};
  }
};

}  // namespace

ISpawnPicker& StandInSpawnPicker() {
  static StandInPicker picker;
  return picker;
}

ISpawnPicker& ServerGameServices::SpawnPicker() const {
  return spawnPicker ? *spawnPicker : StandInSpawnPicker();
}
