#pragma once
// Mission-file text through the keyed archive for the record tests: the
// configuration a test needs, a class of a text read into a record and a
// record written back as text.

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "gtest/gtest.h"
#include "missions/records/mission_unit.h"

namespace vorn::test {

inline void UseConfig(const std::string& text) {
  GlobalConfig().Clear();
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(GlobalConfig().ParseStream(in), LSOK);
}

// Reads the class of the text into the record, with the template's archive
// parameters; the text's "version" is the archive's.
template <class Record>
LSError LoadClass(const std::string& text, const char* className, Record& record,
                  TemplateArchiveParams* params = nullptr) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  EXPECT_TRUE(load.LoadStream(in));
  TemplateArchiveParams own;
  load.SetParam(params != nullptr ? params : &own, 0);
  ParamArchive child;
  if (!load.OpenSubclass(className, child)) return LSNoEntry;
  const LSError result = record.Serialize(child);
  load.CloseSubclass(child);
  return result;
}

// The record written as the class of an archive of that version.
template <class Record>
std::string SaveClass(Record& record, int version, const char* className,
                      bool keepAddonLists = true) {
  ParamArchiveSave save(version);
  TemplateArchiveParams params;
  params.keepAddonLists = keepAddonLists;
  save.SetParam(&params, 0);
  {
    ParamArchive child;
    EXPECT_TRUE(save.OpenSubclass(className, child));
    EXPECT_EQ(record.Serialize(child), LSOK);
    save.CloseSubclass(child);
  }
  QOStrStream out;
  EXPECT_TRUE(save.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

}  // namespace vorn::test
