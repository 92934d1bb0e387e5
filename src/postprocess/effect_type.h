#pragma once
// The type record, kind test and class name every concrete effect
// declares: the class name is the record's, under which the manager's
// factory makes the effect and to which its material class answers.

#define VORN_POST_PROCESS_EFFECT(ClassName)                         \
 public:                                                            \
  static const ::zrn::TypeInfo kTypeInfo;                           \
  bool IsKindOf(const ::zrn::TypeInfo* type) const override {       \
    return type == &kTypeInfo || PostProcessEffect::IsKindOf(type); \
  }                                                                 \
  const ::zrn::TypeInfo* GetTypeInfo() const override {             \
    return &kTypeInfo;                                              \
  }                                                                 \
  const char* GetClassName() const override {                       \
    return kTypeInfo.name;                                          \
  }
