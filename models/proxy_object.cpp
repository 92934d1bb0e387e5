/*
 * Gives a new proxy identity transforms and compares two definitions field by field, leaving the
 * reference count out.
 */
#include "models/proxy_object.h"

ProxyObject::ProxyObject() {
  transform.SetIdentity();
  invTransform.SetIdentity();
}

bool ProxyObject::SameDefinition(const ProxyObject& other) const {
  return name == other.name && transform == other.transform && invTransform == other.invTransform &&
         id == other.id && selection == other.selection && section == other.section && bone == other.bone;
}
