// Reads arbitrary bytes as a string table in each form: the SAX reader under
// the XML form, the comma-separated reader and the binarized reader with its
// counts and offsets.

#include <cstddef>
#include <cstdint>

#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable_set.h"
#include "fuzz/support/fuzz_entry.h"

namespace stringtable_fuzz {

extern "C" int VORN_FUZZ_ENTRY(stringtable_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  for (const StringtableForm form :
       {StringtableForm::Text, StringtableForm::Xml, StringtableForm::Binarized}) {
    QIStrStream in(data, static_cast<int32_t>(size));
    TheStringtables().Load("Global", in, 0, true, form);
  }
  FindLocalizedText("STR_A");
  return 0;
}

}  // namespace stringtable_fuzz
