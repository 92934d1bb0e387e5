/*
 * Asks the owning class for the path, or the member itself when it has no separate owner.
 */
#include "modelanim/moves/member_path.h"

#include "config/param_class.h"

RString MemberPath(const ParamEntryPtr& member) {
  const ParamClass* const owner = member.GetClass();
  if (owner == nullptr || static_cast<const ParamEntry*>(owner) == member.GetPointer()) {
    return member->GetContext();
  }
  return owner->GetContext(member->GetName().CStr());
}
