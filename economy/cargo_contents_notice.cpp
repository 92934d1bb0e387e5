/*
 * Marks the economy's storage as changed when cargo contents change, if an economy exists.
 */
#include "economy/cargo_contents_notice.h"

#include "economy/central_economy.h"
#include "economy/storage_state.h"

void EconomyCargoContentsNotice::OnCargoContentsChanged() {
  if (CentralEconomy* const economy = CentralEconomy::Get()) economy->Storage().MarkChanged();
}
