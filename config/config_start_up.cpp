#include "config/config_start_up.h"

#include "banks/mod_description.h"
#include "config/mod_descriptions.h"

void InstallConfigStartUp() {
  // The bank layer learns the mods' descriptions from their configuration.
  InstallModDescriptionSource(&ConfigModDescriptions());
}
