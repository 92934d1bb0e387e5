#pragma once
// Keeping the object lists of a rectangle of landscape cells in use: the
// cells are taken one after the other as they become ready, released when
// the rectangle moves away from them, and the window says when all of it
// is in use. Pinning a large area is spread over frames by two budgets per
// step; cells ahead of a waiting cursor are asked, which starts their
// loading.

#include <cstdint>

#include "core/math/grid_rect.h"
#include "entities/entity_world.h"

class Landscape;

// The cells a window pins: a square grid of cells whose lists load on
// demand.
class CellUseGrid {
 public:
  virtual ~CellUseGrid() = default;
  // Cells per side; cells outside [0, size) count as ready and are never
  // pinned.
  virtual int32_t Size() const = 0;
  // Whether the cell's objects are available; asking may start or finish
  // their loading within the frame's budget.
  virtual bool IsCellReady(int32_t x, int32_t z) = 0;
  virtual void PinCell(int32_t x, int32_t z) = 0;
  virtual void UnpinCell(int32_t x, int32_t z) = 0;
};

// The Landscape's object-list cells.
class LandscapeCellGrid final : public CellUseGrid {
 public:
  explicit LandscapeCellGrid(Landscape& landscape) : landscape_(landscape) {}
  int32_t Size() const override;
  bool IsCellReady(int32_t x, int32_t z) override;
  void PinCell(int32_t x, int32_t z) override;
  void UnpinCell(int32_t x, int32_t z) override;

 private:
  Landscape& landscape_;
};

// The window's operations over a state the caller keeps (an entity keeps
// its own in its area request).
void SetCellWindow(CellWindowState& state, CellUseGrid& grid, const GridRect& rect);
// True when the whole window is in use.
bool StepCellWindow(CellWindowState& state, CellUseGrid& grid, int32_t cellsPerStep, int32_t missesPerStep);
// Whether the (exclusive) rectangle is known to be in use: inside the done
// rectangle, or inside the window and wholly before the cursor's row walk.
bool CellWindowCovers(const CellWindowState& state, const GridRect& rect);

class CellUseWindow;

// Whether the cell area [x0..x1] x [z0..z1] (inclusive, each bound clamped
// to the grid) is in use through the window; otherwise, unless doNotWait,
// whether every cell of it is ready (each is asked, which starts loading).
bool IsCellAreaReady(const CellUseWindow& window, CellUseGrid& grid, int32_t x0, int32_t x1, int32_t z0, int32_t z1,
                     bool doNotWait);

class CellUseWindow {
 public:
  static constexpr int32_t kCellsPerStep = 100;
  static constexpr int32_t kMissesPerStep = 5;

  explicit CellUseWindow(int32_t cellsPerStep = kCellsPerStep, int32_t missesPerStep = kMissesPerStep)
      : cellsPerStep_(cellsPerStep), missesPerStep_(missesPerStep) {}

  void SetWindow(CellUseGrid& grid, const GridRect& rect) { SetCellWindow(state_, grid, rect); }
  bool Step(CellUseGrid& grid) { return StepCellWindow(state_, grid, cellsPerStep_, missesPerStep_); }
  bool Covers(const GridRect& rect) const { return CellWindowCovers(state_, rect); }
  const CellWindowState& State() const { return state_; }

 private:
  int32_t cellsPerStep_;
  int32_t missesPerStep_;
  CellWindowState state_;
};
