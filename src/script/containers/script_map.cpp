/*
 * Emits the explicit instantiations of the script map templates.
 */
#include "src/script/containers/script_map.h"

#include "src/script/containers/map_operations.h"

namespace zrn {

VORN_SCRIPT_MAPS(template)

}  // namespace zrn
