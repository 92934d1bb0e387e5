#pragma once
// The effects of the manager's table whose drawing is not built yet: each
// exists under its class name, binds like any effect and is never active,
// so a camera slot holding one draws nothing.

#include "src/postprocess/effect_type.h"
#include "src/postprocess/post_process_effect.h"

namespace zrn {

#define VORN_PENDING_EFFECT(ClassName)                                                    \
  class ClassName final : public PostProcessEffect {                                      \
    VORN_POST_PROCESS_EFFECT(ClassName)                                                   \
   public:                                                                                \
    bool IsActive(int32_t, BaseWorld*, void*, Material*) const override { return false; } \
  };

VORN_PENDING_EFFECT(SSAOEffect)
VORN_PENDING_EFFECT(UnderWaterEffect)
VORN_PENDING_EFFECT(RotBlurEffect)
VORN_PENDING_EFFECT(WetDistortEffect)
VORN_PENDING_EFFECT(SMAAEffect)
VORN_PENDING_EFFECT(CloudsEffect)
VORN_PENDING_EFFECT(GaussFilterEffect)

#undef VORN_PENDING_EFFECT

}  // namespace zrn
