#pragma once
// Where a skinned model's skeleton description comes from: the model
// animation layer, above the models, reads the skeleton classes of the
// model configuration into shared skeleton sources. Until it installs
// itself the stand-in answers that no skeleton exists (and says so once),
// so source models load unskinned.

#include "core/ref_count.h"
#include "modelanim/skeleton_source.h"

class ModelConfig;

class ModelSkeletonSources {
 public:
  virtual ~ModelSkeletonSources() = default;
  // The shared source of the named skeleton, made from the configuration's
  // skeleton classes on first request; null when there is none.
  virtual Ref<SkeletonSource> Find(const ModelConfig& config, const char* skeletonName) = 0;
};

// The installed sources, else the stand-in. Installing returns the previous
// one (null for the stand-in).
ModelSkeletonSources& GetModelSkeletonSources();
ModelSkeletonSources* InstallModelSkeletonSources(ModelSkeletonSources* sources);
