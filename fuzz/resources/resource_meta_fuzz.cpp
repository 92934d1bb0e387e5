// Reads arbitrary text as a meta file into a meta data of one of the
// resource manager's classes, then asks every property whether an editor
// may offer it. The first byte picks the class; when the second is odd the
// class's name is put in front of the rest, so that the text is read as the
// body of that class's declaration.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/zrn/module.h"
#include "fuzz/support/fuzz_entry.h"
#include "resources/resource_classes.h"
#include "src/system/cparser.h"

namespace resource_meta_fuzz {

namespace {

const zrn::Module& Classes() {
  static const std::unique_ptr<zrn::Module> classes = [] {
    auto module = std::make_unique<zrn::Module>("classes");
    zrn::RegisterResourceClasses(*module);
    return module;
  }();
  return *classes;
}

// Errors are expected; they are not printed.
class DroppedErrors final : public zrn::CParseErrorHandler {
 public:
  void OnError(int, const char*, int, const char*) override {}
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(resource_meta_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  if (size < 2) return 0;
  const zrn::Module& classes = Classes();
  const auto& registered = classes.RegisteredClasses();
  const zrn::ReflectedClass& reflected = *registered[data[0] % registered.size()];
  std::string text;
  if ((data[1] & 1) != 0) text = reflected.Name() + " ";
  text.append(reinterpret_cast<const char*>(data + 2), size - 2);

  const auto meta =
      zrn::CountedRef<zrn::MetaData>::Adopt(new zrn::MetaData(&reflected, "fuzz.meta"));
  DroppedErrors errors;
  zrn::ReadMetaFile(*meta, text, "fuzz.meta", classes, &errors);
  for (int32_t i = -1; i <= static_cast<int32_t>(reflected.PropertyCount()); ++i)
    zrn::IsMetaPropertyEnabled(reflected, i, *meta);
  return 0;
}

}  // namespace resource_meta_fuzz
