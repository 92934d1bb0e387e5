// Loads arbitrary bytes as a string-table XML through both table forms,
// reads every row back, and saves the editable form over the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/zrn/generic_class.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/string_table.h"

namespace system_stringtable_fuzz {

namespace {

void Exercise(zrn::StringTable& table, std::string_view text) {
  // Both definitions are static, so they are built on the first call and outlive every table they
  // are added to.
  static const zrn::BaseVariableDef kNote(zrn::kPropertyString, "note", 0, nullptr, "", nullptr,
                                          nullptr, std::vector<std::pair<std::string, int32_t>>{},
                                          0);
  static const zrn::BaseVariableDef kCount(zrn::kPropertyInt, "count", 0, "0", "", nullptr, nullptr,
                                           std::vector<std::pair<std::string, int32_t>>{}, 0);
  table.AddColumn(kNote);
  table.AddColumn(kCount);
  const int32_t rows = table.LoadText(text, "english");
  std::string key;
  // Runs on the count LoadText returned; zero or a negative value skips the row reads, while the
  // node walk below still starts at node 0.
  for (int32_t row = 0; row < rows; ++row) {
    const char16_t* value = nullptr;
    table.GetRow(row, key, &value);
    table.FindRow(key);
    table.GetCellString(row, 0);
    table.FindNodeOfRow(row);
  }
  // Follows first children down from node 0 without visiting siblings. It ends at a negative node,
  // or at an index of 64 or more.
  for (int32_t node = 0; node >= 0 && node < 64; node = table.GetNodeFirstChild(node)) {
    for (int32_t i = 0; i < table.GetNodeRowCount(node); ++i) table.GetNodeRowText(node, i);
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(system_stringtable_fuzz, TestOneInput)(const uint8_t* data,
                                                                      size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zrn::StringTable* const readOnly = zrn::CreateStringTable(true);
  Exercise(*readOnly, text);
  readOnly->Release();
  // The cast isn't checked at run time: it relies on CreateStringTable(false) returning the
  // editable form.
  auto* const editable = static_cast<zrn::IStringTableRW*>(zrn::CreateStringTable(false));
  Exercise(*editable, text);
  // Row 0 is addressed even when the load produced no rows.
  editable->SetRowComment(0, u"fuzz");
  // Loaded as "english" but saved as "german", so the save works with another language than the
  // one read.
  editable->SaveText(text, "german");
  editable->Release();
  return 0;
}

}  // namespace system_stringtable_fuzz
