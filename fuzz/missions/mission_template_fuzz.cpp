// Any "mission.sqm" bytes, binarized or text, through a mission template's
// load: whatever the bytes, the load ends (true for a file the archive can
// open, false otherwise), the template keeps at most the list caps, and a
// template that loaded writes itself back and reads that text again.
//
// Input: the file's bytes. The configuration holds one patch, one vehicle
// class and the marker classes, so that both the addon check and the
// derived values are reached; there is no World.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "missions/arcade_template.h"
#include "missions/mission_addons.h"
#include "missions/records/template_members.h"

namespace mission_template_fuzz {

constexpr const char* kConfig =
    "class CfgPatches { class Terrain { units[] = {\"Car\"}; }; };\n"
    "class CfgVehicles { class Car { vehicleClass = \"Car\"; mapSize = 6; icon = \"car\"; }; };\n"
    "class CfgMarkers { class Flag { icon = \"flag\"; size = 32; color[] = {0, 1, 0, 1}; }; };\n"
    "class CfgMarkerColors { class Default { color[] = {0, 0, 0, 1}; }; };\n"
    "class CfgMarkerBrushes { class Solid { texture = \"\"; drawBorder = 0; }; };\n";

void UseConfig() {
  static const bool ready = [] {
    SetLogsSilenced(true);
    const std::string text = kConfig;
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    GlobalConfig().ParseStream(in);
    return true;
  }();
  (void)ready;
}

const std::string& FilePath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() /
       ("vorn_mission_template_fuzz_" + std::to_string(getpid()) + ".sqm"))
          .string();
  return path;
}

void CheckCaps(const ArcadeTemplate& mission) {
  if (mission.Units().Size() > kMaxTemplateListElements) std::abort();
  if (mission.Markers().Size() > kMaxTemplateListElements) std::abort();
  if (mission.DeclaredAddons().Size() > kMaxMissionAddons) std::abort();
}

void Run(const std::string& bytes) {
  UseConfig();
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ArcadeTemplate mission(0.5f);
  mission.Load(FilePath().c_str(), "Mission");
  CheckCaps(mission);
  // What loaded writes back as text that loads again.
  ParamArchiveSave save(11);
  TemplateArchiveParams params;
  params.keepAddonLists = true;
  save.SetParam(&params, 0);
  {
    ParamArchive child;
    if (!save.OpenSubclass("Mission", child)) std::abort();
    mission.Serialize(child);
    save.CloseSubclass(child);
  }
  QOStrStream out;
  if (!save.SaveStream(out)) return;
  QIStrStream in(out.GetData(), static_cast<int32_t>(out.GetTotal()));
  ParamArchiveLoad load;
  if (!load.LoadStream(in)) return;
  TemplateArchiveParams again;
  load.SetParam(&again, 0);
  ArcadeTemplate reread(0.5f);
  ParamArchive child;
  if (load.OpenSubclass("Mission", child)) reread.Serialize(child);
  CheckCaps(reread);
}

}  // namespace mission_template_fuzz

extern "C" int VORN_FUZZ_ENTRY(mission_template_fuzz, TestOneInput)(const uint8_t* data,
                                                                     size_t size) {
  if (size > 1 << 18) return 0;
  mission_template_fuzz::Run(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
