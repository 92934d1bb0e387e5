#include "persistence/character_world.h"

#include "app/app_links.h"

namespace {

class StandInCharacterWorld final : public ICharacterWorld {
 public:
  bool Identify(const Entity&, NetworkId&, std::string&) override {
    ReportMissingStep("Write characters' stored records");
    return false;
  }
  bool WriteAlive(const NetworkId&, int32_t, ValuePackWriter&) override {
    ReportMissingStep("Write characters' stored records");
    return false;
  }
  bool WriteDead(const NetworkId&, ValuePackWriter&) override {
    ReportMissingStep("Write characters' stored records");
    return false;
  }
  int32_t CreateCharacter(const CharacterAnswer&, std::span<const uint8_t>, int32_t, NetworkId&,
                          std::string&) override {
    ReportMissingStep("Create loaded characters");
    // Ready without a character: the id stays as the caller passed it.
    return character_poll::kReady;
  }
};

ICharacterWorld* installedWorld = nullptr;

}  // namespace

ICharacterWorld& TheCharacterWorld() {
  static StandInCharacterWorld standIn;
  return installedWorld != nullptr ? *installedWorld : standIn;
}

// The pointer is borrowed, so a world must stay alive until another call replaces it.
ICharacterWorld* InstallCharacterWorld(ICharacterWorld* world) {
  ICharacterWorld* const previous = installedWorld;
  installedWorld = world;
  return previous;
}
