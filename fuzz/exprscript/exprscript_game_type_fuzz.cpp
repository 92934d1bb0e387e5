// Loads arbitrary bytes as a saved archive (text or binarized, chosen by the
// first byte) and reads a value type from it. What loads must be a
// normalised type that saves and loads back equal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "exprscript/game_type.h"
#include "fuzz/support/fuzz_entry.h"

namespace exprscript_game_type_fuzz {

namespace {

class TypeHolder final : public SerializeClass {
 public:
  LSError Serialize(ParamArchive& archive) override { return type.Serialize(archive); }
  GameType type;
};

bool Load(const char* data, size_t size, bool binarized, TypeHolder& holder) {
  QIStrStream in(data, static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, binarized)) return false;
  load.SetPass(1);
  const bool read = load.SerializeObject("value", holder, 0) == LSOK;
  ParamArchive::ClearErrorContext();
  return read;
}

std::string SaveText(TypeHolder& holder) {
  ParamArchiveSave save(1);
  if (save.SerializeObject("value", holder, 0) != LSOK) std::abort();
  QOStrStream out;
  if (!save.SaveStream(out, false)) std::abort();
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(exprscript_game_type_fuzz, TestOneInput)(const uint8_t* data,
                                                                        size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  SetLogsSilenced(true);
  const bool binarized = (data[0] & 1) != 0;
  TypeHolder loaded;
  if (!Load(reinterpret_cast<const char*>(data + 1), size - 1, binarized, loaded)) return 0;
  // Normalised: a union always has two or more members.
  if (loaded.type.Compound() != nullptr && loaded.type.MemberCount() < 2) std::abort();
  // The empty type saves as [""], which is Any: only non-empty types round-trip.
  if (loaded.type.IsEmpty()) return 0;
  const std::string text = SaveText(loaded);
  TypeHolder again;
  if (!Load(text.data(), text.size(), false, again)) std::abort();
  if (!(again.type == loaded.type)) std::abort();
  return 0;
}

}  // namespace exprscript_game_type_fuzz
