#pragma once
// Where mission records get the pictures of their icons and brushes. The
// server draws no map, so until a drawing layer installs a source every
// picture is null; the names are still derived and kept by their owners.

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "textures/texture.h"

class MissionTextures {
 public:
  virtual ~MissionTextures() = default;
  // The picture of a canonical texture name; null for an empty name.
  virtual Ref<Texture> Load(const RString& name);
};

// The installed source, else the null one (one report line when first asked).
MissionTextures& TheMissionTextures();
// Installs the source (null: the null one again); returns the previous one.
MissionTextures* InstallMissionTextures(MissionTextures* textures);
