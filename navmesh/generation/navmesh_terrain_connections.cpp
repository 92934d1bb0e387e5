/*
 * Walks a compact heightfield and fills open links between neighbouring spans of one area, judging
 * them by shared clearance and leaving the height step out of the test. Links already present are
 * kept, and a field without its arrays yields zero.
 */
#include "navmesh/generation/navmesh_terrain_connections.h"

#include <algorithm>
#include <cstdlib>

namespace zrn {

int32_t ConnectSpansOfArea(rcCompactHeightfield& chf, unsigned char area, int32_t walkableHeight) {
  if (chf.spans == nullptr || chf.cells == nullptr || chf.areas == nullptr) return 0;
  // Recast keeps a neighbour's index within its column in six bits.
  constexpr int kMaxLayer = RC_NOT_CONNECTED - 1;
  int32_t connected = 0;
  for (int y = 0; y < chf.height; ++y) {
    for (int x = 0; x < chf.width; ++x) {
      const rcCompactCell& cell = chf.cells[x + y * chf.width];
      for (unsigned i = cell.index, end = cell.index + cell.count; i < end; ++i) {
        if (chf.areas[i] != area) continue;
        rcCompactSpan& span = chf.spans[i];
        for (int dir = 0; dir < 4; ++dir) {
          if (rcGetCon(span, dir) != RC_NOT_CONNECTED) continue;
          const int nx = x + rcGetDirOffsetX(dir), ny = y + rcGetDirOffsetY(dir);
          if (nx < 0 || ny < 0 || nx >= chf.width || ny >= chf.height) continue;
          const rcCompactCell& next = chf.cells[nx + ny * chf.width];
          int best = -1;
          int bestRise = 0;
          for (int k = 0; k < static_cast<int>(next.count) && k < kMaxLayer; ++k) {
            const unsigned n = next.index + static_cast<unsigned>(k);
            if (chf.areas[n] != area) continue;
            const rcCompactSpan& other = chf.spans[n];
            const int bottom = std::max<int>(span.y, other.y);
            const int top = std::min<int>(span.y + span.h, other.y + other.h);
            const int rise = std::abs(static_cast<int>(other.y) - static_cast<int>(span.y));
            // The shared gap runs from the higher floor to the lower ceiling: floors at 10 and 22
            // with 20 cells of clearance each share 22 to 30, so 8 cells. Among the layers that
            // fit, the smallest rise wins, and on a tie the lower layer stays.
            if (top - bottom < walkableHeight || (best >= 0 && rise >= bestRise)) continue;
            best = k;
            bestRise = rise;
          }
          if (best < 0) continue;
          rcSetCon(span, dir, best);
          ++connected;
        }
      }
    }
  }
  return connected;
}

}  // namespace zrn
