/*
 * Supplies fallback services for the player-connection code, which PlayerServices returns wherever
 * one of its pointers is null. Each call reports the step that was not carried out and returns a
 * fixed answer, so callers need no null checks and take one of their ordinary paths.
 */
#include "network/server/player_interfaces.h"

#include "app/app_links.h"

namespace {

class StandInPlayerScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override {
    ReportMissingStep("Run a player statement of the game scripts");
    // False reads as no handler set, so OnPlayerDisconnected leaves the entry unscripted and it
    // can end as soon as no save is pending.
    return false;
  }
  bool RunCode(std::string_view, const std::vector<PlayerScriptVariable>&) override {
    ReportMissingStep("Run script code for a player");
    return false;
  }
};

class StandInWorldPlayers final : public IWorldPlayers {
 public:
  void OnPlayerLeft(int32_t, std::string_view) override {
    ReportMissingStep("Drop the world's records of a departed player");
  }
};

class StandInCharacterOps final : public ICharacterOps {
 public:
  bool IsAlive(const NetworkId&) override {
    ReportMissingStep("Ask whether a player's character lives");
    // With this answer OnDisconnectFinished takes its Kill branch and does not call Delete.
    return false;
  }
  void Kill(const NetworkId&) override { ReportMissingStep("Kill a player's character"); }
  void KillAndHide(const NetworkId&) override {
    ReportMissingStep("Kill and hide a departed player's character");
  }
  void MoveOutOfVehicle(const NetworkId&) override {
    ReportMissingStep("Move a player's character out of its vehicle");
  }
  void Delete(const NetworkId&) override { ReportMissingStep("Delete a player's character"); }
};

class StandInCustomFileValidator final : public ICustomFileValidator {
 public:
  bool TextureOpens(const std::string&) override {
    ReportMissingStep("Open a received face file as a texture");
    return true;
  }
  bool SoundOpens(const std::string&) override {
    ReportMissingStep("Open a received sound file as a sound stream");
    return true;
  }
};

}  // namespace

IPlayerScripts& NoPlayerScripts() {
  // Built on the first call and shared by all callers until the program exits, so the returned
  // reference can be kept. The three functions below work the same way.
  static StandInPlayerScripts scripts;
  return scripts;
}

IWorldPlayers& NoWorldPlayers() {
  static StandInWorldPlayers world;
  return world;
}

ICharacterOps& NoCharacterOps() {
  static StandInCharacterOps characters;
  return characters;
}

ICustomFileValidator& NoCustomFileValidator() {
  static StandInCustomFileValidator validator;
  return validator;
}
