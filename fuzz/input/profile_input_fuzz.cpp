// Parses arbitrary text as a user profile, loads the input's settings from
// it, saves them into a new tree, writes that as text, parses it and loads
// again: no crash, every binding within its key cap, and the second load
// gives the bindings and settings of the first (the numbers to the six
// digits a profile keeps).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "fuzz/support/fuzz_entry.h"
#include "input/input.h"

namespace profile_input_fuzz {

namespace {

// The most keys a load leaves: the cap, and the Alt+Tab combinations the
// load adds.
constexpr size_t kMaxKeys = kMaxBindingKeys + 3;

bool Parse(ParamFile& file, const char* data, size_t size) {
  auto memory = std::make_unique<QIStrStream>(data, static_cast<int32_t>(size));
  QIPreprocessedStream in(std::move(memory));
  return file.ParseStream(in) == LSOK;
}

struct Snapshot {
  ActionBindings custom;
  ActionBindings character;
  std::string controller;
  int32_t sensitivity;
  bool customScheme;
  int32_t perspective;
  float fov;
  float floatingZoneArea;
  size_t overrides;
};

Snapshot Take(Input& input) {
  return {input.CustomBindings(),
          input.CharacterBindings(),
          input.ControllerScheme(),
          input.Sensitivity(),
          input.CustomScheme(),
          input.Perspective(),
          input.Fov(),
          input.FloatingZoneArea(),
          input.AxisYOverrides().size()};
}

void CheckBounded(const Snapshot& snapshot) {
  for (const ActionBindings* set : {&snapshot.custom, &snapshot.character}) {
    for (const ActionBinding& binding : *set) {
      if (binding.keys.size() > kMaxKeys) __builtin_trap();
    }
  }
  if (!std::isfinite(snapshot.fov) || snapshot.fov < Input::kMinFov ||
      snapshot.fov > Input::kMaxFov)
    __builtin_trap();
}

// Profile numbers are written with six significant digits.
bool Near(float a, float b) {
  return std::fabs(a - b) <= 1e-5f * std::fmax(1.0f, std::fabs(a));
}

void CheckEqual(const Snapshot& first, const Snapshot& second) {
  for (size_t action = 0; action < first.custom.size(); ++action) {
    if (first.custom[action].keys != second.custom[action].keys) __builtin_trap();
    if (first.character[action].keys != second.character[action].keys) __builtin_trap();
  }
  // A sensitivity without a name saves as an empty text, which reads back
  // as no level again.
  if (first.sensitivity != second.sensitivity) __builtin_trap();
  if (first.controller != second.controller || first.customScheme != second.customScheme ||
      first.perspective != second.perspective || !Near(first.fov, second.fov) ||
      !Near(first.floatingZoneArea, second.floatingZoneArea) || first.overrides != second.overrides)
    __builtin_trap();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(profile_input_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static Input* const input = new Input;
  ParamFile profile("profile.cpp");
  if (!Parse(profile, reinterpret_cast<const char*>(data), size)) return 0;
  input->LoadProfile(profile);
  const Snapshot first = Take(*input);
  CheckBounded(first);

  ParamFile saved("saved.cpp");
  input->SaveProfile(saved);
  QOStrStream text;
  saved.SaveText(text, 0, "\n");
  ParamFile reread("saved.cpp");
  const std::string written = text.Text().CStr();
  if (!Parse(reread, written.data(), written.size())) __builtin_trap();
  input->LoadProfile(reread);
  CheckEqual(first, Take(*input));
  return 0;
}

}  // namespace profile_input_fuzz
