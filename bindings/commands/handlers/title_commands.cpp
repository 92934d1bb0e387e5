/*
 * Turns script descriptions of titles into effects and puts them into the World's title or a
 * numbered cut layer. ParseDescription checks the array, MakeEffect builds the effect for the kind
 * of title, and ShowTitle or ShowCut hands it over; Preload follows the same path but only asks
 * the effect whether it is ready. The public commands just choose the kind and the layer. Nothing
 * is kept between calls: the configuration and the World are looked up each time.
 */
#include "bindings/commands/handlers/title_commands.h"

#include "config/global_config.h"
#include "config/param_file.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "missions/mission_resources.h"
#include "world/title_effect.h"
#include "world/title_effect_layers.h"
#include "world/world.h"

namespace {

// Selects how the description's name is read: as the text itself, as a class under CfgTitles, or
// as whatever FindTitleResource finds.
enum class TitleKind { kText, kObject, kResource };

// The initial values are what a two-element description gets: speed -1 and shown in the map. The
// type starts at kTitleTypeCount, which is no type but the mark for an unknown one.
struct TitleDescription {
  RString name;
  int32_t type = kTitleTypeCount;
  float speed = -1.0f;
  bool drawInMap = true;
};

// False for a description that is no description (reported) or names a
// type outside the table (silently).
bool ParseDescription(GameState& state, const GameValue& value, TitleDescription& description, bool& parsed) {
  // Tells the two false results apart: it stays false when the array itself was malformed and an
  // error was set, and is true when only the type name was unknown. Preload depends on this.
  parsed = false;
  const GameArrayType& items = value.GetArray();
  if (items.Size() < 2 || items.Size() > 4) {
    state.SetError(EvalDim, {items.Size(), 2});
    return false;
  }
  if (!CheckType(state, items[0], GameString) || !CheckType(state, items[1], GameString)) return false;
  // The optional elements go by position, so the map flag can be given only together with a speed.
  if (items.Size() >= 3) {
    if (!CheckType(state, items[2], GameScalar)) return false;
    description.speed = items[2].GetScalar();
  }
  if (items.Size() == 4) {
    if (!CheckType(state, items[3], GameBool)) return false;
    description.drawInMap = items[3].GetBool();
  }
  parsed = true;
  description.name = items[0].GetString();
  description.type = FindTitleType(items[1].GetString().CStr());
  return description.type != kTitleTypeCount;
}

// Read anew for each effect, so it reflects the configuration at the time of the call.
TitleSettings Settings() { return ReadTitleSettings(GlobalConfig()); }

// The effect the description makes; null for an empty plain text and for a
// class the configuration lacks. `found` is false for a missing class.
Ref<TitleEffectBasic> MakeEffect(TitleKind kind, const TitleDescription& description, bool& found) {
  found = true;
  const TitleSettings settings = Settings();
  switch (kind) {
    case TitleKind::kText:
      return CreateTitleText(description.type, description.name, description.speed, {}, 0.0f, false,
                             description.drawInMap, settings);
    case TitleKind::kObject: {
      const ParamEntryPtr titles = GlobalConfig().FindEntry("CfgTitles");
      // An absent CfgTitles, or one that is no class, yields an empty pointer here, so the single
      // test below covers both that and a missing title.
      const ParamEntryPtr title =
          titles && titles->IsClass() ? titles->FindEntry(description.name.CStr()) : ParamEntryPtr();
      // A name without its class makes no effect.
      if (!title || !title->IsClass()) {
        found = false;
        return {};
      }
      return CreateTitleObject(description.type, *title, description.speed, description.drawInMap, settings);
    }
    case TitleKind::kResource: {
      const ParamEntryPtr resource = FindTitleResource(description.name);
      if (!resource || !resource->IsClass()) {
        found = false;
        return {};
      }
      return CreateTitleResource(description.type, *resource, description.speed, description.drawInMap, settings);
    }
  }
  // Reached only by a value outside the enumeration, since each of the three kinds returns from
  // its own case.
  return {};
}

// Null while there is no World; callers then drop the effect or the fade-out without an error.
TitleEffectLayers* Titles() {
  World* const world = GetWorld();
  return world != nullptr ? &world->Titles() : nullptr;
}

// A resource whose class is missing changes nothing; an empty plain text
// clears the title.
void ShowTitle(GameState& state, TitleKind kind, const GameValue& value) {
  TitleDescription description;
  bool parsed = false;
  if (!ParseDescription(state, value, description, parsed)) return;
  bool found = true;
  const Ref<TitleEffectBasic> effect = MakeEffect(kind, description, found);
  // Only resources stop here. An object whose class is missing goes on with a null effect, exactly
  // like an empty text, and so replaces the title that is showing.
  if (kind == TitleKind::kResource && !found) return;
  if (TitleEffectLayers* const titles = Titles()) titles->SetTitleEffect(Ref<TitleEffect>(effect.Get()));
}

// The counterpart of ShowTitle for one cut layer, with the same treatment of bad descriptions,
// missing resources and null effects. The layer number is passed on as it comes.
void ShowCut(GameState& state, TitleKind kind, int32_t layer, const GameValue& value) {
  TitleDescription description;
  bool parsed = false;
  if (!ParseDescription(state, value, description, parsed)) return;
  bool found = true;
  const Ref<TitleEffectBasic> effect = MakeEffect(kind, description, found);
  if (kind == TitleKind::kResource && !found) return;
  if (TitleEffectLayers* const titles = Titles()) titles->SetCutEffect(layer, Ref<TitleEffect>(effect.Get()));
}

// Three answers are possible: an empty value for a malformed description, true for an unknown type
// name, and otherwise the effect's own readiness. The effect is put into no layer, so this
// function's reference to it ends on return.
GameValue Preload(GameState& state, TitleKind kind, const GameValue& value) {
  TitleDescription description;
  bool parsed = false;
  if (!ParseDescription(state, value, description, parsed)) return parsed ? GameValue(true) : GameValue();
  bool found = true;
  const Ref<TitleEffectBasic> effect = MakeEffect(kind, description, found);
  // A null effect has no data to wait for and counts as ready, so a missing class answers true as
  // well; `found` is not consulted.
  return GameValue(effect.IsNull() || effect->IsReady());
}

}  // namespace

