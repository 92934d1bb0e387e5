/*
 * Composes the descriptions of two sources that cannot load: Load and ReadBaseName only report an
 * error, and the indirect source takes its names from the source it wraps, or empty ones when it
 * wraps none.
 */
#include "config/param_class_owner.h"

#include "core/diagnostics.h"

namespace {

RString Describe(const IParamClassSource& source) {
  const RString owner = source.GetOwnerName();
  const RString withColon = RString::Concat(owner.CStr() != nullptr ? owner.CStr() : "", ":");
  return RString::Concat(withColon.CStr(), source.GetSourceName().CStr());
}

}  // namespace

RString ParamClassOwner::GetOwnerDescription() const {
  // Describe calls the virtual getters, so the source name comes from the derived class.
  return Describe(*this);
}

void ParamClassOwnerNoUnload::Load(ParamClass&) {
  ErrF("Not implemented");
}

bool ParamClassOwnerNoUnload::ReadBaseName(RString&, const ParamClassPlaceholder&) {
  ErrF("Not implemented");
  return true;
}

void ParamClassOwnerIndirectNoUnload::Load(ParamClass&) {
  ErrF("Not implemented");
}

bool ParamClassOwnerIndirectNoUnload::ReadBaseName(RString&, const ParamClassPlaceholder&) {
  ErrF("Not implemented");
  return true;
}

RString ParamClassOwnerIndirectNoUnload::GetOwnerName() const {
  return wrapped_.IsNull() ? RString() : wrapped_->GetOwnerName();
}

RString ParamClassOwnerIndirectNoUnload::GetOwnerDescription() const {
  return Describe(*this);
}

RString ParamClassOwnerIndirectNoUnload::GetSourceName() const {
  const RString inner = wrapped_.IsNull() ? RString() : wrapped_->GetSourceName();
  // A wrapped name "a.bin" gives "(a.bin - no unload)"; with nothing wrapped only the fixed parts
  // remain.
  const RString opened = RString::Concat("(", inner.CStr() != nullptr ? inner.CStr() : "");
  return RString::Concat(opened.CStr(), " - no unload)");
}

void ParamClassOwnerIndirectNoUnload::SetOwnerName(const char*) {
  ErrF("SetOwnerName should never be used on indirect classes");
}
