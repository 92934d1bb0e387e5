#pragma once
// Reading back what an archive saved: its root class, and a loading archive
// over that same tree.

#include <initializer_list>
#include <memory>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "core/containers/auto_array.h"

namespace vorn::test {

inline const ParamClass& SavedRoot(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

inline std::unique_ptr<ParamArchiveLoadEntry> LoadFrom(const ParamArchive& saved) {
  auto& root = const_cast<ParamClass&>(SavedRoot(saved));
  auto load = std::make_unique<ParamArchiveLoadEntry>(
      std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  load->SetPass(1);
  return load;
}

template <class T>
AutoArray<T> ArrayOf(std::initializer_list<T> values) {
  AutoArray<T> array;
  for (const T& value : values) array.Add(value);
  return array;
}

}  // namespace vorn::test
