#pragma once
// The text plates a vehicle or building type shows on its model (number
// plates): the selection that carries them, their colour, and per model
// level one face for each polygon of that selection, with its centre, unit
// normal and size, and the font description the drawing engine makes the
// plate's font from (a server draws no text, so it makes none).

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "config/param_entry_ptr.h"
#include "config/readers/font_config.h"
#include "core/strings/rstring.h"

class LODShape;
class ParamEntry;

struct PlateFace {
  Vector3 centre;
  Vector3 normal;
  float size = 0.0f;
};

class PlateInfos {
 public:
  // One empty face list per level of the model, the font, then the
  // required "color" and "name" (each reported by the configuration tree
  // when missing).
  void Load(const LODShape& model, const ParamEntry& plates, FontDescription font = {});
  // The type class's plate class of that name ("PlateInfos" of a car) with
  // the font its configuration's "fontPlate" names for the language, or no
  // plates when the class or the model is missing.
  void LoadFromType(const LODShape* model, const ParamEntryPtr& typeClass, const char* className);
  // The faces of the named selection in that level; none when the name is
  // empty or the level has no such selection.
  void InitLevel(const LODShape& model, int32_t level);
  void DeinitLevel(int32_t level);

  const RString& Name() const { return name_; }
  const Color& PlateColor() const { return color_; }
  const FontDescription& Font() const { return font_; }
  // The level's faces; empty for a level outside the model.
  std::span<const PlateFace> Faces(int32_t level) const;

  // The face of one polygon, its vertices in order: the mean vertex, the
  // normalised sum over its edges (the last closing back to the first) of
  // ((y1 - y0)(z0 + z1), (z1 - z0)(x0 + x1), (x1 - x0)(y0 + y1)), and 0.4
  // times that sum's length.
  static PlateFace FaceOf(std::span<const Vector3> polygon);

 private:
  std::vector<std::vector<PlateFace>> levels_;
  FontDescription font_;
  Color color_{1.0f, 1.0f, 1.0f, 1.0f};
  RString name_;
};
