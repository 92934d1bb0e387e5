// Runs arbitrary bytes through what the engine reads at start-up from
// outside: the first line is a command line, parsed into parameters and
// looked up; the rest is a settings text, which is parsed, checked for
// being ours and, when it parses, has its video settings read, written and
// read again. Nothing may crash, and a record read back from what was
// written must equal what was written.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_parameters.h"
#include "src/system/engine_start_up.h"
#include "src/system/video_settings.h"

namespace engine_settings_fuzz {

namespace {

void CheckParameters(std::string_view commandLine) {
  zrn::EngineParameters parameters;
  parameters.Parse(commandLine);
  for (const zrn::EngineParameters::Parameter& parameter : parameters.List()) {
    if (parameters.Get(parameter.name.c_str()) == nullptr) std::abort();
    parameters.GetInt(parameter.name.c_str(), 7);
  }
}

void CheckSettings(const std::string& text) {
  zrn::IsEngineSettingsText(text);
  std::string error;
  bool empty = false;
  const std::unique_ptr<TiXmlDocument> document = zrn::ParseSettingsText(text, error, empty);
  if (document == nullptr) return;
  TiXmlElement* video = document->RootElement()->FirstChildElement("video");
  if (video == nullptr) return;
  const zrn::DesktopRecord desktop{1280, 720, 0, true};
  zrn::VideoSettings first;
  if (!zrn::ReadVideoSettings(first, *video, desktop, false, false)) return;
  TiXmlElement written("video");
  zrn::WriteVideoSettings(first, written);
  zrn::VideoSettings second;
  if (!zrn::ReadVideoSettings(second, written, desktop, false, false)) std::abort();
  if (second.width != first.width || second.height != first.height ||
      second.windowMode != first.windowMode || second.gamma != first.gamma ||
      second.fsaa != first.fsaa || second.adapter != first.adapter)
    std::abort();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(engine_settings_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  CheckParameters(input.substr(0, lineEnd));
  if (lineEnd != std::string_view::npos) {
    // TinyXML reads up to a zero byte.
    std::string text(input.substr(lineEnd + 1));
    CheckSettings(text.c_str());
  }
  return 0;
}

}  // namespace engine_settings_fuzz
