#pragma once
// The global landscape world, which the application's world start stores
// and makes current as well. "AddLight", the active-entity natives and
// "FindEntityByName" act on it.

namespace zrn {

class BaseWorld;

// Null before the world starts.
BaseWorld* GetLandscape();
void SetLandscape(BaseWorld* landscape);

}  // namespace zrn
