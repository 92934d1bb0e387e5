#include "app/difficulty.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "app/identity.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"

const char* const kDifficultyFlagNames[kDifficultyFlagCount] = {
    "Armor",         "FriendlyTag",   "EnemyTag",       "HUD",           "HUDPerm",
    "HUDWp",         "HUDWpPerm",     "HUDGroupInfo",   "AutoSpot",      "Map",
    "WeaponCursor",  "AutoGuideAT",   "ClockIndicator", "3rdPersonView", "UltraAI",
    "CameraShake",   "UnlimitedSaves", "DeathMessages", "NetStats",      "VonID",
    "ExtendetInfoType"};

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr size_t kMaxNameLength = 255;

DifficultySettings::MissionUsesDefault missionUsesDefault = nullptr;
DifficultySettings::SessionFlags sessionFlags = nullptr;
std::atomic<bool> showRadio{true};

std::string LoweredName(const std::string& name) {
  std::string lowered = name.substr(0, kMaxNameLength);
  for (char& c : lowered) c = FoldAsciiCase(c);
  return lowered;
}

// A key the configuration must have: a missing one is reported by it and
// reads as zero or empty.
float Float(const ParamEntryPtr& owner, const char* key) {
  return owner->GetEntry(key)->GetFloat();
}
std::string Text(const ParamEntryPtr& owner, const char* key) {
  return owner->GetEntry(key)->GetValueString().CStr();
}
bool Flag(const ParamEntryPtr& owner, const char* key) {
  return owner->GetEntry(key)->GetInt() != 0;
}

void ReadRecord(const ParamEntryPtr& entry, DifficultyRecord& record) {
  record.name = entry->GetName().CStr();
  record.displayName = Text(entry, "displayName");
  record.description = Text(entry, "description");
  const ParamEntryPtr flags = entry->GetEntry("Flags");
  for (int i = 0; i < kDifficultyFlagCount; ++i) {
    const ParamEntryPtr pair = flags->GetEntry(kDifficultyFlagNames[i]);
    if (!pair->IsArray()) continue;
    record.flags[i] = pair->GetSize() > 0 && pair->GetItem(0).GetInt() != 0;
    record.flagChangeable[i] = pair->GetSize() > 1 && pair->GetItem(1).GetInt() != 0;
  }
  record.showCadetHints = Flag(entry, "showCadetHints");
  record.showCadetWaypoints = Flag(entry, "showCadetWP");
  record.maxPilotHeight = Float(entry, "maxPilotHeight");
  record.skillFriendly = Float(entry, "skillFriendly");
  record.skillEnemy = Float(entry, "skillEnemy");
  record.precisionFriendly = PrecisionOfSkill(record.skillFriendly);
  record.precisionEnemy = PrecisionOfSkill(record.skillEnemy);
  record.myArmorCoef = Float(entry, "myArmorCoef");
  record.groupArmorCoef = Float(entry, "groupArmorCoef");
  record.autoAimDistance = Float(entry, "autoAimDistance");
  record.autoAimSizeFactor = Float(entry, "autoAimSizeFactor");
  record.autoAimAngle = Float(entry, "autoAimAngle") * kDegreesToRadians;
  record.peripheralVisionAid = Float(entry, "peripheralVisionAid");
  record.visionAid = Float(entry, "visionAid");
  record.scoreImage = Text(entry, "scoreImage");
  record.scoreChar = Text(entry, "scoreChar");
  record.badScoreImage = Text(entry, "badScoreImage");
  record.badScoreChar = Text(entry, "badScoreChar");
  record.recoilCoef = Float(entry, "recoilCoef");
  record.autoReload = Flag(entry, "autoreload");
  record.animSpeedCoef = Float(entry, "animSpeedCoef");
}

}  // namespace

float PrecisionOfSkill(float skill) {
  return std::clamp(skill * 1.8f - 0.8f, 0.1f, 1.0f);
}

void DifficultySettings::LoadDifficulties(const ParamClass& config) {
  names_.clear();
  records_.clear();
  default_ = 0;
  const ParamEntryPtr list = config.FindEntry("CfgDifficulties");
  if (list && list->IsClass()) {
    for (int i = 0; i < list->GetEntryCount(); ++i) {
      const ParamEntryPtr entry = list->GetEntryByIndex(i);
      if (!entry->IsClass() || !entry->FindEntry("displayName")) continue;
      names_.push_back(LoweredName(entry->GetName().CStr()));
      records_.emplace_back();
      ReadRecord(entry, records_.back());
    }
    if (const ParamEntryPtr chosen = list->FindEntryNoInheritance("default")) {
      const int index = FindDifficulty(chosen->GetValueString().CStr());
      if (index >= 0) default_ = index;
    }
  }
  showTitles_ = true;
  SetShowRadioMessages(true);
  hintsShown_ = true;
  hintOpacity_ = 0.85f;

  for (AISkillMapping& mapping : skills_) mapping = AISkillMapping();
  const ParamEntryPtr skills = config.FindEntry("CfgAISkill");
  if (!skills || !skills->IsClass()) return;
  for (int kind = 0; kind < kAISkillCount; ++kind) {
    const ParamEntryPtr pairs = skills->FindEntry(GetAISkillName(kind));
    if (!pairs || !pairs->IsArray()) continue;
    for (int i = 0; i + 1 < pairs->GetSize(); i += 2) {
      skills_[kind].inputs.push_back(pairs->GetItem(i).GetFloat());
      skills_[kind].outputs.push_back(pairs->GetItem(i + 1).GetFloat());
    }
  }
}

