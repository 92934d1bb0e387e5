#pragma once
// The colour a cloudlet takes over its colour time: a table of colours at
// ascending times read from a configuration class's "Table", shared by
// every cloudlet and cloudlet source of that class through one cached type.

#include <vector>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/math/color.h"
#include "core/ref_count.h"

struct CloudletTItem {
  float maxT = 0.0f;
  Color color;
};

class CloudletTTable : public RefCount {
 public:
  // White for an empty table; the first colour up to its time, the last
  // beyond every time, linear between neighbours elsewhere. Times that do
  // not ascend are not checked.
  Color GetColor(float t) const;

  void Add(const CloudletTItem& item) { items_.Add(item); }
  const AutoArray<CloudletTItem>& Items() const { return items_; }

 private:
  AutoArray<CloudletTItem> items_;
};

class CloudletType : public RemoveLLinks {
 public:
  // Null entry: the type with no configuration, white throughout.
  explicit CloudletType(ParamEntryPtr entry);

  // Null for the type with no configuration.
  const ParamEntry* Entry() const { return entry_.GetPointer(); }
  const ParamEntryPtr& EntryPtr() const { return entry_; }
  const Ref<CloudletTTable>& Table() const { return table_; }

 private:
  ParamEntryPtr entry_;
  Ref<CloudletTTable> table_;
};

// The types alive, keyed by their configuration entry; the bank holds only
// links, so a type lives as long as a cloudlet or a source holds it.
class CloudletTypeBank {
 public:
  // The live type of that entry (null: the type with no configuration),
  // or a new one in the first slot whose type has died.
  Ref<CloudletType> New(const ParamEntryPtr& entry);
  size_t SlotCount() const { return types_.size(); }

 private:
  std::vector<LLink<CloudletType>> types_;
};

CloudletTypeBank& TheCloudletTypeBank();
