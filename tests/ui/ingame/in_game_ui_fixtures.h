/*
 * Turns a map of class names and keys into the text of a whole in-game UI configuration, so that a
 * test can change one key and leave the rest alone. A test takes the map from MandatoryClasses,
 * edits it, and passes it to ConfigText, which prints each class through Members. The map's names
 * also say where a class goes: the empty name stands for CfgInGameUI itself, "Rsc" for
 * RscInGameUI, and a slash marks a class nested in another. Values are raw configuration text, so
 * a string must carry its own quotes. The functions share no state.
 */
#pragma once
// The in-game UI's configuration as the tests write it: every mandatory
// key of "CfgInGameUI" (the menu's classes too) and "RscInGameUI" with a
// plain value, an empty "CfgActions", and neither optional entry; a test
// overrides or drops keys.

#include <map>
#include <string>

namespace in_game_ui_fixtures {

using Keys = std::map<std::string, std::string>;

// Every mandatory key with a plain value; a test overrides or drops some.
inline std::map<std::string, Keys> MandatoryClasses() {
  // Built anew on each call and returned by value, so one test's edits cannot reach another.
  std::map<std::string, Keys> classes;
  // Keys under the empty name are written straight into CfgInGameUI, outside any inner class.
  // ConfigText looks this entry up with at(), which throws if a test removes it.
  classes[""] = {{"colorText", "{1, 1, 1, 1}"},
                 {"colorBackground", "{0, 0, 0, 0.5}"},
                 {"colorBackgroundCommand", "{0, 0, 0, 0.5}"},
                 {"colorBackgroundHelp", "{0, 0, 0, 0.5}"}};
  // Colour keys are given without "[]"; Members adds the brackets when it sees the value's opening
  // brace.
  classes["Capture"] = {{"colorBackground", "{0, 0, 0, 1}"},
                        {"colorText", "{1, 1, 1, 1}"},
                        {"colorLine", "{1, 1, 1, 1}"},
                        {"shadow", "0"}};
  // The images mix cases on purpose of the texture checks: ui\Turret has a capital and no
  // extension and is read as ui\turret.paa, while ui\Hull.PAC keeps its own extension and becomes
  // ui\hull.pac. Backslashes and quotes are escaped for C++ only; the configuration text holds
  // "ui\Turret".
  classes["TankDirection"] = {{"left", "0.1"},
                              {"top", "0.2"},
                              {"width", "0.3"},
                              {"height", "0.4"},
                              {"color", "{0, 1, 0, 1}"},
                              {"colorHalfDammage", "{1, 1, 0, 1}"},
                              {"colorFullDammage", "{1, 0, 0, 1}"},
                              {"shadow", "1"},
                              {"imageTurret", "\"ui\\Turret\""},
                              {"imageGun", "\"ui\\gun\""},
                              {"imageObsTurret", "\"ui\\obs\""},
                              {"imageHull", "\"ui\\Hull.PAC\""},
                              {"imageEngine", "\"ui\\engine\""},
                              {"imageLTrack", "\"ui\\ltrack\""},
                              {"imageRTrack", "\"ui\\rtrack\""}};
  // This key carries its brackets already, and Members does not add a second pair. A test that
  // replaces the list must use the same spelling, or it adds a second key beside this one.
  classes["FLIRModeNames"] = {{"FLIRModeName[]", "{\"WHOT\", \"BHOT\"}"}};
  classes["Compass"] = {{"left", "0.5"},
                        {"top", "0"},
                        {"width", "0.4"},
                        {"height", "0.05"},
                        {"shadow", "0"},
                        {"color", "{1, 1, 1, 1}"},
                        {"dirColor", "{1, 1, 1, 1}"},
                        {"turretDirColor", "{1, 1, 1, 1}"}};
  classes["PlayerInfo"] = {{"top", "0"}, {"dimmStartTime", "5"}, {"dimmEndTime", "10"}};
  // Nested in PlayerInfo by its name. It is printed only while PlayerInfo is being written, so
  // erasing the parent drops this class as well.
  classes["PlayerInfo/HealthBar"] = {{"stallWarning", "0.5"}};
  // Several values here are the inputs of exact checks: the colour's 0.5 packs to 80, the blinking
  // period of 0.5 gives a rate of 2, and the two marker images keep their capitals. Changing one
  // means changing the expectations in the tests.
  classes["Cursor"] = {{"activeWidth", "0.02"},
                       {"activeHeight", "0.03"},
                       {"activeMinimum", "0.5"},
                       {"activeMaximum", "1"},
                       {"colorBackground", "{0, 0, 0, 0}"},
                       {"dimm", "0.5"},
                       {"colorLocked", "{1, 0, 0, 1}"},
                       {"freeLookActionColor", "{1, 1, 1, 1}"},
                       {"freeLookActionColorSelected", "{1, 1, 1, 1}"},
                       {"freeLookActionColorAvailable", "{1, 1, 1, 1}"},
                       {"color", "{1, 0.5, 0, 1}"},
                       {"shadow", "2"},
                       {"infoTextShadow", "1"},
                       {"mission", "\"UI\\Mission\""},
                       {"customMark", "\"UI\\CustomMark\""},
                       {"missionFade", "0.2"},
                       {"missionColor1", "{1, 1, 1, 1}"},
                       {"missionColor2", "{0.5, 0.5, 0.5, 1}"},
                       {"customMarkColor", "{0, 0, 1, 1}"},
                       {"blinkingPeriod", "0.5"},
                       {"dimmCmdStartTime", "3"},
                       {"dimmCmdEndTime", "6"},
                       {"font", "\"NoSuchFont\""},
                       {"size", "0.03"},
                       {"throwCursorMinScale", "1.2"},
                       {"throwCursorMaxScale", "1.7"},
                       {"throwCursorFadeSpeed", "2.5"}};
  classes["Bar"] = {{"colorBackground", "{0, 0, 0, 1}"}, {"colorGreen", "{0, 1, 0, 1}"},
                    {"colorYellow", "{1, 1, 0, 1}"},     {"colorRed", "{1, 0, 0, 1}"},
                    {"colorBlinkOn", "{1, 1, 1, 1}"},    {"colorBlinkOff", "{0, 0, 0, 1}"}};
  // The sound array holds the file name, the volume and the frequency, in that order. The hint
  // test expects them to arrive as sounds\hint.wss, 0.5 and 1.2.
  classes["Hint"] = {
      {"dimmStartTime", "5"}, {"dimmEndTime", "10"}, {"sound[]", "{\"sounds\\hint\", 0.5, 1.2}"}};
  classes["TaskHint"] = {{"dimmStartTime", "5"}, {"dimmEndTime", "10"}, {"dimShowTime", "2"}};
  classes["ConnectionLost"] = {{"left", "0.3"},
                               {"top", "0.4"},
                               {"width", "0.4"},
                               {"height", "0.1"},
                               {"font", "\"NoSuchFont\""},
                               {"size", "0.04"},
                               {"color", "{1, 0, 0, 1}"},
                               {"shadow", "1"}};
  classes["PeripheralVision"] = {{"cueTexture", "\"ui\\cue\""},
                                 {"bloodTexture", "\"ui\\blood\""},
                                 {"cueColor", "{1, 1, 1, 1}"},
                                 {"cueEnemyColor", "{1, 0, 0, 1}"},
                                 {"cueFriendlyColor", "{0, 1, 0, 1}"},
                                 {"bloodColor", "{0.5, 0, 0, 1}"},
                                 {"shadow", "0"}};
  // With no "align" key, the menu takes its place from "right" and "bottom", here 0.9 and 0.8. A
  // test that adds "align" supplies "x" and "y" too.
  classes["Actions"] = {{"font", "\"NoSuchFont\""},
                        {"size", "0.03"},
                        {"right", "0.9"},
                        {"bottom", "0.8"},
                        {"rows", "6"},
                        {"colorBackground", "{0, 0, 0, 0.5}"},
                        {"colorBackgroundSelected", "{0, 0, 0, 1}"},
                        {"colorText", "{1, 1, 1, 1}"},
                        {"colorSelect", "{1, 1, 0, 1}"},
                        {"underlineSelected", "1"},
                        {"background", "\"ui\\menu\""},
                        {"iconArrowUp", "\"ui\\up\""},
                        {"iconArrowDown", "\"ui\\down\""},
                        {"shadow", "1"},
                        {"arrowWidth", "0.02"},
                        {"arrowHeight", "0.03"}};
  classes["DefaultAction"] = {{"showHint", "1"},
                              {"showNext", "1"},
                              {"showLine", "0"},
                              {"font", "\"NoSuchFont\""},
                              {"size", "0.03"},
                              {"colorText", "{1, 1, 1, 1}"},
                              {"fontNext", "\"NoSuchFont\""},
                              {"sizeNext", "0.02"},
                              {"offsetX", "0.01"},
                              {"offsetY", "0.02"},
                              {"hotspotX", "0.5"},
                              {"hotspotY", "0.5"},
                              {"relativeToCursor", "1"},
                              {"background", "\"ui\\hint\""},
                              {"shadow", "0"}};
  // "Rsc" is a label in this map and never a class name in the text: ConfigText skips it among the
  // inner classes and prints its keys as RscInGameUI.
  classes["Rsc"] = {{"colorReady", "{0, 1, 0, 1}"},
                    {"colorPrepare", "{1, 1, 0, 1}"},
                    {"colorUnload", "{1, 0, 0, 1}"}};
  return classes;
}

// Writes each key as an assignment, in the map's sorted order. For example, "shadow" with "1"
// becomes " shadow = 1;", and "color" with "{1, 0, 0, 1}" becomes " color[] = {1, 0, 0, 1};".
inline std::string Members(const Keys& keys) {
  std::string text;
  for (const auto& [name, value] : keys) {
    // The length test comes first because size() - 2 would wrap around for a name of one
    // character.
    const bool array = name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0;
    // Looks at the first character alone, so an array value must start with its brace, without a
    // leading space.
    const bool braces = !value.empty() && value[0] == '{';
    text += " " + name + (braces && !array ? "[]" : "") + " = " + value + ";";
  }
  return text;
}

// The extra text lands in CfgInGameUI after its own keys and before the inner classes. It is
// copied as it stands, so it must consist of complete entries with their semicolons.
inline std::string ConfigText(const std::map<std::string, Keys>& classes,
                              const std::string& extra = "") {
  std::string text = "class CfgInGameUI {" + Members(classes.at("")) + extra;
  for (const auto& [name, keys] : classes) {
    // These entries are placed elsewhere: the unnamed keys are already written, "Rsc" follows at
    // the end, and names with a slash are written by their parent.
    if (name.empty() || name == "Rsc" || name.find('/') != std::string::npos) continue;
    text += " class " + name + " {" + Members(keys);
    for (const auto& [inner, innerKeys] : classes) {
      // Matches names that begin with the parent and a slash, so "PlayerInfo/HealthBar" is found
      // under "PlayerInfo" and printed as HealthBar. The slash keeps a class from matching itself
      // or a longer name that merely starts alike. One level of nesting is handled: the rest of
      // the name is used whole.
      if (inner.rfind(name + "/", 0) == 0)
        text += " class " + inner.substr(name.size() + 1) + " {" + Members(innerKeys) + " };";
    }
    text += " };";
  }
  // Closes CfgInGameUI before the two other top-level classes are added.
  return text + " }; class RscInGameUI {" + Members(classes.at("Rsc")) + " }; class CfgActions {};";
}

}  // namespace in_game_ui_fixtures
