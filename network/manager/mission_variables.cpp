/*
 * Keeps one process-wide pointer to the object that answers mission variable reads, with a
 * built-in fallback that defines none. Installing swaps the pointer and hands back the old one, so
 * a caller can restore it afterwards.
 */
#include "network/manager/mission_variables.h"

#include "app/app_links.h"

namespace {

class NoMissionNamespace final : public IMissionVariables {
 public:
  std::optional<ScriptValue> Variable(std::string_view) override {
    ReportMissingStep("Read a mission variable (no mission namespace)");
    return std::nullopt;
  }
};

IMissionVariables* installedVariables = nullptr;

}  // namespace

IMissionVariables& NoMissionVariables() {
  static NoMissionNamespace variables;
  return variables;
}

IMissionVariables& TheMissionVariables() {
  return installedVariables != nullptr ? *installedVariables : NoMissionVariables();
}

IMissionVariables* InstallMissionVariables(IMissionVariables* variables) {
  IMissionVariables* const previous = installedVariables;
  installedVariables = variables;
  return previous;
}
