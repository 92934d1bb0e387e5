// Reads arbitrary bytes as a world file into one Landscape of the target's
// own, every version, with the grid sizes capped low; a file that reads is
// written again and must read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "landscape/landscape.h"
#include "landscape/world_file/world_file.h"

namespace world_file_fuzz {

extern "C" int VORN_FUZZ_ENTRY(world_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static Landscape* const landscape = CreateLandscape(nullptr, nullptr).release();
  WorldFileLimits limits;
  limits.maxLandRange = 64;
  limits.maxTerrainRange = 256;
  QIStrStream in(data, static_cast<int32_t>(size));
  SerializeBinStream reader(in);
  WorldFileSerializer(*landscape, "fuzz.wrp", limits).Serialize(reader);
  if (reader.GetError() != LSOK) return 0;

  QOStrStream out;
  SerializeBinStream writer(out);
  WorldFileSerializer(*landscape, "fuzz.wrp", limits).Serialize(writer);
  QIStrStream again;
  again.Init(out);
  SerializeBinStream rereader(again);
  WorldFileSerializer(*landscape, "fuzz.wrp", limits).Serialize(rereader);
  if (rereader.GetError() != LSOK) abort();
  return 0;
}

}  // namespace world_file_fuzz
