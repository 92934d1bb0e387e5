// Decodes arbitrary bytes as a sparse world-file grid of a size and cell
// width the first bytes choose, then writes what was read and reads it back:
// the second read must succeed and give the same cells.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "landscape/world_file/quad_tree_grid_codec.h"

namespace quadtree_grid_fuzz {

// Grids of the fuzz run stay small; the encoding is the same at any size.
constexpr int kMaxSideLog = 8;

extern "C" int VORN_FUZZ_ENTRY(quadtree_grid_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int cellBytes = 1 << (data[0] % 3);
  const int width = 1 << (data[1] % (kMaxSideLog + 1));
  const int height = 1 << ((data[1] >> 4) % (kMaxSideLog + 1));
  QIStrStream in(data + 2, static_cast<int32_t>(size - 2));
  SerializeBinStream reader(in);
  CellGrid grid(width, height, cellBytes);
  std::string error;
  if (!ReadQuadTreeGrid(reader, grid, error)) return 0;

  QOStrStream out;
  SerializeBinStream writer(out);
  WriteQuadTreeGrid(writer, grid);
  QIStrStream again;
  again.Init(out);
  SerializeBinStream rereader(again);
  CellGrid reread(width, height, cellBytes);
  if (!ReadQuadTreeGrid(rereader, reread, error) || !(reread == grid)) abort();
  return 0;
}

}  // namespace quadtree_grid_fuzz
