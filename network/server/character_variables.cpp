#include "network/server/character_variables.h"

#include "app/app_links.h"
#include "network/server/game_services.h"

namespace {

class StandInVariables final : public ICharacterVariables {
 public:
  std::optional<double> Read(const NetworkId&, std::string_view) override {
    ReportMissingStep("Read a character's variables");
    return std::nullopt;
  }
  bool Write(const NetworkId&, std::string_view, double) override {
    ReportMissingStep("Write a character's variables");
    return false;
  }
};

}  // namespace

ICharacterVariables& StandInCharacterVariables() {
  // Built on the first call and shared by every caller; it holds no state.
  static StandInVariables variables;
  return variables;
}

ICharacterVariables& ServerGameServices::CharacterVariables() const {
  return characterVariables ? *characterVariables : StandInCharacterVariables();
}
