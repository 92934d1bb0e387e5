#pragma once
// How the engine gets its material system: the module made right after the
// resource manager, and the registration of the built-in material classes
// that exist, naming once the rows whose classes are not built.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zrn {

class Engine;
class IMaterialSystem;
class MaterialClass;
class MaterialRenderer;

// The renderer the module draws through, which the module owns; null: none.
using MaterialRendererSource = std::unique_ptr<MaterialRenderer> (*)(Engine& engine);

// A built-in row whose class a higher layer builds (the post-process
// classes); installed before the engine starts, asked after the rows built
// here. A second maker of the same row replaces the first.
using MaterialClassMaker = std::unique_ptr<MaterialClass> (*)(IMaterialSystem& system);
void AddBuiltInMaterialClass(std::string_view row, MaterialClassMaker make);

// Installs the module factory, the class registration, the renderer's
// class lookup and its reading of the engine-common clear shaders into the
// engine's start-up.
void InstallMaterialSystem(MaterialRendererSource renderer = nullptr);

// Constructs the class of each built-in row that exists and registers it;
// answers the rows not present, in order.
std::vector<std::string_view> RegisterBuiltInMaterialClasses(IMaterialSystem& system);

// The rows not present, joined for the one start-up line.
std::string JoinRows(const std::vector<std::string_view>& rows);

}  // namespace zrn
