#pragma once
// A kind of thunderbolt of the weather class ("ThunderboltNorm",
// "ThunderboltHeavy"): its model and its far and near sounds.

#include "config/readers/sound_pars.h"
#include "core/ref_count.h"
#include "models/lod_shape.h"

class ParamEntry;

struct ThunderboltType {
  Ref<LODShape> model;
  SoundPars soundFar;
  SoundPars soundNear;

  // The class's "model" (".p3d" when it names no extension; its faces
  // drawn as a bolt), "soundFar" and "soundNear".
  void Load(const ParamEntry& boltClass);
};