void DifficultySettings::LoadDifficultySettings(const ParamClass& profile,
                                                const ParamClass& config) {
  LoadDifficulties(config);
  const ParamEntryPtr changes = profile.FindEntry("Difficulties");
  if (changes && changes->IsClass()) {
    for (DifficultyRecord& record : records_) {
      const ParamEntryPtr change = changes->FindEntry(record.name.c_str());
      if (!change || !change->IsClass()) continue;
      if (const ParamEntryPtr flags = change->FindEntry("Flags"); flags && flags->IsClass()) {
        for (int i = 0; i < kDifficultyFlagCount; ++i) {
          if (!record.flagChangeable[i]) continue;
          if (const ParamEntryPtr flag = flags->FindEntry(kDifficultyFlagNames[i]))
            record.flags[i] = flag->GetInt() != 0;
        }
      }
      const auto read = [&change](const char* key, float& value) {
        if (const ParamEntryPtr entry = change->FindEntry(key)) value = entry->GetFloat();
      };
      read("skillFriendly", record.skillFriendly);
      read("skillEnemy", record.skillEnemy);
      read("precisionFriendly", record.precisionFriendly);
      read("precisionEnemy", record.precisionEnemy);
    }
  }
  if (const ParamEntryPtr titles = profile.FindEntry("showTitles"))
    showTitles_ = titles->GetBool();
  if (const ParamEntryPtr radio = profile.FindEntry("showRadio"))
    SetShowRadioMessages(radio->GetBool());
}

void DifficultySettings::SaveDifficultySettings(ParamClass& profile,
                                                const ProfileOptions& options) const {
  ParamClass* const changes = profile.AddClass("Difficulties");
  for (size_t i = 0; i < records_.size(); ++i) {
    const DifficultyRecord& record = records_[i];
    ParamClass* const saved = changes->AddClass(names_[i].c_str());
    ParamClass* const flags = saved->AddClass("Flags");
    for (int f = 0; f < kDifficultyFlagCount; ++f) {
      if (record.flagChangeable[f]) flags->AddInt(kDifficultyFlagNames[f], record.flags[f] ? 1 : 0);
    }
    saved->AddFloat("skillFriendly", record.skillFriendly);
    saved->AddFloat("skillEnemy", record.skillEnemy);
    saved->AddFloat("precisionFriendly", record.precisionFriendly);
    saved->AddFloat("precisionEnemy", record.precisionEnemy);
  }
  profile.AddInt("blood", options.blood);
  profile.AddFloat("headBob", options.headBob);
  profile.AddInt("showTitles", showTitles_ ? 1 : 0);
  // The key the profile is read back with.
  profile.AddInt("useImperialSysteme", options.useImperialSysteme);
  profile.AddInt("vehicleFreelook", options.vehicleFreelook);
  profile.AddInt("showRadio", ShowRadioMessages() ? 1 : 0);
}

int DifficultySettings::AppendRecord() {
  records_.emplace_back();
  return static_cast<int>(records_.size()) - 1;
}

void DifficultySettings::ResizeRecords(int count) {
  if (count < 0) {
    ErrF("Error: can't resize AutoArray to negative size!");
    return;
  }
  records_.resize(static_cast<size_t>(count));
}

void DifficultySettings::ReserveRecords(int count) {
  if (count < 0) {
    ErrF("Error: can't resize AutoArray to negative size!");
    return;
  }
  records_.reserve(static_cast<size_t>(count));
}

const DifficultyRecord* DifficultySettings::GetCurrentDifficulty() const {
  const bool useDefault = missionUsesDefault != nullptr && missionUsesDefault();
  const int index = useDefault ? default_ : selected_;
  if (index < 0 || index >= static_cast<int>(records_.size())) return nullptr;
  return &records_[index];
}

bool DifficultySettings::GetDifficultyFlag(int index) const {
  if (index < 0 || index >= kDifficultyFlagCount) return false;
  if (sessionFlags != nullptr) {
    if (const uint8_t* const block = sessionFlags()) return block[index] != 0;
  }
  const DifficultyRecord* const current = GetCurrentDifficulty();
  return current != nullptr && current->flags[index];
}

float DifficultySettings::GetAnimSpeedCoef() const {
  const DifficultyRecord* const current = GetCurrentDifficulty();
  return current != nullptr ? current->animSpeedCoef : 1.0f;
}

bool DifficultySettings::GetAutoReload() const {
  const DifficultyRecord* const current = GetCurrentDifficulty();
  return current != nullptr && current->autoReload;
}

float DifficultySettings::GetMyArmorCoef() const {
  const DifficultyRecord* const current = GetCurrentDifficulty();
  return current != nullptr ? current->myArmorCoef : 1.0f;
}

float DifficultySettings::GetRecoilCoef() const {
  const DifficultyRecord* const current = GetCurrentDifficulty();
  return current != nullptr ? current->recoilCoef : 1.0f;
}

bool DifficultySettings::GetShowCadetHints() const {
  const DifficultyRecord* const current = GetCurrentDifficulty();
  return current != nullptr && current->showCadetHints;
}

int DifficultySettings::FindDifficulty(const char* name) const {
  const std::string wanted = LoweredName(name);
  const auto found = std::find(names_.begin(), names_.end(), wanted);
  return found != names_.end() ? static_cast<int>(found - names_.begin()) : -1;
}

void DifficultySettings::SetHooks(MissionUsesDefault usesDefault, SessionFlags flags) {
  missionUsesDefault = usesDefault;
  sessionFlags = flags;
}

DifficultySettings& TheDifficultySettings() {
  static DifficultySettings settings;
  return settings;
}

bool ShowRadioMessages() {
  return showRadio.load(std::memory_order_relaxed);
}

void SetShowRadioMessages(bool show) {
  showRadio.store(show, std::memory_order_relaxed);
}
