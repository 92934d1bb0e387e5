#pragma once
// The names of the engine's built-in material classes, in the order the
// engine registers them: the material system makes the ones that exist
// and names the others as not present.

#include <string_view>
#include <vector>

namespace zrn {

const std::vector<std::string_view>& BuiltInMaterialClassNames();

}  // namespace zrn
