#pragma once
// Puts the renderer into the engine's start-up: the factory of the
// renderer module, which the engine constructs first, registers (making it
// the current renderer) and destroys last. The server's renderer has no
// device.

namespace zrn {

void InstallRenderer();

}  // namespace zrn
