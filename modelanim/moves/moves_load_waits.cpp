#include "modelanim/moves/moves_load_waits.h"

namespace {

MovesLoadWaits*& InstalledLoadWaits() {
  static MovesLoadWaits* installed = nullptr;
  return installed;
}

}  // namespace

MovesLoadWaits& GetMovesLoadWaits() {
  static MovesLoadWaits standIn;
  MovesLoadWaits* const installed = InstalledLoadWaits();
  return installed != nullptr ? *installed : standIn;
}

MovesLoadWaits* InstallMovesLoadWaits(MovesLoadWaits* waits) {
  MovesLoadWaits* const previous = InstalledLoadWaits();
  InstalledLoadWaits() = waits;
  return previous;
}
