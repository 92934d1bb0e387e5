/*
 * Set narrows a script instance to a world object, and Get hands it back through the link.
 */
#include "objects/object_script_link.h"

#include "objects/object.h"

void ObjectScriptLink::Set(zrn::Instance* object) { link_ = ObjectLink(dynamic_cast<Object*>(object)); }

zrn::Instance* ObjectScriptLink::Get() const { return link_.Get(); }

std::unique_ptr<zrn::ScriptObjectLink> MakeObjectScriptLink() { return std::make_unique<ObjectScriptLink>(); }
