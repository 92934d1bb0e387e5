// Loads arbitrary bytes as a saved archive (text or binarized, chosen by the
// first byte) and reads a local variable space from it in both passes. What
// loads must save and load back with the same variables.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "exprscript/game_var_space.h"
#include "fuzz/support/fuzz_entry.h"

namespace exprscript_variables_fuzz {

namespace {

// Pass 2 runs only if pass 1 returned LSOK, so a failure in either pass makes the whole load
// false, even though the space may already be partly filled.
bool Load(const char* data, size_t size, bool binarized, GameVarSpace& space) {
  QIStrStream in(data, static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, binarized)) return false;
  bool read = true;
  for (int pass = 1; pass <= 2 && read; ++pass) {
    load.SetPass(pass);
    read = load.SerializeObject("scope", space, 0) == LSOK;
  }
  // Reached whether or not the passes succeeded, so the error context of a rejected input is not
  // carried into the next load.
  ParamArchive::ClearErrorContext();
  return read;
}

// Saving a space that has just loaded must succeed, so a failure here aborts instead of rejecting
// the input.
std::string SaveText(GameVarSpace& space) {
  ParamArchiveSave save(1);
  if (save.SerializeObject("scope", space, 0) != LSOK) std::abort();
  QOStrStream out;
  if (!save.SaveStream(out, false)) std::abort();
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(exprscript_variables_fuzz, TestOneInput)(const uint8_t* data,
                                                                        size_t size) {
  // The first byte is the format selector, so one byte alone means an empty archive; the upper
  // bound also keeps the int32_t cast in Load in range.
  if (size < 1 || size > (1u << 20)) return 0;
  SetLogsSilenced(true);
  const bool binarized = (data[0] & 1) != 0;
  GameVarSpace loaded;
  if (!Load(reinterpret_cast<const char*>(data + 1), size - 1, binarized, loaded)) return 0;
  const std::string text = SaveText(loaded);
  GameVarSpace again;
  // SaveText writes text even when the input was binarized, hence the fixed false.
  if (!Load(text.data(), text.size(), false, again)) std::abort();
  if (again.Variables().Size() != loaded.Variables().Size()) std::abort();
  if (again.Variables().BucketCount() != loaded.Variables().BucketCount()) std::abort();
  bool same = true;
  // With equal sizes, finding each loaded name in the second space is enough. Values are compared
  // by type only, not by content.
  loaded.Variables().ForEach([&](const GameVariable& variable) {
    const GameVariable* found = again.Variables().Find(variable.name.CStr());
    if (found == nullptr || found->readOnly != variable.readOnly ||
        !(found->value.GetType() == variable.value.GetType())) {
      same = false;
    }
  });
  if (!same) std::abort();
  return 0;
}

}  // namespace exprscript_variables_fuzz
