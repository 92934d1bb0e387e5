/*
 * Builds timed titles and screen fades and counts each through fading in, being shown and fading
 * out. The three builders for text, model and resource follow one path: create the kind, let Init
 * set its phases, add the content and speed, step once with no time, then broadcast an event. That
 * order matters, since later setters overwrite what Init and SetText fill in. Simulate derives the
 * alpha from the time left in the current phase. A type number without a kind yields an empty
 * reference and no event.
 */
#include "world/title_effect.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "banks/search_paths.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "game/events/game_events.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/object_variants.h"
#include "src/system/engine.h"

namespace title_effect {
namespace {

// The index is the type number that CreateTitleEffect casts to TitleType, so the order has to
// match that enum.
constexpr const char* kTitleTypeNames[kTitleTypeCount] = {"PLAIN",    "PLAIN DOWN", "BLACK",
                                                          "BLACK FADED", "BLACK OUT", "BLACK IN",
                                                          "WHITE OUT", "WHITE IN",  "PLAIN NOFADE"};

// The step of a phase; a speed that is not above 0 ends the phase at once.
float Scaled(float deltaT, float speed, float phaseLeft) { return speed > 0.0f ? deltaT / speed : phaseLeft; }

float Ratio(float left, float total) { return total > 0.0f ? left / total : 0.0f; }

// A missing or class entry leaves `value` untouched, so callers put the default in it beforehand.
void ReadNumber(const ParamEntry& owner, const char* key, float& value) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  if (entry && !entry->IsClass()) value = entry->GetFloat();
}

void Broadcast(int32_t type, float duration, const RString& text) {
  if (zrn::Engine* const engine = zrn::GetEngine()) {
    engine->BroadcastEvent(game::TileEffectEvent(type, 1, duration, std::string_view(text.CStr())));
  }
}

// Flags a title's model carries: never streamed out while it is shown.
constexpr uint32_t kTitleModelFlags = 0x280100u;

// The class's "camera" array as a position; missing numbers stay 0.
Vector3 ReadPosition(const ParamEntry& owner, const char* key) {
  Vector3 position;
  const ParamEntryPtr entry = owner.FindEntry(key);
  if (!entry || !entry->IsArray()) return position;
  float* const axes[] = {&position.x, &position.y, &position.z};
  const int count = std::min(entry->GetSize(), 3);
  for (int index = 0; index < count; ++index) *axes[index] = entry->GetItem(index).GetFloat();
  return position;
}

}  // namespace
}  // namespace title_effect

// Case is ignored, so "black in" gives 5. A null or unknown name gives kTitleTypeCount, for which
// TitleTypeName returns an empty string.
int32_t FindTitleType(const char* name) {
  if (name == nullptr) return kTitleTypeCount;
  for (int32_t type = 0; type < kTitleTypeCount; ++type) {
    if (strcasecmp(title_effect::kTitleTypeNames[type], name) == 0) return type;
  }
  return kTitleTypeCount;
}

const char* TitleTypeName(int32_t type) {
  return type >= 0 && type < kTitleTypeCount ? title_effect::kTitleTypeNames[type] : "";
}

TitleSettings ReadTitleSettings(const ParamEntry& config) {
  using title_effect::ReadNumber;
  TitleSettings settings;
  // A missing class keeps the defaults TitleSettings was built with, and a missing entry keeps
  // just its own.
  if (const ParamEntryPtr titles = config.FindEntry("CfgTitles"); titles && titles->IsClass()) {
    ReadNumber(*titles, "defaultIn", settings.defaultIn);
    ReadNumber(*titles, "defaultOut", settings.defaultOut);
    ReadNumber(*titles, "defaultTime", settings.defaultTime);
    ReadNumber(*titles, "defaultSpeed", settings.defaultSpeed);
  }
  if (const ParamEntryPtr text = config.FindEntry("RscTitlesText"); text && text->IsClass()) {
    ReadNumber(*text, "sizeExBasic", settings.sizeExBasic);
    ReadNumber(*text, "sizeExDown", settings.sizeExDown);
    ReadNumber(*text, "offsetDown", settings.offsetDown);
    if (const ParamEntryPtr font = text->FindEntry("fontDown"); font && !font->IsClass())
      settings.fontDown = font->GetValueString().CStr();
    if (const ParamEntryPtr inMap = text->FindEntry("drawInMap"); inMap && !inMap->IsClass())
      settings.drawInMap = inMap->GetFloat() != 0.0f;
  }
  return settings;
}

