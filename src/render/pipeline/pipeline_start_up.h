#pragma once
// The start-up step that makes the engine's one render pipeline over the
// current renderer and registers it as a module, on the server too.

namespace zrn {

class Engine;

// False, with an error line, when there is no current renderer.
bool CreateDefaultPipeline(Engine& engine, float viewDistance);

}  // namespace zrn
