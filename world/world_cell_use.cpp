// The World's answers about landscape cells in use: its own window over
// the camera's area and the windows entities keep for their surroundings.

#include "landscape/landscape.h"
#include "world/world.h"

bool World::IsAreaReady(int32_t x0, int32_t x1, int32_t z0, int32_t z1, bool doNotWait) {
  if (landscape_ == nullptr) return true;
  LandscapeCellGrid grid(*landscape_);
  return IsCellAreaReady(cellWindow_, grid, x0, x1, z0, z1, doNotWait);
}

bool World::RequestEntityArea(AreaRequest& request) {
  if (landscape_ == nullptr) {
    request.cells = CellWindowState{};
    return true;
  }
  LandscapeCellGrid grid(*landscape_);
  SetCellWindow(request.cells, grid, request.rect);
  return StepCellWindow(request.cells, grid, CellUseWindow::kCellsPerStep, CellUseWindow::kMissesPerStep);
}
