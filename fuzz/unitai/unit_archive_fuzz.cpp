// Loads arbitrary bytes as a saved archive holding a unit's knowledge of
// another object, in both loading passes. Whatever loads holds a side of
// the side table, saves again, and loads from that save to the same
// record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "fuzz/support/fuzz_entry.h"
#include "unitai/targets/target_knowledge.h"

namespace unit_archive_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool LoadBoth(const char* data, size_t size, TargetKnowledge& target) {
  QIStrStream in(data, static_cast<int32_t>(size));
  ParamArchiveLoad archive;
  if (!archive.LoadStream(in)) return false;
  for (int pass = 1; pass <= 2; ++pass) {
    archive.SetPass(pass);
    if (archive.SerializeObject("target", target, 0) != LSOK) return false;
  }
  return true;
}

std::string Save(TargetKnowledge& target) {
  ParamArchiveSave archive(1);
  Check(archive.SerializeObject("target", target, 0) == LSOK);
  QOStrStream out;
  Check(archive.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

}  // namespace

}  // namespace unit_archive_fuzz

extern "C" int VORN_FUZZ_ENTRY(unit_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace unit_archive_fuzz;
  TargetKnowledge target;
  if (!LoadBoth(reinterpret_cast<const char*>(data), size, target)) return 0;
  Check(target.GetSide() >= 0 && target.GetSide() <= 9);
  const std::string saved = Save(target);
  TargetKnowledge again;
  Check(LoadBoth(saved.data(), saved.size(), again));
  Check(again.GetSide() == target.GetSide());
  Check(again.IsDestroyed() == target.IsDestroyed() && again.IsVanished() == target.IsVanished());
  Check(Save(again) == saved);
  return 0;
}
