/*
 * Turns two classes of the configuration root into one plain InGameUIConfig value that the HUD can
 * use without going back to the configuration. ReadInGameUIConfig walks the classes in a fixed
 * order and hands the larger ones to helpers that fill their part of the result through a
 * reference. Those helpers rest on small readers for one colour, name, texture, font or rectangle,
 * which yield an empty value when there is nothing usable. The functions at the end open three of
 * these readers to other code, so that it gets the same defaults and name rules. No state is kept
 * between calls.
 */
#include "ui/ingame/in_game_ui_config.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/color_readers.h"
#include "config/readers/font_config.h"
#include "core/diagnostics.h"
#include "engine/engine.h"
#include "engine/fonts/font.h"
#include "entities/type_config_reads.h"
#include "textures/texture.h"

namespace in_game_ui_config {
namespace {

// The key is required: a missing one reads as 0x00000000.
PackedColor Color(const ParamEntryPtr& cls, const char* name) {
  PackedColor color(0u);
  const ParamEntryPtr found = cls.GetEntry(name);
  // GetEntry reports an absent key through an error entry, not a null one, hence the IsError test.
  // The colour then stays at the 0 set above.
  if (!found->IsError()) PackedColorFromConfig(*found, color);
  return color;
}

// The required name, or none (reported) beyond the cap.
RString CappedName(const ParamEntryPtr& cls, const char* name) {
  const RString text = RequiredText(cls, name);
  // The cap is inclusive: 1024 characters pass, 1025 do not. A longer name is dropped whole, not
  // cut, since a shortened path would name a different file.
  if (static_cast<size_t>(text.GetLength()) <= kMaxInGameUIName) return text;
  ErrF("%s: the name of \"%s\" is longer than %zu characters and is not used",
       cls->GetContext().CStr(), name, kMaxInGameUIName);
  return RString();
}

Ref<Texture> TextureOf(const ParamEntryPtr& cls, const char* name, bool asWritten = false) {
  const RString file = CappedName(cls, name);
  // An empty name must stop here: InGameUITextureName would turn it into ".paa" and a load would
  // be tried for it.
  if (file.IsEmpty()) return Ref<Texture>();
  return LoadTexture(InGameUITextureName(file.CStr(), asWritten).CStr());
}

InGameUIFont FontOf(const ParamEntryPtr& cls, Engine* engine, const char* fontKey = "font",
                    const char* sizeKey = "size") {
  InGameUIFont font;
  const RString name = CappedName(cls, fontKey);
  // The size is read before the engine is looked at, so a process without an engine still gets it
  // and still has an absent key reported. Only the font itself stays null then.
  font.size = RequiredFloat(cls, sizeKey);
  if (engine != nullptr && !name.IsEmpty())
    font.font = engine->GetFont(LoadFontConfig(name.CStr()));
  return font;
}

InGameUIRect RectOf(const ParamEntryPtr& cls) {
  // Braced initialisers are evaluated left to right, so the four keys are looked up in the order
  // written.
  return InGameUIRect{RequiredFloat(cls, "left"), RequiredFloat(cls, "top"),
                      RequiredFloat(cls, "width"), RequiredFloat(cls, "height")};
}

// Keys the reader requires whose values nothing here uses: a missing one
// is still reported.
void RequireKeys(const ParamEntryPtr& cls, std::initializer_list<const char*> names) {
  // The results are dropped because the lookup itself makes the report; the loop is not dead code.
  for (const char* name : names) cls.GetEntry(name);
}

void ReadTankDirection(const ParamEntryPtr& cls, TankDirectionConfig& out) {
  // The key names below, including "Dammage" with a double m, must match the configuration letter
  // for letter.
  out.rect = RectOf(cls);
  out.color = Color(cls, "color");
  out.colorHalfDamage = Color(cls, "colorHalfDammage");
  out.colorFullDamage = Color(cls, "colorFullDammage");
  out.shadow = RequiredInt(cls, "shadow");
  out.turret = TextureOf(cls, "imageTurret");
  out.gun = TextureOf(cls, "imageGun");
  out.obsTurret = TextureOf(cls, "imageObsTurret");
  out.hull = TextureOf(cls, "imageHull");
  out.engine = TextureOf(cls, "imageEngine");
  out.leftTrack = TextureOf(cls, "imageLTrack");
  out.rightTrack = TextureOf(cls, "imageRTrack");
}

std::vector<RString> FlirNames(const ParamEntryPtr& cls) {
  const AutoArray<RString> names = RequiredTexts(cls, "FLIRModeName");
  std::vector<RString> kept;
  // Names past the cap are dropped silently and the order is kept: of 20 names, the first 16
  // remain.
  for (int i = 0; i < names.Size() && kept.size() < kMaxFlirModeNames; ++i)
    kept.push_back(names[i]);
  return kept;
}

void ReadCursor(const ParamEntryPtr& cls, Engine* engine, CursorConfig& out) {
  out.activeWidth = RequiredFloat(cls, "activeWidth");
  out.activeHeight = RequiredFloat(cls, "activeHeight");
  out.activeMinimum = RequiredFloat(cls, "activeMinimum");
  RequireKeys(cls,
              {"activeMaximum", "colorBackground", "dimm", "colorLocked", "freeLookActionColor",
               "freeLookActionColorSelected", "freeLookActionColorAvailable"});
  out.color = Color(cls, "color");
  out.shadow = RequiredInt(cls, "shadow");
  out.infoTextShadow = RequiredInt(cls, "infoTextShadow");
  // The two marker names keep their letter case, unlike the other textures read here, but still
  // get ".paa" when they have no extension.
  out.mission = TextureOf(cls, "mission", true);
  out.customMark = TextureOf(cls, "customMark", true);
  out.missionFade = RequiredFloat(cls, "missionFade");
  out.missionColor1 = Color(cls, "missionColor1");
  out.missionColor2 = Color(cls, "missionColor2");
  out.customMarkColor = Color(cls, "customMarkColor");
  const float period = RequiredFloat(cls, "blinkingPeriod");
  // A period of 0.5 gives a rate of 2. An absent key reads as 0 and takes the other branch, which
  // avoids a division by zero and gives a rate of 0.
  out.blinkRate = period > 0.0f ? 1.0f / period : 0.0f;
  out.dimmCmdStartTime = RequiredFloat(cls, "dimmCmdStartTime");
  out.dimmCmdEndTime = RequiredFloat(cls, "dimmCmdEndTime");
  out.font = FontOf(cls, engine);
  out.throwCursorMinScale = RequiredFloat(cls, "throwCursorMinScale");
  out.throwCursorMaxScale = RequiredFloat(cls, "throwCursorMaxScale");
  out.throwCursorFadeSpeed = RequiredFloat(cls, "throwCursorFadeSpeed");
}

void ReadPeripheralVision(const ParamEntryPtr& cls, PeripheralVisionConfig& out) {
  out.cueTexture = TextureOf(cls, "cueTexture");
  out.bloodTexture = TextureOf(cls, "bloodTexture");
  out.cueColor = Color(cls, "cueColor");
  out.cueEnemyColor = Color(cls, "cueEnemyColor");
  out.cueFriendlyColor = Color(cls, "cueFriendlyColor");
  out.bloodColor = Color(cls, "bloodColor");
  out.shadow = RequiredInt(cls, "shadow");
}

}  // namespace
}  // namespace in_game_ui_config

