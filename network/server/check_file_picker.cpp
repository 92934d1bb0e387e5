/*
 * Supplies a picker that finds no file, and the accessor that falls back to it while
 * ServerGameServices has no checkFilePicker of its own. Both answers are empty strings, which
 * callers must take as "none"; only the file draw reports a missing step.
 */
#include "network/server/check_file_picker.h"

#include "app/app_links.h"
#include "network/server/game_services.h"

namespace {

class StandInCheckFilePicker final : public ICheckFilePicker {
 public:
  std::string RandomFileNear(const Vector3&) override {
    ReportMissingStep("Pick a data file near a player for a signature check");
    return {};
  }
  std::string BankPrefixOf(const std::string&) override { return {}; }
};

}  // namespace

ICheckFilePicker& NoCheckFilePicker() {
  static StandInCheckFilePicker picker;
  return picker;
}

ICheckFilePicker& ServerGameServices::CheckFilePicker() const {
  return checkFilePicker ? *checkFilePicker : NoCheckFilePicker();
}
