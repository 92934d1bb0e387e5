#pragma once
// Where a vehicle shows its commander's squad title: the colour and the
// model selection its "SquadTitles" class names, in the font the
// configuration's "fontClanName" names; each model level finds the
// selection as it loads. Only the drawing of a client reads them.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "config/readers/font_config.h"
#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/strings/rstring.h"

class LODShape;

class SquadTitles {
 public:
  // From the vehicle class's "SquadTitles" ("color", "name"); without that
  // class the vehicle shows no title. One unresolved selection per level.
  void Init(const LODShape* model, const ParamEntryPtr& vehicleClass, const FontDescription& font);
  // The level's selection of the name; -1 when it has none.
  void InitLevel(const LODShape& model, int32_t level);
  void DeinitLevel(int32_t level);
  void Clear();

  bool IsConfigured() const { return configured_; }
  PackedColor Color() const { return color_; }
  const RString& SelectionName() const { return selectionName_; }
  const FontDescription& Font() const { return font_; }
  // -1 for a level that has none or is not loaded.
  int32_t LevelSelection(int32_t level) const;

 private:
  bool configured_ = false;
  PackedColor color_;
  RString selectionName_;
  FontDescription font_;
  AutoArray<int32_t> levelSelections_;
};
