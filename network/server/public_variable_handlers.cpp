/*
 * Supplies the fallback answer of "no" for public-variable lookups, through one shared object that
 * is built on first use and calls ReportMissingStep.
 */
#include "network/server/public_variable_handlers.h"

#include "app/app_links.h"

namespace {

class StandInPublicVariableHandlers final : public IPublicVariableHandlers {
 public:
  bool HasHandler(std::string_view) override {
    ReportMissingStep("Tell whether the server's player handles a public variable");
    return false;
  }
};

}  // namespace

IPublicVariableHandlers& NoPublicVariableHandlers() {
  static StandInPublicVariableHandlers handlers;
  return handlers;
}
