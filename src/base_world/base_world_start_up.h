#pragma once
// What the entity layer installs at start-up below it: the entity that
// script entity classes build in place, and the script host's access to an
// entity's deleted mark, name and id.

namespace zrn {

void InstallBaseWorld();

}  // namespace zrn
