/*
 * Keeps one process-wide pointer to the factory that recreates saved contexts, with a built-in
 * factory that returns null when none is installed.
 */
#include "modelanim/moves/action_context.h"

#include "config/param_archive.h"
#include "core/diagnostics.h"

namespace {

class NoActionContexts final : public ActionContextFactory {
 public:
  Ref<ActionContextBase> Create(ParamArchive& archive) override {
    RString type;
    archive.SerializeString("type", type, 0);
    ParamArchive::ClearErrorContext();
    LstF("Action context of type %s not restored: no action contexts are installed",
         type.IsEmpty() ? "<none>" : type.CStr());
    return Ref<ActionContextBase>();
  }
};

NoActionContexts& ContextStandIn() {
  static NoActionContexts standIn;
  return standIn;
}

// A static inside the function is initialised at first use, so a factory can be installed during
// another file's static initialisation.
ActionContextFactory*& InstalledContextFactory() {
  static ActionContextFactory* installed = nullptr;
  return installed;
}

}  // namespace

Ref<ActionContextBase> CreateActionContext(ParamArchive& archive) {
  ActionContextFactory* const factory = InstalledContextFactory();
  return factory != nullptr ? factory->Create(archive) : ContextStandIn().Create(archive);
}

// The pointer is kept without ownership, so the factory must outlive its installation.
ActionContextFactory* InstallActionContextFactory(ActionContextFactory* factory) {
  ActionContextFactory* const previous = InstalledContextFactory();
  InstalledContextFactory() = factory;
  return previous;
}