// Speed divides the time step, so a larger value makes a title last longer: at speed 2 a step of
// 0.5 takes 0.25 off the phase. Each call advances one phase, and time left over at its end is not
// carried into the next.
void TitleEffectTimed::Simulate(float deltaT) {
  using title_effect::Ratio;
  using title_effect::Scaled;
  if (fadeInLeft_ > 0.0f) {
    fadeInLeft_ -= Scaled(deltaT, speed_, fadeInLeft_);
    // A step may overshoot the end of the fade; without the lower limit the ratio would turn
    // negative. With 0.1 left and a scaled step of 0.5, the alpha ends at 1.
    alpha_ = 1.0f - Ratio(std::max(fadeInLeft_, 0.0f), fadeInTotal_);
  } else if (timeLeft_ > 0.0f) {
    timeLeft_ = speed_ > 0.0f ? timeLeft_ - deltaT / speed_ : 0.0f;
    alpha_ = 1.0f;
  } else {
    fadeOutLeft_ -= Scaled(deltaT, speed_, fadeOutLeft_);
    alpha_ = Ratio(fadeOutLeft_, fadeOutTotal_);
  }
  // NaN is tested separately because clamp would let it through.
  alpha_ = std::isnan(alpha_) ? 0.0f : std::clamp(alpha_, 0.0f, 1.0f);
}

// A fade in under way still runs to its end; then the title goes straight to fading out. A
// negative fadeOut keeps the fade-out times already set.
void TitleEffectTimed::Terminate(float fadeOut) {
  timeLeft_ = 0.0f;
  if (fadeOut >= 0.0f) {
    fadeOutLeft_ = fadeOut;
    fadeOutTotal_ = fadeOut;
  }
}

// Never shortens the shown time. Before the fade out has begun, the shown time is simply extended.
void TitleEffectTimed::Prolong(float time) {
  if (time < timeLeft_) return;
  if (fadeOutLeft_ >= fadeOutTotal_) {
    timeLeft_ = time;
  } else if (time > fadeOutLeft_) {
    fadeOutLeft_ = time;
    // The fade out is stretched without a jump: alpha is lifted to at least 0.5 and the total
    // chosen so that the ratio equals it. A time of 2 at alpha 0.3 gives alpha 0.5 and a total of
    // 4. The lift also keeps the division away from 0.
    alpha_ = std::max(alpha_, 0.5f);
    fadeOutTotal_ = time / alpha_;
  }
}

bool TitleEffectTimed::IsTerminated() const {
  return fadeInLeft_ <= 0.0f && timeLeft_ <= 0.0f && fadeOutLeft_ <= 0.0f;
}

void TitleEffectTimed::SetPhases(float fadeIn, float shown, float fadeOut) {
  fadeInTotal_ = fadeIn;
  fadeInLeft_ = fadeIn;
  timeLeft_ = shown;
  fadeOutTotal_ = fadeOut;
  fadeOutLeft_ = fadeOut;
  // Alpha stays 0 until the next Simulate, which is why the builders make a step of 0: a title
  // without a fade in is then fully visible at once.
  alpha_ = 0.0f;
}

// Size, offset and map drawing are reset from the settings, so SetFont and SetDrawInMap take
// effect only when called afterwards.
void TitleEffectBasic::SetText(const RString& text, bool, const TitleSettings& settings) {
  text_ = text;
  size_ = settings.sizeExBasic;
  offset_ = 0.0f;
  drawInMap_ = settings.drawInMap;
}

void TitleEffectBasic::SetFont(const std::string& font, float size) {
  font_ = font;
  size_ = size;
}

