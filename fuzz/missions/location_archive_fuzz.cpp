// Any saved locations, text or binarized, through the World's list of script
// locations (both loading passes, every element a script location with its
// variables) and through the reference reader with any id and cell: the
// load ends, the list keeps its cap, a reference answers a location held or
// nothing, and what loaded writes back and reads again.
//
// Input: one flag byte (bit 0: binarized), then the archive's bytes. The
// index holds two locations of one cell and one of another.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "missions/locations/location_refs.h"
#include "missions/locations/world_locations.h"
#include "missions/records/location_quad_tree.h"

namespace location_archive_fuzz {

constexpr const char* kConfig =
    "class CfgLocationTypes { class Name { drawStyle = \"name\"; texture = \"\"; color[] = {1, 1, 1, 1};"
    " size = 0; shadow = 0; font = \"\"; textSize = 0; }; };\n";

LocationQuadTree& Index() {
  static LocationQuadTree* const index = [] {
    SetLogsSilenced(true);
    const std::string text = kConfig;
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    GlobalConfig().ParseStream(in);
    auto* tree = new LocationQuadTree();
    tree->Add(new Location("Name", Vector3(100, 0, 200), 10, 10));
    tree->Add(new Location("Name", Vector3(100.3f, 0, 199.8f), 0, 0));
    tree->Add(new Location("Name", Vector3(7, 0, 3000), 0, 0));
    return tree;
  }();
  return *index;
}

bool Held(const Location* found, const WorldLocations& list) {
  if (found == nullptr) return true;
  for (const Ref<Location>& location : list.Items())
    if (location.Get() == found) return true;
  for (int id = 0; id < 2; ++id)
    if (Index().FindByCell(100, 200, id) == found) return true;
  return Index().FindByCell(7, 3000, 0) == found;
}

void LoadAll(const std::string& bytes, bool binarized, WorldLocations& list) {
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, binarized)) return;
  for (int pass = 1; pass <= 2; ++pass) {
    load.SetPass(pass);
    if (list.Serialize(load) != LSOK) break;
  }
  if (list.Size() > kMaxWorldLocations) std::abort();
  load.SetPass(1);
  if (!Held(LoadLocationRef(load, list, &Index()), list)) std::abort();
  ParamArchive child;
  if (load.OpenSubclass("ref", child)) {
    if (!Held(LoadLocationRef(child, list, &Index()), list)) std::abort();
  }
  ParamArchive::ClearErrorContext();
}

extern "C" int VORN_FUZZ_ENTRY(location_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Index();
  const bool binarized = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  WorldLocations list;
  LoadAll(bytes, binarized, list);
  // What loaded writes back and reads again.
  ParamArchiveSave save(22);
  if (list.Serialize(save) == LSOK) {
    QOStrStream out;
    if (save.SaveStream(out)) {
      WorldLocations again;
      LoadAll(std::string(out.GetData(), out.GetTotal()), false, again);
      if (again.Size() != list.Size()) std::abort();
    }
  }
  ParamArchive::ClearErrorContext();
  return 0;
}

}  // namespace location_archive_fuzz
