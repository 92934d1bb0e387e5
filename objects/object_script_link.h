#pragma once
// The native link of the script class "Link": an ObjectLink to the world
// object behind a script instance, read null once the object is gone.
// InstallObjectLinks makes it the links' factory.

#include <memory>

#include "objects/object_link.h"
#include "src/script/classes/scripted_olink.h"

class ObjectScriptLink final : public zrn::ScriptObjectLink {
 public:
  // An instance that is no object links nothing.
  void Set(zrn::Instance* object) override;
  zrn::Instance* Get() const override;
  const ObjectLink& Link() const { return link_; }

 private:
  ObjectLink link_;
};

std::unique_ptr<zrn::ScriptObjectLink> MakeObjectScriptLink();