// Replaces both fades of any kind, including those Init set to 0, and leaves the shown time alone.
void TitleEffectBasic::SetFadeTimes(float fadeIn, float fadeOut) {
  fadeInLeft_ = fadeIn;
  fadeInTotal_ = fadeIn;
  fadeOutLeft_ = fadeOut;
  fadeOutTotal_ = fadeOut;
}

void TitleEffectPlain::Init(float duration, const TitleSettings& settings) {
  SetPhases(settings.defaultIn, duration, settings.defaultOut);
}

void TitleEffectPlainNoFade::Init(float duration, const TitleSettings&) { SetPhases(0.0f, duration, 0.0f); }

void TitleEffectPlainDown::SetText(const RString& text, bool flag, const TitleSettings& settings) {
  // The base call has to come first, as it sets the basic size and a zero offset that the next
  // lines replace.
  TitleEffectPlain::SetText(text, flag, settings);
  SetFont(settings.fontDown, settings.sizeExDown);
  offset_ = settings.offsetDown;
}

uint32_t TitleEffectBlackFaded::DrawnColor() const {
  // Rounds to the nearest step, so an alpha of 0.5 gives 128. It replaces the colour's own top
  // byte.
  const long alpha = std::lround(255.0f * alpha_);
  const uint32_t byte = static_cast<uint32_t>(std::clamp(alpha, 0L, 255L));
  return (color_ & 0x00ffffffu) | (byte << 24);
}

void TitleEffectBlack::Init(float duration, const TitleSettings&) { SetPhases(0.0f, duration, 0.0f); }

TitleEffectColorIn::TitleEffectColorIn(uint32_t color) : TitleEffectBlackFaded(color) {
  SetPhases(0.0f, 0.0f, 1.0f);
}

// With just a fade out, alpha falls from 1 to 0 and the scene emerges from the colour. The
// duration is ignored.
void TitleEffectColorIn::Init(float, const TitleSettings&) { SetPhases(0.0f, 0.0f, 1.0f); }

TitleEffectColorOut::TitleEffectColorOut(uint32_t color) : TitleEffectBlackFaded(color) {
  SetPhases(1.0f, 1e10f, 1.0f);
}

// The colour fades in over 1 and then holds. Ordinary time steps are too small to change a float
// of 1e20, so it stays until Terminate clears the shown time.
void TitleEffectColorOut::Init(float, const TitleSettings&) { SetPhases(1.0f, 1e20f, 1.0f); }

void TitleEffectBasic::SetObject(LODShape* shape, const Vector3& position) {
  model_ = Ref<ObjectColored>(new ObjectColored(shape, CreationRecord{.creationId = -1, .objectId = -1}));
  modelPosition_ = position;
}

// With no model, no shape or no levels there is nothing to wait for. Otherwise level 0 has to be
// loaded before the textures are asked about.
bool TitleEffectBasic::IsReady() const {
  if (model_.IsNull()) return true;
  LODShape* const shape = model_->GetShape();
  if (shape == nullptr || shape->LevelCount() == 0) return true;
  return shape->CheckLevelLoaded(0, true) && ObjectTexturesReady(model_.Get());
}

// Black and black out share one kind, and the faded black is the one without fades. A number
// outside the cases falls through to the empty reference.
Ref<TitleEffectBasic> CreateTitleEffect(int32_t type) {
  switch (static_cast<TitleType>(type)) {
    case TitleType::kPlain:
      return Ref<TitleEffectBasic>(new TitleEffectPlain());
    case TitleType::kPlainDown:
      return Ref<TitleEffectBasic>(new TitleEffectPlainDown());
    case TitleType::kBlack:
    case TitleType::kBlackOut:
      return Ref<TitleEffectBasic>(new TitleEffectColorOut(kTitleBlack));
    case TitleType::kBlackFaded:
      return Ref<TitleEffectBasic>(new TitleEffectBlack(kTitleBlack));
    case TitleType::kBlackIn:
      return Ref<TitleEffectBasic>(new TitleEffectColorIn(kTitleBlack));
    case TitleType::kWhiteOut:
      return Ref<TitleEffectBasic>(new TitleEffectColorOut(kTitleWhite));
    case TitleType::kWhiteIn:
      return Ref<TitleEffectBasic>(new TitleEffectColorIn(kTitleWhite));
    case TitleType::kPlainNoFade:
      return Ref<TitleEffectBasic>(new TitleEffectPlainNoFade());
  }
  return {};
}

