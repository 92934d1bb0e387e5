/*
 * Finishes the typed and coloured objects once their base constructor has run, and derives the
 * combined wind value.
 */
#include "objects/object_variants.h"

#include <cmath>

ObjectTyped::ObjectTyped(LODShape* shape, ObjectType* type, const CreationRecord& record)
    : Object(shape, type, record, false) {
  Ref<ObjectVisualState> state = type != nullptr ? type->CreateVisualState() : Ref<ObjectVisualState>();
  // A missing type and a type that returns no state both end here with a plain state.
  if (state == nullptr) state = new ObjectVisualState;
  SetVisualState(std::move(state));
}

float ObjectTyped::GetFeatureSize() const {
  return GetType() != nullptr ? GetType()->GetFeatureSize(GetVisualState().Position()) : 0.0f;
}

ObjectColored::ObjectColored(LODShape* shape, const CreationRecord& record) : Object(shape, record, true) {
  // A coloured object's levels are never streamed out.
  if (shape != nullptr) shape->MakeLevelsPermanent();
}

WindAnimParams MakeWindAnimParams(float stiffness, float bend, float waveRate, float waveAmplitude, int32_t flag) {
  // For the hard bush, along is 0.0006 and across 0.023, which gives about 0.02301.
  const float along = 0.2f * waveRate;
  const float across = waveRate + waveAmplitude;
  return WindAnimParams{stiffness, bend, waveRate, waveAmplitude, flag, std::sqrt(along * along + across * across)};
}
