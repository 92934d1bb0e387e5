// Reads arbitrary text as container text with a loader that makes
// containers of two classes declaring every kind (a property set and a
// source), with groups, then writes every value read back as text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "src/system/containers/base_source.h"
#include "src/system/containers/container_text.h"
#include "src/system/containers/property_set.h"
#include "src/system/cparser.h"

namespace container_text_fuzz {

namespace {

// Every kind with storage, once as a value and once as an array.
std::unique_ptr<zrn::ReflectedClass> MakeClass(const char* name) {
  auto reflected = std::make_unique<zrn::ReflectedClass>(name);
  // Static because the definitions are handed a bare pointer to it and outlive this call. No count
  // goes with it, so the entry with a null name marks the end.
  static const zrn::PropertyChoice kChoices[] = {
      {"Copy", nullptr, 0}, {"Fastest", nullptr, 1}, {"Medium", nullptr, 2}, {nullptr, nullptr, 0}};
  // Gives 30 variables a class: code 8 makes "v8" and, with kPropertyArray added, "a8". Among the
  // single values only codes 1 and 8 get the choices, while every array gets them.
  for (int32_t code = 1; code <= 15; ++code) {
    const std::string value = "v" + std::to_string(code);
    reflected->AddVariable(zrn::BaseVariableDef(code, value, 3, "", "", nullptr, nullptr,
                                                code == 8 || code == 1 ? kChoices : nullptr, 0));
    const std::string array = "a" + std::to_string(code);
    reflected->AddVariable(zrn::BaseVariableDef(zrn::kPropertyArray + code, array, 3, nullptr, "",
                                                nullptr, nullptr, kChoices, 0));
  }
  return reflected;
}

const zrn::ReflectedClass& ClassA() {
  // Built on first use and kept until the program ends, since the containers made for each input
  // point to it.
  static const std::unique_ptr<zrn::ReflectedClass> reflected = MakeClass("A");
  return *reflected;
}
const zrn::ReflectedClass& ClassB() {
  static const std::unique_ptr<zrn::ReflectedClass> reflected = MakeClass("B");
  return *reflected;
}

class SilentErrors final : public zrn::CParseErrorHandler {
 public:
  void OnError(int, const char*, int, const char*) override {}
};

// Keeps a reference to the containers it hands out, so they can still be walked after parsing and
// are released together when the loader goes.
class Loader final : public zrn::ContainerSerializeInputAdapter {
 public:
  Loader() {
    SetCreateCallback([this](uint32_t, const char* name, const char* className,
                             const zrn::ResourceName&) -> zrn::BaseContainer* {
      // The class name must not be null, though the container's name may be. A class other than
      // "A" or "B" makes nothing, and Keep passes the null on.
      const std::string_view kind = className;
      zrn::BaseContainer* made = nullptr;
      if (kind == "A") made = new zrn::PropertySet(&ClassA(), name != nullptr ? name : "");
      if (kind == "B") made = new zrn::BaseSource(&ClassB(), name != nullptr ? name : "");
      return Keep(made);
    });
    SetErrorHandler(&errors_);
  }
  ~Loader() override {
    for (zrn::BaseContainer* container : kept_) container->Release();
  }
  const zrn::ReflectedClass* FindClass(const char* className) override {
    // Knows only "A": "B" gets null here although the create callback makes it.
    return std::string_view(className) == "A" ? &ClassA() : nullptr;
  }
  zrn::BaseContainer* ResolveBase(const zrn::ResourceName&) override {
    // The requested name is ignored. The container kept first stands in for every base, and before
    // one is kept there is no base.
    return kept_.empty() ? nullptr : kept_.front();
  }
  zrn::BaseContainer* CreateGroupItem(uint32_t, const char* name,
                                      const zrn::ReflectedClass* reflected,
                                      zrn::BaseContainer*) override {
    if (reflected == nullptr) return nullptr;
    return Keep(new zrn::PropertySet(reflected, name != nullptr ? name : ""));
  }
  const std::vector<zrn::BaseContainer*>& Kept() const { return kept_; }

 private:
  zrn::BaseContainer* Keep(zrn::BaseContainer* container) {
    // At 4096 entries the list stops growing: a later container is still returned to the parser,
    // but gets no extra reference and is not written back as text. Each entry holds exactly the
    // one reference the destructor gives up.
    if (container != nullptr && kept_.size() < 4096) {
      container->AddRef();
      kept_.push_back(container);
    }
    return container;
  }
  SilentErrors errors_;
  std::vector<zrn::BaseContainer*> kept_;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(container_text_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  Loader loader;
  // The outcome is not looked at, so containers made before an error in the text are written out
  // as well.
  zrn::BaseContainer::ParseText(loader, std::string_view(reinterpret_cast<const char*>(data), size),
                                "fuzz");
  std::string text;
  for (const zrn::BaseContainer* container : loader.Kept()) {
    zrn::ContainerIterator it;
    // A negative index ends the walk, also right after First when there is nothing to visit.
    for (container->First(it); it.index >= 0; it.index = container->Next(it.index)) {
      text.clear();
      zrn::PropertyValueToText(container->GetValuePtr(it.index), *container->Definition(it.index),
                               text, false);
    }
  }
  return 0;
}

}  // namespace container_text_fuzz
