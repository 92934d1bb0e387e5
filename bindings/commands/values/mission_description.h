#pragma once
// The current mission's description configuration (what the mission loader
// reads from the mission's "description.ext"), as "missionConfigFile"
// reaches it. Until the missions install their tree the stand-in answers
// the program's mission description file, which nothing fills, and says so
// once in the report log.

class ParamFile;

class MissionDescriptionSource {
 public:
  virtual ~MissionDescriptionSource() = default;
  virtual ParamFile& Root();
};

// The installed seam; never null. Installing null puts the stand-in back;
// returns the previous one.
MissionDescriptionSource& TheMissionDescription();
MissionDescriptionSource* InstallMissionDescription(MissionDescriptionSource* description);
