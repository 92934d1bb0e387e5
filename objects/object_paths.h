#pragma once
// What an object whose model has a paths level offers those who walk
// through it (the scripts' building queries, the agents' paths): its type
// and the object itself. Houses offer it; other objects answer none.

class Object;
class ObjectType;

class IPaths {
 public:
  virtual ~IPaths() = default;
  virtual const ObjectType* GetPathsType() const = 0;
  virtual const Object& GetPathsObject() const = 0;
  virtual Object& GetPathsObject() = 0;
};
