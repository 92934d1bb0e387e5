// A player's bytes as the parameters of a surface action: what reads back
// writes the same bytes again, and the request is tested and run (or
// refused) on a table of one surface for a person at the origin.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "objects/object.h"
#include "objects/object_actions.h"
#include "objects/object_variants.h"
#include "objects/surface_actions.h"

namespace surface_action_fuzz {

namespace {

constexpr char kActions[] =
    "class CfgSurfaceActions { class Grass { model = \"Grass\";"
    " class Dig { displayName = \"Dig\"; condition = \"(_pos select 0) < 1\";"
    " statement = \"dug = _pos select 1\"; };"
    " class Pick { displayName = \"Pick\"; condition = \"\"; statement = \"picked = this\"; }; }; };";

struct Scene {
  ParamFile config;
  Ref<Object> person;
  ObjectActionRequests requests;
};

Scene& TheScene() {
  static Scene* const scene = [] {
    SetLogsSilenced(true);
    auto* made = new Scene();
    const std::string text(kActions);
    QIPreprocessedStream in(
        std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    made->config.ParseStream(in);
    LoadObjectActionTables(made->config, nullptr);
    made->person = new ObjectPlain(nullptr, CreationRecord{});
    return made;
  }();
  return *scene;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(surface_action_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 12)) return 0;
  Scene& scene = TheScene();
  InputAction action;
  action.type = kSurfaceActionType;
  action.params.assign(data, data + size);
  if (const std::optional<SurfaceActionParams> params = ReadSurfaceAction(action)) {
    // The name and index come back byte for byte (the position's floats
    // may be any bit pattern, so only their room is compared).
    const std::vector<uint8_t> again =
        MakeSurfaceAction(params->surface, params->index, params->position).params;
    const size_t named = 4 + params->surface.size() + 4;
    if (again.size() != size || !std::equal(again.begin(), again.begin() + named, data))
      __builtin_trap();
  }
  scene.requests.Start(1, action, scene.person.Get());
  return 0;
}

}  // namespace surface_action_fuzz
