#include "banks/stringtable/stringtable_binary_form.h"

#include <algorithm>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable.h"
#include "core/containers/auto_array.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"

namespace {

// Reads a count of strings or integers, refusing one that the data left
// cannot hold (every string takes at least its terminator).
bool ReadCount(SerializeBinStream& f, int32_t elementSize, int32_t& count) {
  f.Transfer(count);
  if (f.CountFits(count, elementSize)) return true;
  ErrF("Error in binarized stringtable: count %d exceeds the data.", count);
  return false;
}

// Reading past the end of the data leaves the end-of-file flag set.
bool EndedEarly(const SerializeBinStream& f, const QIStream& in) {
  if (f.GetError() == LSOK && !in.IsFail() && !in.IsEof()) return false;
  ErrF("Error in binarized stringtable: the data ends early.");
  return true;
}

bool ReadStrings(SerializeBinStream& f, AutoArray<RString>& strings) {
  int32_t count = 0;
  if (!ReadCount(f, 1, count)) return false;
  strings.Realloc(count);
  for (int32_t i = 0; i < count; ++i) {
    RString text;
    f.TransferString(text);
    strings.Add(std::move(text));
  }
  return true;
}

}  // namespace

bool ParseStringtableBinarized(QIStream& in, Stringtable& table, const RString& language) {
  SerializeBinStream f(in);
  if (!f.Version(kBinarizedStringtableType, kBinarizedStringtableType)) {
    ErrF("Invalid file type of binarized XML.");
    return false;
  }

  AutoArray<RString> languages;
  if (!ReadStrings(f, languages)) return false;
  int32_t offsetCount = 0;
  if (!ReadCount(f, 4, offsetCount)) return false;
  if (offsetCount != languages.Size()) {
    ErrF("Error in binarized stringtable: mismatch of number of languages and offsets.");
    return false;
  }
  AutoArray<int32_t> offsets;
  offsets.Realloc(offsetCount);
  for (int32_t i = 0; i < offsetCount; ++i) {
    int32_t offset = 0;
    f.Transfer(offset);
    offsets.Add(offset);
  }
  int languageIndex = -1;
  for (int i = 0; i < languages.Size() && languageIndex < 0; ++i) {
    if (StrICmp(languages[i].CStr(), language.CStr()) == 0) languageIndex = i;
  }
  if (languageIndex < 0) {
    LstF("Cannot find requested language \"%s\" in binarized stringtable.", language.CStr());
    return false;
  }

  AutoArray<RString> keys;
  if (!ReadStrings(f, keys) || EndedEarly(f, in)) return false;
  const int64_t offset = offsets[languageIndex];
  in.Seek(static_cast<uint64_t>(
      std::clamp<int64_t>(offset, 0, static_cast<int64_t>(in.GetDataSize()))));
  int32_t textCount = 0;
  f.Transfer(textCount);
  if (textCount != keys.Size()) {
    ErrF("Error in binarized stringtable: mismatch of number of keys and translations.");
    return false;
  }
  AutoArray<RString> texts;
  texts.Realloc(textCount);
  for (int32_t i = 0; i < textCount; ++i) {
    RString text;
    f.TransferString(text);
    texts.Add(std::move(text));
  }
  if (EndedEarly(f, in)) return false;
  for (int i = 0; i < keys.Size(); ++i) table.Add(keys[i], texts[i]);
  return true;
}
