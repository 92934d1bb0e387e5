#include "config/param_entry_index.h"

int ParamEntryIndex::Find(const char* name) const {
  const Item& item = table_.Get(name);
  return decltype(table_)::IsNull(item) ? -1 : item.index;
}
