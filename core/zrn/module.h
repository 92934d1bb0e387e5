#pragma once
// Named, reference-counted engine objects, the factories that create them
// by class name or type, and the engine module: an item with factories, a
// table of reflected classes and the hooks through which the engine object
// tells it of settings, of other modules, of events and of frames.
//
// The module base lives beside the item so that layers below the engine
// object (the addon manager of the configuration layer, the file system)
// can be modules; the engine, its events and the settings element are only
// named here.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/zrn/base_item.h"
#include "core/zrn/generic_class.h"

class TiXmlElement;

namespace zrn {

class Engine;
class Event;

// A named engine object with its reference count, which starts at 1: the
// creator holds the first reference. The release that brings the count to
// zero deletes the object.
class Item : public BaseItem {
 public:
  static const TypeInfo kTypeInfo;

  Item() = default;
  explicit Item(std::string_view name) : name_(name) {}

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "Item"; }

  const std::string& Name() const { return name_; }
  // Giving an item its own name changes nothing.
  virtual void SetName(std::string_view name);

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // Answers the count left; at zero the item is gone.
  int32_t Release() const;
  int32_t RefCount() const { return count_.load(std::memory_order_acquire); }

 private:
  std::string name_;
  mutable std::atomic<int32_t> count_{1};
};

// Creates engine objects of one class.
class ItemFactory {
 public:
  virtual ~ItemFactory() = default;
  // A new object holding one reference.
  virtual Item* Create() const = 0;
  // A new entity component, for a factory of a component class (a
  // component is not an item: Create makes nothing); null otherwise.
  virtual std::unique_ptr<EntityComponent> CreateComponent() const { return nullptr; }
  virtual const char* GetClassName() const = 0;
  virtual const TypeInfo* GetTypeInfo() const = 0;
};

// The factory of a class with a static kTypeInfo and a default constructor.
// Factories are process-wide objects made on first use.
template <typename ItemType>
class FactoryT final : public ItemFactory {
 public:
  static const FactoryT& Instance() {
    static const FactoryT factory;
    return factory;
  }
  Item* Create() const override { return new ItemType(); }
  const char* GetClassName() const override { return ItemType::kTypeInfo.name; }
  const TypeInfo* GetTypeInfo() const override { return &ItemType::kTypeInfo; }
};

// The factory of an entity component class with a static kTypeInfo and a
// default constructor: each component it makes is new and empty.
template <typename ComponentType>
class ComponentFactoryT final : public ItemFactory {
 public:
  static const ComponentFactoryT& Instance() {
    static const ComponentFactoryT factory;
    return factory;
  }
  Item* Create() const override { return nullptr; }
  std::unique_ptr<EntityComponent> CreateComponent() const override {
    return std::make_unique<ComponentType>();
  }
  const char* GetClassName() const override { return ComponentType::kTypeInfo.name; }
  const TypeInfo* GetTypeInfo() const override { return &ComponentType::kTypeInfo; }
};

// Factories kept sorted by their type (its name, then its address), one per
// type.
class ClassFactoryCollection {
 public:
  // A type already present is not added again.
  void AddFactory(const ItemFactory& factory);
  // A new object of the first factory whose class name matches exactly; null
  // when none does.
  Item* FindFactory(std::string_view className) const;
  Item* FindFactoryByType(const TypeInfo* type) const;
  // A new component of the first factory whose class name matches exactly;
  // null when none does or it makes no components.
  std::unique_ptr<EntityComponent> FindComponentFactory(std::string_view className) const;
  size_t FactoryCount() const { return factories_.size(); }

 private:
  std::vector<std::pair<const TypeInfo*, const ItemFactory*>> factories_;
};

// The module base of the engine. The engine object keeps the engine pointer
// while the module is registered.
class Module : public Item, public ClassFactoryCollection {
 public:
  static const TypeInfo kTypeInfo;

  Module() = default;
  explicit Module(std::string_view name) : Item(name) {}

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Item::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "Module"; }

  // Engine hooks, called by the engine object.
  virtual void OnAttach() {}
  virtual void LoadSettings(const TiXmlElement* settingsRoot) {}
  virtual void OnModuleAdded(Module* added) {}
  virtual void OnModuleRemoved(Module* removed) {}
  virtual void OnResize(uint32_t width, uint32_t height, bool windowed) {}
  virtual bool OnSettingsLoaded(const TiXmlElement* settingsRoot) { return true; }
  virtual int32_t OnEvent(const Event& event) { return 0; }
  virtual void PrepareFrame() {}

  Engine* GetEngine() const { return engine_; }
  void SetEngine(Engine* engine) { engine_ = engine; }

  // Links another collection; the most recently linked is asked first.
  void LinkFactories(const ClassFactoryCollection& collection);
  // A new object from the linked collections, newest first, then the
  // module's own; null when none makes one.
  Item* CreateByName(std::string_view className) const;
  Item* CreateByType(const TypeInfo* type) const;
  std::unique_ptr<EntityComponent> CreateComponentByName(std::string_view className) const;

  // Classes owned by the module go with it, last address first.
  ~Module() override;

  // Not owning: the class outlives its registration. False, nothing
  // registered, when the same class object or a class of that name is.
  bool RegisterClass(GenericClass<BaseVariableDef>& reflected);
  // Owning, for a class that answers IsOwnedByModule; any other is refused
  // and goes with the argument. False as above.
  bool RegisterClass(std::unique_ptr<GenericClass<BaseVariableDef>> reflected);
  GenericClass<BaseVariableDef>* FindClass(std::string_view name) const;
  // Every registered class, first registered first.
  const std::vector<GenericClass<BaseVariableDef>*>& RegisteredClasses() const {
    return registered_;
  }

 private:
  bool Admit(GenericClass<BaseVariableDef>& reflected);

  Engine* engine_ = nullptr;
  std::vector<const ClassFactoryCollection*> linked_;
  std::map<std::string, GenericClass<BaseVariableDef>*, std::less<>> classes_;
  // By address, for the refusal of the same object.
  std::vector<const GenericClass<BaseVariableDef>*> byAddress_;
  std::vector<GenericClass<BaseVariableDef>*> registered_;
  std::vector<std::unique_ptr<GenericClass<BaseVariableDef>>> owned_;
};

}  // namespace zrn
