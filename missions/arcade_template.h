#pragma once
// A mission file ("mission.sqm") in memory: the addons it needs, its own
// intel, the units and vehicles it places, its map markers, the map tools
// shown to the player and the seed of its per-vehicle random values. The
// same serialization loads it and writes it back.

#include <cstdint>

#include "config/serialize_class.h"
#include "missions/mission_with_params.h"
#include "missions/records/arcade_intel.h"
#include "missions/records/mission_marker.h"
#include "missions/records/mission_unit.h"

class ParamArchive;

// The template's own archive code: the mission needs addons that are not
// present.
inline constexpr LSError kTemplateAddonsMissing = static_cast<LSError>(11);

class ArcadeTemplate final : public SerializeClass, public MissionWithParams {
 public:
  // The common part's intel holds the current world's defaults, and so does
  // the template's own until a load replaces it.
  ArcadeTemplate();
  explicit ArcadeTemplate(float uniform);

  // Empties the units, markers, addons and missing addons, resets the show
  // flags and the next unit id, and draws a new randomSeed; the intel and
  // "addOnsAuto" stay.
  void Clear();
  // Saving or loading the whole template; needs a TemplateArchiveParams as
  // the archive's parameter 0 (else "Params needed", code 3). A load whose
  // addons are missing stops with code 11 before anything else is read.
  LSError Serialize(ParamArchive& archive) override;
  // The first unit whose player role is the player's own (1 to 3).
  const MissionUnit* FindPlayer() const;

  // Opens the file binarized, else as text (false when neither works), and
  // reads the named class; a failed read warns and still counts as loaded.
  bool Load(const char* path, const char* className) override;
  // Creates the units in order (presence draw, presence condition), stops
  // at a class CfgVehicles does not have, appends the markers to the
  // World's list and hands the player's unit its brain.
  void CreateVehicles(AutoArray<VehicleInit>& inits, int32_t mode) override;
  void PreloadAddons(RString worldName) override;
  // The mode into the World, then the intel read from the file.
  void SetMode(int32_t mode) override;
  void AddMarkers() override;
  AutoArray<RString> GetAddons() const override { return DeclaredAddons(); }
  bool IsEmpty() const override { return FindPlayer() == nullptr && units_.Size() == 0; }

  const AutoArray<MissionUnit>& Units() const { return units_; }
  AutoArray<MissionUnit>& Units() { return units_; }
  const AutoArray<MissionMarker>& Markers() const { return markers_; }
  AutoArray<MissionMarker>& Markers() { return markers_; }
  const ArcadeIntel& FileIntel() const { return intel_; }
  ArcadeIntel& FileIntel() { return intel_; }
  AutoArray<RString>& Addons() { return MutableAddons(); }
  AutoArray<RString>& AutoAddons() { return addOnsAuto_; }
  const AutoArray<RString>& AutoAddons() const { return addOnsAuto_; }
  const AutoArray<RString>& MissingAddons() const { return missingAddons_; }
  int32_t RandomSeed() const { return randomSeed_; }
  int32_t NextUnitId() const { return nextUnitId_; }

  bool showHUD = true;
  bool showMap = true;
  bool showWatch = true;
  bool showCompass = true;
  bool showNotepad = true;
  bool showGPS = false;

 private:
  LSError SerializeCommon(ParamArchive& archive);

  AutoArray<MissionUnit> units_;
  AutoArray<MissionMarker> markers_;
  ArcadeIntel intel_;
  int32_t randomSeed_ = 1;
  int32_t nextUnitId_ = 0;
  AutoArray<RString> addOnsAuto_;
  AutoArray<RString> missingAddons_;
};
