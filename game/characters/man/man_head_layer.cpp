/*
 * Exchanges the installed head layer atomically and returns the previous one.
 */
#include "game/characters/man/man_head_layer.h"

ManHeadLayer* InstallManHeadLayer(ManHeadLayer* layer) {
  return man_head_layer::gInstalledHeadLayer.exchange(layer, std::memory_order_acq_rel);
}
