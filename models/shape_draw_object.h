#pragma once
// What one object's draw brings to the drawing of its model's level: its own
// copy of the sections' surfaces, per-section colour overrides and whether
// the engine may draw it instanced. A null record, or a null field, means
// the level's own.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "models/face_data.h"

// Two override values of a section's colour, used when set.
struct SectionColorOverride {
  float values[2] = {0.0f, 0.0f};
  bool set = false;
};

struct ShapeDrawObject {
  // Indexed like the level's sections.
  const AutoArray<PolyProperties>* sections = nullptr;
  const AutoArray<SectionColorOverride>* colorOverrides = nullptr;
  // Both set: the object may be handed to the engine for instancing.
  bool instanceable = false;
  bool instancingAllowed = false;
  // What the engine is given as the instancing object.
  const void* engineObject = nullptr;

  bool HasSectionCopy() const { return sections != nullptr; }
};
