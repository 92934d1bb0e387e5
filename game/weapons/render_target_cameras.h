#pragma once
// The cameras of a render target: the texture a view of the world is drawn
// into (a vehicle's screens and mirrors, a scripted picture-in-picture) and
// where each of its cameras sits and looks. The dedicated server draws
// nothing; it reads the descriptions from configuration and keeps them in
// saved games.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "config/serialize_class.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"

class ParamArchive;

namespace render_targets {

// More cameras in one class are dropped with a line naming the class.
inline constexpr int kMaxCameras = 64;
// A longer "pars" list is refused like a malformed one.
inline constexpr int kMaxRenderPars = 256;

struct R2TCameraDescription {
  Vector3 position{};
  Vector3 direction{0.0f, 0.0f, 1.0f};
  // Named model points standing for position and direction; the user of
  // the description resolves the indices.
  RString positionPointName;
  int32_t positionIndex = -1;
  RString directionPointName;
  int32_t directionIndex = -1;
  float fov = 0.7f;
  int32_t turretTypeIndex = -1;
  // 0 to 4.
  int32_t renderVisionMode = 0;
  AutoArray<float> renderPars;
  bool renderParsValid = false;
  // 1 to 3.
  int32_t renderQuality = 1;

  void Reset();
  void Load(const ParamEntry& cls);
  LSError Serialize(ParamArchive& archive);
};

class R2TTgtDescription : public SerializeClass {
 public:
  // True when the class names a render target and lists cameras; a class
  // with only the name sets the name and answers false.
  bool Load(const ParamEntryPtr& cls);
  LSError Serialize(ParamArchive& archive) override;

  RString name;
  AutoArray<R2TCameraDescription> cameras;
};

}  // namespace render_targets