namespace igc = in_game_ui_config;

RString InGameUITextureName(const char* name, bool asWritten) {
  std::string file(name);
  const size_t slash = file.find_last_of("\\/");
  // Only the part after the last slash of either kind is searched for a dot, so a dot in a folder
  // name does not count as an extension: "data.v2\icon" is searched from "icon" and becomes
  // "data.v2\icon.paa".
  const size_t last = slash == std::string::npos ? 0 : slash + 1;
  if (file.find('.', last) == std::string::npos) file += ".paa";
  RString named(file.c_str());
  if (!asWritten) named.Lower();
  return named;
}

InGameUIConfig ReadInGameUIConfig(const ParamEntry& root, Engine* engine) {
  InGameUIConfig config;
  const ParamEntryPtr ui = root.GetEntry("CfgInGameUI");
  ReadBoolDefault(ui, "xboxStyle", config.padStyle, false);
  config.colorText = igc::Color(ui, "colorText");
  // Calls like this one stand between the real reads so that absent keys are reported in the order
  // of the classes.
  igc::RequireKeys(ui, {"colorBackground", "colorBackgroundCommand", "colorBackgroundHelp"});
  igc::RequireKeys(ui.GetEntry("Capture"), {"colorBackground", "colorText", "colorLine", "shadow"});
  igc::ReadTankDirection(ui.GetEntry("TankDirection"), config.tankDirection);
  config.flirModeNames = igc::FlirNames(ui.GetEntry("FLIRModeNames"));
  const ParamEntryPtr compass = ui.GetEntry("Compass");
  config.compass = igc::RectOf(compass);
  igc::RequireKeys(compass, {"shadow", "color", "dirColor", "turretDirColor"});
  const ParamEntryPtr player = ui.GetEntry("PlayerInfo");
  igc::RequireKeys(player, {"top", "dimmStartTime", "dimmEndTime"});
  igc::RequireKeys(player.GetEntry("HealthBar"), {"stallWarning"});
  igc::ReadCursor(ui.GetEntry("Cursor"), engine, config.cursor);
  igc::RequireKeys(ui.GetEntry("Bar"), {"colorBackground", "colorGreen", "colorYellow", "colorRed",
                                        "colorBlinkOn", "colorBlinkOff"});
  const ParamEntryPtr hint = ui.GetEntry("Hint");
  igc::RequireKeys(hint, {"dimmStartTime", "dimmEndTime"});
  // Without the entry, Load is skipped and the hint sound stays default-constructed.
  if (const ParamEntryPtr sound = hint.GetEntry("sound"); !sound->IsError())
    config.hintSound.Load(*sound);
  igc::RequireKeys(ui.GetEntry("TaskHint"), {"dimmStartTime", "dimmEndTime", "dimShowTime"});
  const ParamEntryPtr lost = ui.GetEntry("ConnectionLost");
  config.connectionLost.rect = igc::RectOf(lost);
  config.connectionLost.font = igc::FontOf(lost, engine);
  config.connectionLost.color = igc::Color(lost, "color");
  config.connectionLost.shadow = RequiredInt(lost, "shadow");
  igc::ReadPeripheralVision(ui.GetEntry("PeripheralVision"), config.peripheralVision);
  // FindEntry may give null, which is how an optional class is told from a required one. An entry
  // of this name that is not a class is passed over too. Once the class is there, both of its keys
  // are required.
  if (const ParamEntryPtr zones = ui->FindEntry("HitZones"); zones && zones->IsClass()) {
    config.hitZonesTexture = igc::TextureOf(zones, "hitZonesTexture");
    config.hitZonesShadow = RequiredInt(zones, "Shadow");
  }
  // The weapon state colours come from a second class directly under the root, not from the one
  // read so far.
  const ParamEntryPtr rsc = root.GetEntry("RscInGameUI");
  config.colorReady = igc::Color(rsc, "colorReady");
  config.colorPrepare = igc::Color(rsc, "colorPrepare");
  config.colorUnload = igc::Color(rsc, "colorUnload");
  return config;
}

PackedColor InGameUIColor(const ParamEntryPtr& cls, const char* name) {
  return igc::Color(cls, name);
}

Ref<Texture> InGameUITexture(const ParamEntryPtr& cls, const char* name) {
  return igc::TextureOf(cls, name);
}

InGameUIFont InGameUIFontOf(const ParamEntryPtr& cls, const char* fontKey, const char* sizeKey,
                            Engine* engine) {
  // The argument order differs from the public function: the engine comes second here, ahead of
  // the two keys.
  return igc::FontOf(cls, engine, fontKey, sizeKey);
}
