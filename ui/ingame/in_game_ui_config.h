#pragma once
// What the in-game UI takes from "CfgInGameUI" and "RscInGameUI": the
// colours, rectangles, textures, fonts, FLIR mode names, the hint sound and
// the marker and throw-cursor values its HUD step and drawing use.
//
// The configuration is outside input: a missing mandatory key is reported
// once by the configuration layer and reads as its empty value; only
// "xboxStyle" and the class "HitZones" are optional. A texture or font
// name longer than kMaxInGameUIName is reported and read as none.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/readers/sound_pars.h"
#include "core/math/color.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "engine/fonts/font.h"
#include "textures/texture.h"

class Engine;
class ParamEntry;
class ParamEntryPtr;

inline constexpr size_t kMaxInGameUIName = 1024;
inline constexpr size_t kMaxFlirModeNames = 16;

struct InGameUIRect {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

struct InGameUIFont {
  Ref<Font> font;
  float size = 0.0f;
};

// The vehicle-status display: its rectangle, the damage colours and the
// seven part images.
struct TankDirectionConfig {
  InGameUIRect rect;
  PackedColor color;
  PackedColor colorHalfDamage;
  PackedColor colorFullDamage;
  int32_t shadow = 0;
  Ref<Texture> turret;
  Ref<Texture> gun;
  Ref<Texture> obsTurret;
  Ref<Texture> hull;
  Ref<Texture> engine;
  Ref<Texture> leftTrack;
  Ref<Texture> rightTrack;
};

// The markers, the aim cursor and the target texts.
struct CursorConfig {
  float activeWidth = 0.0f;
  float activeHeight = 0.0f;
  float activeMinimum = 0.0f;
  PackedColor color;
  int32_t shadow = 0;
  int32_t infoTextShadow = 0;
  Ref<Texture> mission;
  Ref<Texture> customMark;
  float missionFade = 0.0f;
  PackedColor missionColor1;
  PackedColor missionColor2;
  PackedColor customMarkColor;
  // Blinks a second: 1 / "blinkingPeriod" for a period above 0, else 0.
  float blinkRate = 0.0f;
  float dimmCmdStartTime = 0.0f;
  float dimmCmdEndTime = 0.0f;
  InGameUIFont font;
  float throwCursorMinScale = 1.0f;
  float throwCursorMaxScale = 2.0f;
  float throwCursorFadeSpeed = 2.0f;
};

struct ConnectionLostConfig {
  InGameUIRect rect;
  InGameUIFont font;
  PackedColor color;
  int32_t shadow = 0;
};

struct PeripheralVisionConfig {
  Ref<Texture> cueTexture;
  Ref<Texture> bloodTexture;
  PackedColor cueColor;
  PackedColor cueEnemyColor;
  PackedColor cueFriendlyColor;
  PackedColor bloodColor;
  int32_t shadow = 0;
};

struct InGameUIConfig {
  // The pad style of the HUD ("xboxStyle"); false when absent.
  bool padStyle = false;
  PackedColor colorText;
  TankDirectionConfig tankDirection;
  std::vector<RString> flirModeNames;
  InGameUIRect compass;
  CursorConfig cursor;
  SoundPars hintSound;
  ConnectionLostConfig connectionLost;
  PeripheralVisionConfig peripheralVision;
  // None, shadow 0, without the class "HitZones".
  Ref<Texture> hitZonesTexture;
  int32_t hitZonesShadow = 0;
  PackedColor colorReady;
  PackedColor colorPrepare;
  PackedColor colorUnload;
};

// Reads both classes of the configuration root in the order the in-game
// UI is built in; the engine (null: none) resolves the fonts.
InGameUIConfig ReadInGameUIConfig(const ParamEntry& root, Engine* engine);

// A configured texture's file name: ".paa" added when its last part has no
// extension, lower-cased unless it is taken as written.
RString InGameUITextureName(const char* name, bool asWritten);

// One required value of a class read as the in-game UI reads its own: a
// colour (0 when missing), a texture (none when missing or too long) and
// a font with the "size" beside it.
PackedColor InGameUIColor(const ParamEntryPtr& cls, const char* name);
Ref<Texture> InGameUITexture(const ParamEntryPtr& cls, const char* name);
InGameUIFont InGameUIFontOf(const ParamEntryPtr& cls, const char* fontKey, const char* sizeKey,
                            Engine* engine);