float GetTitleSpeed(float speed, const TitleSettings& settings) {
  return speed > 0.0f ? speed : settings.defaultSpeed;
}

Ref<TitleEffectBasic> CreateTitleText(int32_t type, const RString& text, float speed, const std::string& font,
                                      float size, bool flag, bool drawInMap, const TitleSettings& settings) {
  const bool plainKind = type == static_cast<int32_t>(TitleType::kPlain) ||
                         type == static_cast<int32_t>(TitleType::kPlainDown) ||
                         type == static_cast<int32_t>(TitleType::kPlainNoFade);
  // An empty text makes no plain title and sends no event, while the colour kinds go on without
  // text.
  if (plainKind && text.GetLength() == 0) return {};
  Ref<TitleEffectBasic> effect = CreateTitleEffect(type);
  if (effect.IsNull()) return {};
  const float duration = settings.defaultTime;
  effect->Init(duration, settings);
  effect->SetText(text, flag, settings);
  // The size counts only together with a font; without one, the size SetText chose remains.
  if (!font.empty()) effect->SetFont(font, size);
  effect->SetSpeed(GetTitleSpeed(speed, settings));
  effect->Simulate(0.0f);
  // Comes after SetText, which would otherwise overwrite the caller's choice with the settings'
  // one.
  effect->SetDrawInMap(drawInMap);
  title_effect::Broadcast(type, duration, text);
  return effect;
}

Ref<TitleEffectBasic> CreateTitleObject(int32_t type, const ParamEntry& title, float speed, bool drawInMap,
                                        const TitleSettings& settings) {
  RString modelName;
  if (const ParamEntryPtr entry = title.FindEntry("model"); entry && !entry->IsClass() && !entry->IsArray())
    modelName = NormalizeModelName(entry->GetValueText().CStr());
  // Without a model name the shape is null and the title is still built; IsReady then reports it
  // ready.
  const Ref<LODShape> shape(modelName.GetLength() > 0 ? GShapeBank().New(modelName.CStr(), 0) : nullptr);
  if (!shape.IsNull()) shape->AddSpecialFlags(title_effect::kTitleModelFlags);
  Ref<TitleEffectBasic> effect = CreateTitleEffect(type);
  if (effect.IsNull()) return {};
  // A title class without a duration is shown for 0, leaving just the fades of its kind.
  float duration = 0.0f;
  title_effect::ReadNumber(title, "duration", duration);
  effect->Init(duration, settings);
  effect->SetObject(shape.Get(), title_effect::ReadPosition(title, "camera"));
  effect->SetSpeed(GetTitleSpeed(speed, settings));
  effect->Simulate(0.0f);
  effect->SetDrawInMap(drawInMap);
  title_effect::Broadcast(type, duration, RString());
  return effect;
}

Ref<TitleEffectBasic> CreateTitleResource(int32_t type, const ParamEntry& resource, float speed, bool drawInMap,
                                          const TitleSettings& settings) {
  Ref<TitleEffectBasic> effect = CreateTitleEffect(type);
  if (effect.IsNull()) return {};
  float duration = 0.0f;
  float fadeIn = settings.defaultIn;
  float fadeOut = settings.defaultOut;
  title_effect::ReadNumber(resource, "duration", duration);
  title_effect::ReadNumber(resource, "fadeIn", fadeIn);
  title_effect::ReadNumber(resource, "fadeOut", fadeOut);
  effect->Init(duration, settings);
  effect->SetResource(resource);
  effect->SetSpeed(GetTitleSpeed(speed, settings));
  // Has to follow Init, which sets the kind's own fades, and precede the zero step, which works
  // out alpha from the new ones.
  effect->SetFadeTimes(fadeIn, fadeOut);
  effect->Simulate(0.0f);
  effect->SetDrawInMap(drawInMap);
  title_effect::Broadcast(type, duration, RString());
  return effect;
}
