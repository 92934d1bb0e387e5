#pragma once
// The game's difficulty levels ("CfgDifficulties"), the profile's changes to
// them ("Difficulties"), and the skill mapping of the AI ("CfgAISkill").

#include <cstdint>
#include <string>
#include <vector>

#include "app/ai_names.h"

class ParamClass;
struct ProfileOptions;

inline constexpr int kDifficultyFlagCount = 21;
// "Armor", "FriendlyTag", ... "ExtendetInfoType", in index order.
extern const char* const kDifficultyFlagNames[kDifficultyFlagCount];

struct DifficultyRecord {
  std::string name;
  std::string displayName;
  std::string description;
  bool flags[kDifficultyFlagCount] = {};
  bool flagChangeable[kDifficultyFlagCount] = {};
  bool showCadetHints = false;
  bool showCadetWaypoints = false;
  float maxPilotHeight = 0;
  float skillFriendly = 0;
  float skillEnemy = 0;
  float precisionFriendly = 0;
  float precisionEnemy = 0;
  float myArmorCoef = 0;
  float groupArmorCoef = 0;
  float autoAimDistance = 0;
  float autoAimSizeFactor = 0;
  // Radians.
  float autoAimAngle = 0;
  float peripheralVisionAid = 0;
  float visionAid = 0;
  std::string scoreImage;
  std::string scoreChar;
  std::string badScoreImage;
  std::string badScoreChar;
  float recoilCoef = 0;
  bool autoReload = false;
  float animSpeedCoef = 0;
};

struct AISkillMapping {
  std::vector<float> inputs;
  std::vector<float> outputs;
};

// A skill's precision: skill × 1.8 − 0.8, limited to 0.1 .. 1.
float PrecisionOfSkill(float skill);

class DifficultySettings {
 public:
  // (Re)reads "CfgDifficulties" and "CfgAISkill".
  void LoadDifficulties(const ParamClass& config);
  // LoadDifficulties, then the profile's "Difficulties" (only flags marked
  // changeable), "showTitles" and "showRadio".
  void LoadDifficultySettings(const ParamClass& profile, const ParamClass& config);
  // Writes "Difficulties" and the display keys into a profile being written.
  void SaveDifficultySettings(ParamClass& profile, const ProfileOptions& options) const;

  // The record at the default index while the running mission asks for it,
  // else at the selected index; null outside the list.
  const DifficultyRecord* GetCurrentDifficulty() const;
  // The session's flag byte when the network holds a difficulty block, else
  // the current record's flag, else false.
  bool GetDifficultyFlag(int index) const;
  float GetAnimSpeedCoef() const;
  bool GetAutoReload() const;
  float GetMyArmorCoef() const;
  float GetRecoilCoef() const;
  bool GetShowCadetHints() const;

  // The index of the name (case ignored), or -1.
  int FindDifficulty(const char* name) const;
  const std::vector<DifficultyRecord>& Records() const { return records_; }
  // The record array's own operations: a new zero-filled record at the
  // end (its index); a new count (new records zero-filled, cut ones gone);
  // room for that many. A negative count is reported and changes nothing.
  int AppendRecord();
  void ResizeRecords(int count);
  void ReserveRecords(int count);
  int SelectedIndex() const { return selected_; }
  void SetSelectedIndex(int index) { selected_ = index; }
  int DefaultIndex() const { return default_; }
  bool ShowTitles() const { return showTitles_; }
  void SetShowTitles(bool show) { showTitles_ = show; }
  const AISkillMapping& SkillMapping(int kind) const { return skills_[kind]; }

  // Hooks of the world and the network, null until they exist: whether the
  // running mission plays at the default difficulty, and the session's 21
  // flag bytes (null when there are none).
  using MissionUsesDefault = bool (*)();
  using SessionFlags = const uint8_t* (*)();
  static void SetHooks(MissionUsesDefault missionUsesDefault, SessionFlags sessionFlags);

 private:
  std::vector<DifficultyRecord> records_;
  // Lower-cased names, at most 255 characters; the position is the index.
  std::vector<std::string> names_;
  int selected_ = 0;
  int default_ = 0;
  bool showTitles_ = true;
  bool hintsShown_ = true;
  float hintOpacity_ = 0.85f;
  AISkillMapping skills_[kAISkillCount];
};

DifficultySettings& TheDifficultySettings();
// Whether radio messages are shown.
bool ShowRadioMessages();
void SetShowRadioMessages(bool show);
