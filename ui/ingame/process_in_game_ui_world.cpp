/*
 * Answers the in-game UI's questions from the running process. Each override asks one process-wide
 * source and falls back to a neutral answer when that source is absent or the argument is
 * unusable. The object keeps no state of its own, so one shared instance serves every caller once
 * it is installed.
 */
#include "ui/ingame/process_in_game_ui_world.h"

#include <strings.h>

#include "app/difficulty.h"
#include "banks/stringtable/stringtable_set.h"
#include "input/input.h"
#include "landscape/landscape.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_states.h"

ActionQueries& ProcessInGameUIWorld::Input() const {
  // The leading :: is needed because Input alone names this method inside the class.
  if (::Input* const input = TheInput()) return *input;
  return InGameUIWorld::Input();
}

std::optional<float> ProcessInGameUIWorld::SurfaceHeight(float x, float z) const {
  const Landscape* const landscape = CurrentLandscape();
  // An empty result keeps "no landscape" distinct from a height of 0.
  if (landscape == nullptr) return std::nullopt;
  return landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr);
}

bool ProcessInGameUIWorld::DifficultyFlag(const char* name) const {
  if (name == nullptr) return false;
  for (int index = 0; index < kDifficultyFlagCount; ++index) {
    // Names match without regard to case; an unknown name reads as false.
    if (strcasecmp(kDifficultyFlagNames[index], name) == 0)
      return TheDifficultySettings().GetDifficultyFlag(index);
  }
  return false;
}

int32_t ProcessInGameUIWorld::DifficultyIndex() const {
  const DifficultySettings& settings = TheDifficultySettings();
  const DifficultyRecord* const current = settings.GetCurrentDifficulty();
  if (current == nullptr) return 0;
  // The index is the record's distance from the start of Records(), so the current record must be
  // an element of that array: the third one gives 2. With no current record the answer is 0, the
  // same as for the first.
  return static_cast<int32_t>(current - settings.Records().data());
}

RString ProcessInGameUIWorld::Localize(const char* id) const {
  if (id == nullptr) return RString();
  // A text no table holds stays visible as its id, as the stand-in shows it.
  RString text = FindLocalizedText(id);
  return text.IsNull() ? RString(id) : text;
}

namespace {

// Checks the range before the cast, so a number outside the enum never reaches the unit.
bool KnownSide(int32_t side) {
  return side >= static_cast<int32_t>(UnitSide::East) &&
         side <= static_cast<int32_t>(UnitSide::Logic);
}

}  // namespace

bool ProcessInGameUIWorld::IsFriendly(const AIBrain& unit, int32_t side) const {
  return KnownSide(side) && unit.IsFriendly(static_cast<UnitSide>(side));
}

bool ProcessInGameUIWorld::IsEnemy(const AIBrain& unit, int32_t side) const {
  return KnownSide(side) && unit.IsEnemy(static_cast<UnitSide>(side));
}

void InstallProcessInGameUIWorld() {
  // The static lives until the process exits, so the installed pointer stays valid.
  static const ProcessInGameUIWorld world;
  InstallInGameUIWorld(&world);
}
