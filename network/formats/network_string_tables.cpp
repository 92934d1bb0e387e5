#include "network/formats/network_string_tables.h"

#include <iterator>

#include "network/formats/network_string_tables.inc"

static_assert(std::size(kNetworkFrequentStringNames) == kNetworkFrequentStringCount);
static_assert(std::size(kNetworkActionNameList) == kNetworkActionNameCount);

const DynEnum& NetworkFrequentStrings() {
  static const DynEnum table(kNetworkFrequentStringNames, kNetworkFrequentStringCount);
  return table;
}

const DynEnum& NetworkActionNames() {
  static const DynEnum table(kNetworkActionNameList, kNetworkActionNameCount);
  return table;
}
