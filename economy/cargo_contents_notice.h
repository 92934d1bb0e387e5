#pragma once
// Every item put into or taken out of a cargo changes what the economy's
// storage holds: the next save writes it again, unless the change comes
// from the storage's own restore.

#include "entities/cargo.h"

class EconomyCargoContentsNotice final : public CargoContentsListener {
 public:
  void OnCargoContentsChanged() override;
};
