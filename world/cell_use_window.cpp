#include "world/cell_use_window.h"

#include <algorithm>

#include "landscape/landscape.h"
#include "landscape/scenery.h"

namespace cell_use_window {

// How much of the frame's landscape budget a window's question may use.
constexpr int32_t kReadyBudget = 100;

GridRect Intersection(const GridRect& a, const GridRect& b) {
  return GridRect{std::max(a.xBeg, b.xBeg), std::max(a.zBeg, b.zBeg), std::min(a.xEnd, b.xEnd),
                  std::min(a.zEnd, b.zEnd)};
}

bool Inside(const GridRect& inner, const GridRect& outer) {
  return inner.xBeg >= outer.xBeg && inner.zBeg >= outer.zBeg && inner.xEnd <= outer.xEnd &&
         inner.zEnd <= outer.zEnd;
}

// Calls visit for each of the at most four rectangles that make up the
// part of a outside b: the rows below b, the columns left and right of it,
// the rows above it; the whole of a when the two do not overlap.
template <class Visit>
void ForEachPartOutside(const GridRect& a, const GridRect& b, Visit&& visit) {
  if (a.Empty()) return;
  const GridRect common = Intersection(a, b);
  if (common.Empty()) {
    visit(a);
    return;
  }
  const GridRect parts[] = {
      {a.xBeg, a.zBeg, a.xEnd, common.zBeg},
      {a.xBeg, common.zBeg, common.xBeg, common.zEnd},
      {common.xEnd, common.zBeg, a.xEnd, common.zEnd},
      {a.xBeg, common.zEnd, a.xEnd, a.zEnd},
  };
  for (const GridRect& part : parts) {
    if (!part.Empty()) visit(part);
  }
}

bool InGrid(const CellUseGrid& grid, int32_t x, int32_t z) {
  const int32_t size = grid.Size();
  return x >= 0 && z >= 0 && x < size && z < size;
}

bool BeforeCursor(const CellWindowState& state, int32_t x, int32_t z) {
  return z < state.cursorZ || (z == state.cursorZ && x < state.cursorX);
}

// Unpins the cells of the rectangle, or only those before the cursor.
void Unpin(CellUseGrid& grid, const GridRect& rect, const CellWindowState* cursor) {
  for (int32_t z = rect.zBeg; z < rect.zEnd; ++z) {
    for (int32_t x = rect.xBeg; x < rect.xEnd; ++x) {
      if (cursor != nullptr && !BeforeCursor(*cursor, x, z)) return;
      if (InGrid(grid, x, z)) grid.UnpinCell(x, z);
    }
  }
}

}  // namespace cell_use_window

int32_t LandscapeCellGrid::Size() const { return landscape_.GetScenery()._landRange; }
bool LandscapeCellGrid::IsCellReady(int32_t x, int32_t z) {
  return landscape_.IsCellReady(x, z, cell_use_window::kReadyBudget);
}
void LandscapeCellGrid::PinCell(int32_t x, int32_t z) { landscape_.TouchCellIfStatic(x, z); }
void LandscapeCellGrid::UnpinCell(int32_t x, int32_t z) { landscape_.DropObjectListUse(x, z); }

void SetCellWindow(CellWindowState& state, CellUseGrid& grid, const GridRect& rect) {
  using namespace cell_use_window;
  // Any empty rectangle is the same empty window.
  if (rect == state.window || (rect.Empty() && state.window.Empty())) return;
  ForEachPartOutside(state.window, state.done, [&](const GridRect& part) { Unpin(grid, part, &state); });
  state.window = rect;
  ForEachPartOutside(state.done, rect, [&](const GridRect& part) { Unpin(grid, part, nullptr); });
  state.done = Intersection(state.done, rect);
  if (state.done.Empty()) state.done = GridRect{};
  state.cursorX = rect.xBeg;
  state.cursorZ = rect.zBeg;
}

bool StepCellWindow(CellWindowState& state, CellUseGrid& grid, int32_t cellsPerStep, int32_t missesPerStep) {
  using namespace cell_use_window;
  const GridRect& window = state.window;
  if (window.Contains(state.cursorX, state.cursorZ)) {
    int32_t asked = 0;
    int32_t misses = 0;
    // Whether every cell walked so far moved the cursor on.
    bool atCursor = true;
    const auto advance = [&] {
      if (++state.cursorX >= window.xEnd) {
        state.cursorX = window.xBeg;
        ++state.cursorZ;
      }
    };
    int32_t x = state.cursorX;
    int32_t z = state.cursorZ;
    while (z < window.zEnd && asked < cellsPerStep && misses < missesPerStep) {
      if (state.done.Contains(x, z) || !InGrid(grid, x, z)) {
        if (atCursor) advance();
      } else {
        ++asked;
        if (grid.IsCellReady(x, z)) {
          if (atCursor) {
            grid.PinCell(x, z);
            advance();
          }
        } else {
          ++misses;
          atCursor = false;
        }
      }
      if (++x >= window.xEnd) {
        x = window.xBeg;
        ++z;
      }
    }
  }
  if (window.Contains(state.cursorX, state.cursorZ)) return false;
  state.done = window;
  return true;
}

bool CellWindowCovers(const CellWindowState& state, const GridRect& rect) {
  using namespace cell_use_window;
  if (Inside(rect, state.done)) return true;
  if (!Inside(rect, state.window)) return false;
  // The exclusive end row is compared with the cursor's row.
  return rect.zEnd < state.cursorZ || (rect.zEnd == state.cursorZ && state.cursorX >= rect.xEnd);
}

bool IsCellAreaReady(const CellUseWindow& window, CellUseGrid& grid, int32_t x0, int32_t x1, int32_t z0, int32_t z1,
                     bool doNotWait) {
  const int32_t last = grid.Size() - 1;
  if (last < 0) return true;
  const auto clamp = [last](int32_t value) { return std::clamp(value, 0, last); };
  const GridRect area{clamp(x0), clamp(z0), clamp(x1) + 1, clamp(z1) + 1};
  if (window.Covers(area)) return true;
  if (doNotWait) return false;
  bool ready = true;
  for (int32_t z = area.zBeg; z < area.zEnd; ++z) {
    for (int32_t x = area.xBeg; x < area.xEnd; ++x) ready = grid.IsCellReady(x, z) && ready;
  }
  return ready;
}
