// Arbitrary configuration text through the real parser with the item
// types registered (plain items, garments, sights, suppressors, maps and
// watches): the type of every class of the vehicle roots (an item
// type reads its keys and compiles its expressions), a shape use and a
// creation through the factories, and the item's conditions and recoil
// modifier evaluated. Input after a line "#model" is read as a model file
// entered as "fuzz\item", so that classes naming it read their boxes,
// views and hand animations from it. The bank's counts must match its
// lists after every step.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "entities/entity_ai.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/inventory/equipment_item_types.h"
#include "game/inventory/inventory_item_type.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "banks/streams/input_stream.h"
#include "models/binarized/model_file_range.h"

namespace item_type_fuzz {

constexpr std::string_view kModelMark = "\n#model\n";

// The model the bytes hold, entered in the shape bank while it lives.
class EnteredModel {
 public:
  explicit EnteredModel(std::string_view bytes) {
    if (bytes.empty()) return;
    const auto* const body = reinterpret_cast<const uint8_t*>(bytes.data());
    const Ref<QFBankPointer> file = new MemoryFilePointer(body, bytes.size(), RString("fuzz\\item.p3d"));
    QIStrStream in(body, static_cast<int32_t>(bytes.size()));
    Ref<LODShape> model = new LODShape;
    if (!model->LoadSource(in, *file, "fuzz\\item.p3d", false, 55, 2)) return;
    model_ = model;
    model_->bankName = InternedString("fuzz\\item.p3d");
    model_->bankFlags = 2;
    GShapeBank().Names().Add(model_.Get());
  }
  ~EnteredModel() { Remove(); }
  // Out of the bank and let go, before the bank's caches are emptied.
  void Remove() {
    if (model_) GShapeBank().Names().Remove(model_->bankName, model_->bankFlags, model_.Get());
    model_.Free();
  }
  EnteredModel(const EnteredModel&) = delete;
  EnteredModel& operator=(const EnteredModel&) = delete;

 private:
  Ref<LODShape> model_;
};

bool IsOwnModel(const char* name) {
  std::string lower(name != nullptr ? name : "");
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "fuzz\\item" || lower == "fuzz\\item.p3d";
}

extern "C" int VORN_FUZZ_ENTRY(item_type_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  static GameStateConfigCodeCompiler compiler(GlobalGameState());
  InstallConfigCodeCompiler(&compiler);
  RegisterInventoryItemTypes();
  RegisterEquipmentItemTypes();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t mark = input.find(kModelMark);
  const std::string_view configText = input.substr(0, mark);
  EnteredModel model(mark == std::string_view::npos ? std::string_view()
                                                          : input.substr(mark + kModelMark.size()));
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, reinterpret_cast<const uint8_t*>(configText.data()), configText.size())) return 0;
  VehicleTypeBank bank;
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  MakeEachType(
      bank, ClassNames(config, {"CfgVehicles", "CfgNonAIVehicles"}),
      [&](const std::string& name) {
        // Only the input's own model is bound: no file is read.
        Ref<EntityType> type(bank.New(name.c_str()));
        const bool ownModel = type && IsOwnModel(type->GetModelName().CStr());
        if (ownModel) type->AddShapeUse();
        Ref<Object> made(NewVehicle(name.c_str(), "", false, &bank));
        if (made && made->IsKindOf(NetworkObjectKind::EntityAI)) {
          auto* const item = static_cast<EntityAI*>(made.Get());
          EvaluateDexterityCondition(item, item, nullptr);
          EvaluateDispersionCondition(item, item, nullptr);
          EvaluateRecoilModifier(item, item, nullptr);
        }
        if (ownModel) type->ReleaseShapeUse();
        return made;
      },
      [](const std::string&) {});
  bank.ReleaseCache();
  bank.Clear();
  Check(bank);
  model.Remove();
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace item_type_fuzz