GameValue TitleText(GameState* state, const GameValue& description) {
  ShowTitle(*state, TitleKind::kText, description);
  return GameValue();
}

GameValue TitleObj(GameState* state, const GameValue& description) {
  ShowTitle(*state, TitleKind::kObject, description);
  return GameValue();
}

GameValue TitleRsc(GameState* state, const GameValue& description) {
  ShowTitle(*state, TitleKind::kResource, description);
  return GameValue();
}

// The commands without a layer operand write to layer 0, so they replace what CutText, CutObj or
// CutRsc put there.
GameValue TitleCut(GameState* state, const GameValue& description) {
  ShowCut(*state, TitleKind::kText, 0, description);
  return GameValue();
}

GameValue CutObjLayer0(GameState* state, const GameValue& description) {
  ShowCut(*state, TitleKind::kObject, 0, description);
  return GameValue();
}

GameValue CutRscLayer0(GameState* state, const GameValue& description) {
  ShowCut(*state, TitleKind::kResource, 0, description);
  return GameValue();
}

GameValue CutText(GameState* state, const GameValue& layer, const GameValue& description) {
  // Layers arrive as script numbers and are rounded to the nearest integer, so 1.6 means layer 2.
  ShowCut(*state, TitleKind::kText, RoundToInt(layer.GetScalar()), description);
  return GameValue();
}

GameValue CutObj(GameState* state, const GameValue& layer, const GameValue& description) {
  ShowCut(*state, TitleKind::kObject, RoundToInt(layer.GetScalar()), description);
  return GameValue();
}

GameValue CutRsc(GameState* state, const GameValue& layer, const GameValue& description) {
  ShowCut(*state, TitleKind::kResource, RoundToInt(layer.GetScalar()), description);
  return GameValue();
}

GameValue TitleFadeOut(GameState*, const GameValue& duration) {
  if (TitleEffectLayers* const titles = Titles()) titles->TerminateTitleEffect(duration.GetScalar());
  return GameValue();
}

// The layer is rounded in the same way as when the effect was set, so the same script number
// reaches the same layer.
GameValue CutFadeOut(GameState*, const GameValue& layer, const GameValue& duration) {
  if (TitleEffectLayers* const titles = Titles()) {
    titles->TerminateCutEffect(RoundToInt(layer.GetScalar()), duration.GetScalar());
  }
  return GameValue();
}

GameValue PreloadTitleObj(GameState* state, const GameValue& description) {
  return Preload(*state, TitleKind::kObject, description);
}

GameValue PreloadTitleRsc(GameState* state, const GameValue& description) {
  return Preload(*state, TitleKind::kResource, description);
}
