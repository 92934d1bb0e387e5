#pragma once
// Title effects: full-screen overlays put over the view by scripts and the
// game (a text that fades in, stays and fades out; a fade to or from black
// or white). The World holds one title effect and layered cut effects and
// steps them each frame; a server draws none of them.

#include <cstdint>
#include <string>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "objects/object_variants.h"

class LODShape;
class ParamEntry;

enum class TitleType : int32_t {
  kPlain = 0,
  kPlainDown = 1,
  kBlack = 2,
  kBlackFaded = 3,
  kBlackOut = 4,
  kBlackIn = 5,
  kWhiteOut = 6,
  kWhiteIn = 7,
  kPlainNoFade = 8,
};
inline constexpr int32_t kTitleTypeCount = 9;

// The type named (case ignored), or kTitleTypeCount for any other name.
int32_t FindTitleType(const char* name);
// The name of a type, empty outside the table.
const char* TitleTypeName(int32_t type);

// "CfgTitles" and "RscTitlesText" as the effects read them.
struct TitleSettings {
  float defaultIn = 0.0f;
  float defaultOut = 0.0f;
  float defaultTime = 0.0f;
  float defaultSpeed = 1.0f;
  float sizeExBasic = 0.0f;
  float sizeExDown = 0.0f;
  float offsetDown = 0.0f;
  std::string fontDown;
  // "drawInMap" of "RscTitlesText"; true when it has none.
  bool drawInMap = true;
};
// From the configuration root; a missing entry keeps its default.
TitleSettings ReadTitleSettings(const ParamEntry& config);

class TitleEffect : public RefCount {
 public:
  ~TitleEffect() override = default;
  virtual void Draw() {}
  virtual void Simulate(float deltaT) = 0;
  // Ends the shown phase; a fade-out of 0 or more replaces the configured one.
  virtual void Terminate(float fadeOut) = 0;
  // Keeps the effect shown for at least `time` more.
  virtual void Prolong(float time) = 0;
  virtual bool IsReady() const { return true; }
  virtual bool IsDrawnInMap() const { return true; }
  virtual bool IsTerminated() const = 0;
  virtual bool IsFullyShown() const { return true; }
};

// Fade in, shown time, fade out; every step divided by the speed.
class TitleEffectTimed : public TitleEffect {
 public:
  void Simulate(float deltaT) override;
  void Terminate(float fadeOut) override;
  void Prolong(float time) override;
  bool IsTerminated() const override;

  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  float TimeLeft() const { return timeLeft_; }
  float FadeInLeft() const { return fadeInLeft_; }
  float FadeInTotal() const { return fadeInTotal_; }
  float FadeOutLeft() const { return fadeOutLeft_; }
  float FadeOutTotal() const { return fadeOutTotal_; }
  float Alpha() const { return alpha_; }

 protected:
  void SetPhases(float fadeIn, float shown, float fadeOut);

  float speed_ = 1.0f;
  float timeLeft_ = 0.0f;
  float fadeInLeft_ = 0.0f;
  float fadeInTotal_ = 0.0f;
  float fadeOutLeft_ = 0.0f;
  float fadeOutTotal_ = 0.0f;
  float alpha_ = 0.0f;
};

class TitleEffectBasic : public TitleEffectTimed {
 public:
  virtual void Init(float duration, const TitleSettings& settings) = 0;
  // The class a resource title names; this server shows no resources.
  virtual void SetResource(const ParamEntry&) {}
  // The text is kept as given, never formatted.
  virtual void SetText(const RString& text, bool flag, const TitleSettings& settings);
  bool IsDrawnInMap() const override { return drawInMap_; }

  void SetFont(const std::string& font, float size);
  void SetOffset(float offset) { offset_ = offset; }
  void SetFadeTimes(float fadeIn, float fadeOut);
  void SetDrawInMap(bool drawInMap) { drawInMap_ = drawInMap; }
  // A model of the shape shown in front of the camera at `position`
  // (camera space), replacing any model shown before.
  void SetObject(LODShape* shape, const Vector3& position);
  // Ready without a model, or once the model's first level and its
  // textures are in memory (asking for what is missing).
  bool IsReady() const override;
  ObjectColored* ModelObject() const { return model_.Get(); }
  const Vector3& ModelPosition() const { return modelPosition_; }

  const RString& Text() const { return text_; }
  float Size() const { return size_; }
  float Offset() const { return offset_; }
  const std::string& Font() const { return font_; }

 protected:
  RString text_;
  float size_ = 0.0f;
  float offset_ = 0.0f;
  std::string font_;
  bool drawInMap_ = true;
  Ref<ObjectColored> model_;
  Vector3 modelPosition_;
};

class TitleEffectPlain : public TitleEffectBasic {
 public:
  void Init(float duration, const TitleSettings& settings) override;
};

class TitleEffectPlainNoFade : public TitleEffectBasic {
 public:
  void Init(float duration, const TitleSettings& settings) override;
};

class TitleEffectPlainDown : public TitleEffectPlain {
 public:
  void SetText(const RString& text, bool flag, const TitleSettings& settings) override;
};

// A full-screen colour (ARGB, alpha in the top byte) under the title.
class TitleEffectBlackFaded : public TitleEffectBasic {
 public:
  explicit TitleEffectBlackFaded(uint32_t color) : color_(color) {}
  bool IsFullyShown() const override { return alpha_ >= 0.99f; }
  uint32_t Color() const { return color_; }
  // The colour as drawn: its alpha byte from the effect's opacity.
  uint32_t DrawnColor() const;

 private:
  uint32_t color_;
};

class TitleEffectBlack : public TitleEffectBlackFaded {
 public:
  using TitleEffectBlackFaded::TitleEffectBlackFaded;
  void Init(float duration, const TitleSettings& settings) override;
};

// Starts coloured and fades into the view.
class TitleEffectColorIn : public TitleEffectBlackFaded {
 public:
  explicit TitleEffectColorIn(uint32_t color);
  void Init(float duration, const TitleSettings& settings) override;
};

// Fades to the colour and stays until terminated.
class TitleEffectColorOut : public TitleEffectBlackFaded {
 public:
  explicit TitleEffectColorOut(uint32_t color);
  void Init(float duration, const TitleSettings& settings) override;
};

inline constexpr uint32_t kTitleBlack = 0xff000000u;
inline constexpr uint32_t kTitleWhite = 0xffffffffu;

// The effect of the type, null for a type outside the table.
Ref<TitleEffectBasic> CreateTitleEffect(int32_t type);
// `speed` when above 0, else "defaultSpeed".
float GetTitleSpeed(float speed, const TitleSettings& settings);
// A text title; null for an empty text of a plain kind or an unknown type.
// Every effect made is told to the engine's event handlers.
Ref<TitleEffectBasic> CreateTitleText(int32_t type, const RString& text, float speed, const std::string& font,
                                      float size, bool flag, bool drawInMap, const TitleSettings& settings);
// A model title: its class's "model" (a model file name) shown at its
// "camera" position for its "duration"; null for an unknown type.
Ref<TitleEffectBasic> CreateTitleObject(int32_t type, const ParamEntry& title, float speed, bool drawInMap,
                                        const TitleSettings& settings);
// A resource title: its class's "duration", "fadeIn" and "fadeOut".
Ref<TitleEffectBasic> CreateTitleResource(int32_t type, const ParamEntry& resource, float speed, bool drawInMap,
                                          const TitleSettings& settings);
