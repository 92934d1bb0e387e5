/*
 * Forwards the World's request for the menu list to one installed function pointer.
 */
#include "world/world_menu_list.h"

namespace {

void (*menuListLoader)() = nullptr;

}  // namespace

void InstallWorldMenuListLoader(void (*load)()) { menuListLoader = load; }

void LoadWorldMenuList() {
  if (menuListLoader != nullptr) menuListLoader();
}
