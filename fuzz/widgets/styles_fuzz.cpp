// Loads arbitrary bytes as a styles file for a styled class with states and
// items, after an image set the styles may name.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_styles.h"

namespace styles_fuzz {

namespace {

void Quiet(uint32_t, uint32_t, const char*) {}

class FuzzWidgetClass : public zrn::WidgetClassT<FuzzWidgetClass, zrn::StyledWidgetClass> {
 public:
  static const zrn::TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "FuzzWidgetClass";
  FuzzWidgetClass() {
    // Both name lists end with a null pointer, since they are passed without a length.
    static const char* const kStates[] = {"normal", "hover", "pressed", nullptr};
    static const char* const kItems[] = {"left", "middle", "right", nullptr};
    DeclareStates(kStates);
    DeclareItems(kItems);
  }
};
const zrn::TypeInfo FuzzWidgetClass::kTypeInfo{"FuzzWidgetClass"};

// Returns the path only when every byte was written and the close succeeded, otherwise an empty
// string. The close stands first in the condition, so the file is closed after a short write too.
// The name is the same for each call with one suffix, so a new styles input overwrites the last
// one.
std::string WriteFile(const char* suffix, const void* data, size_t size) {
  const std::string path = "/tmp/styles_fuzz." + std::to_string(getpid()) + suffix;
  FILE* const file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return {};
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written ? path : std::string();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(styles_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::SetEngineLogSink(&Quiet);
  static const std::string kSet =
      "<S Name=\"skin\" Imagefile=\"a\"><Image Name=\"l\" XPos=\"0\" YPos=\"0\" Width=\"1\" "
      "Height=\"1\"/></S>";
  // The image set does not depend on the input, so it is written once per process, while the
  // styles file is written for each input.
  static const std::string setPath = WriteFile(".imageset", kSet.data(), kSet.size());
  const std::string stylesPath = WriteFile(".styles", data, size);
  if (stylesPath.empty()) return 0;
  // Declared before the manager, which is given its address, so the class is destroyed after the
  // manager.
  FuzzWidgetClass styled;
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  manager.RegisterClass(&styled);
  // The set is loaded before the styles so that a style naming the image set "skin" can find it.
  manager.LoadImageSet(setPath.c_str(), false);
  manager.LoadStyles(stylesPath.c_str());
  // StyleCount bounds the loop, so a file that yields no style ends here without a lookup. Each
  // style that did load is also looked up by its own name.
  for (size_t i = 0; i < styled.StyleCount(); ++i) {
    const zrn::WidgetStyle* const style = styled.GetStyle(static_cast<int32_t>(i));
    styled.FindStyle(style->Name());
    style->GetItemImage(1, 2);
  }
  return 0;
}

}  // namespace styles_fuzz
