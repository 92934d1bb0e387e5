#include "economy/economy_model_bounds.h"

#include "world/missing_step.h"

namespace {

const IEconomyModelBounds* installedBounds = nullptr;

MissingStepNotice shapeNotice("Load a model's loot box for the economy");

}  // namespace

EconomyModelShape IEconomyModelBounds::Shape(std::string_view) const {
  shapeNotice.Report();
  return EconomyModelShape{};
}

const IEconomyModelBounds& TheEconomyModelBounds() {
  static const IEconomyModelBounds standIn;
  return installedBounds != nullptr ? *installedBounds : standIn;
}

const IEconomyModelBounds* InstallEconomyModelBounds(const IEconomyModelBounds* bounds) {
  const IEconomyModelBounds* const previous = installedBounds;
  installedBounds = bounds;
  return previous;
}
