/*
 * Turns layout XML into a tree of WidgetSource descriptions, builds live widgets from such a tree,
 * and writes a tree back to XML. LayoutReader makes one source per accepted widget element, fills
 * in its properties and links it under its parent; CreateFromSource later walks the finished tree
 * from the root down. Parsing runs before lock_ is taken, while reading the parsed document and
 * building widgets hold it.
 */
#include "widgets/layout_files.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

#include "banks/outside_xml.h"
#include "src/system/containers/container_text.h"
#include "src/system/engine_log.h"
#include "src/system/log_print.h"
#include "widgets/widget_class.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_types.h"
#include "widgets/widget_xml.h"

namespace zrn {

const TypeInfo WidgetSource::kTypeInfo{"WidgetSource"};

WidgetSource::WidgetSource(const WidgetClass& widgetClass, std::string_view name)
    : BaseSource(&widgetClass, name), widgetClass_(widgetClass) {}

WidgetSource::~WidgetSource() {
  // Iterative, so a long sibling list costs no stack; depth is bounded by
  // the reader.
  WidgetSource* child = firstChild_;
  firstChild_ = nullptr;
  while (child != nullptr) {
    WidgetSource* const next = child->nextSibling_;
    // The links are cut before Release, so a child that lives on through another reference keeps
    // no pointer to this parent or to a sibling released after it.
    child->parent_ = nullptr;
    child->nextSibling_ = nullptr;
    child->Release();
    child = next;
  }
}

// Walks to the end of the sibling list, so children keep their document order. The list takes over
// the pointer's reference; child must not be null.
void WidgetSource::AppendChild(WidgetSourcePtr child) {
  WidgetSource** link = &firstChild_;
  while (*link != nullptr) link = &(*link)->nextSibling_;
  child->parent_ = this;
  *link = child.release();
}

namespace {

constexpr uint32_t kWidgetLogLevel = kLogError;

bool IsNamed(const TiXmlElement& element, const char* name) {
  return std::strcmp(element.Value(), name) == 0;
}

const char* AttributeOr(const TiXmlElement& element, const char* name, const char* fallback) {
  const char* const value = element.Attribute(name);
  return value != nullptr ? value : fallback;
}

// Reads one layout document into sources; the limits make it stop with no
// result rather than build an unbounded tree.
class LayoutReader {
 public:
  LayoutReader(WidgetManager& manager, LayoutListener* listener)
      : manager_(manager), listener_(listener) {}

  // Reads only the first widget element under layout: it becomes the root, and anything after it
  // is ignored, image sets included.
  WidgetSourcePtr Read(const TiXmlDocument& document) {
    const TiXmlElement* const layout = document.FirstChildElement("layout");
    if (layout == nullptr) return nullptr;
    for (const TiXmlElement* child = layout->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      if (IsNamed(*child, "imageset")) {
        if (listener_ != nullptr) listener_->OnImageSet(AttributeOr(*child, "name", ""));
      } else if (IsNamed(*child, "widget")) {
        WidgetSourcePtr root = ReadWidget(*child, 0);
        // ReadWidget hands back a partly filled tree when a limit is hit further down, so failed_
        // decides here whether the whole tree is dropped.
        return failed_ ? nullptr : std::move(root);
      }
    }
    return nullptr;
  }

 private:
  void Error(int32_t code, const char* text) {
    if (listener_ != nullptr) listener_->OnError(code, text);
  }
  // Depth is 0 for the root, so with a limit of 64 the deepest widget accepted has depth 63.
  // Widgets are counted before their class is looked up, so those of unknown classes use up the
  // limit too. Once failed_ is set, the loops at every level stop.
  bool OverLimit(int32_t depth) {
    if (depth >= kLayoutMaxDepth) {
      Error(LayoutListener::kOverLimit, "widgets nested deeper than 64 levels");
    } else if (++widgets_ > kLayoutMaxWidgets) {
      Error(LayoutListener::kOverLimit, "more than 16384 widgets");
    } else {
      return false;
    }
    failed_ = true;
    return true;
  }

  WidgetSourcePtr ReadWidget(const TiXmlElement& element, int32_t depth) {
    if (OverLimit(depth)) return nullptr;
    const char* const className = AttributeOr(element, "class", "");
    WidgetClass* const widgetClass = manager_.FindClassByName(className);
    if (widgetClass == nullptr) {
      Error(LayoutListener::kUnknownClass, className);
      EngineLog(kWidgetLogLevel, kWidgetLogChannel,
                "WidgetManager::LoadLayout cannot create class '%s'", className);
      // Only this widget and everything nested in it are left out; failed_ stays false, so the
      // caller goes on with the next sibling.
      return nullptr;
    }
    WidgetSourcePtr source(new WidgetSource(*widgetClass, AttributeOr(element, "name", "")));
    // Announced while the source has neither properties nor a parent; the null widget tells this
    // call from the one CreateFromSource makes.
    if (listener_ != nullptr) listener_->OnCreated(*source, nullptr);
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr && !failed_;
         child = child->NextSiblingElement()) {
      if (IsNamed(*child, "property")) {
        ReadProperty(*child, *source);
      } else if (IsNamed(*child, "widget")) {
        if (WidgetSourcePtr read = ReadWidget(*child, depth + 1))
          source->AppendChild(std::move(read));
      }
    }
    return source;
  }

  // A property that is unknown or too long is reported and skipped, and the widget keeps its
  // others.
  void ReadProperty(const TiXmlElement& element, WidgetSource& source) {
    const char* const name = AttributeOr(element, "name", "");
    const int32_t index = source.FindIndex(name);
    if (index < 0) {
      Error(LayoutListener::kUnknownProperty, name);
      return;
    }
    const char* const value = AttributeOr(element, "value", "");
    if (std::strlen(value) > kWidgetMaxAttributeText) {
      Error(LayoutListener::kOverLimit, name);
      return;
    }
    source.SetFromText(index, value);
    // Only a script class that is named goes further: the property elements nested in this one are
    // then read as that script's parameters, against the script's own variable class.
    if (index != widget_attributes::kScriptClass || *value == '\0') return;
    if (const ReflectedClass* parameters = manager_.GetScriptVariableClass(value)) {
      source.SetScriptParameters(manager_.CreateSourceFromXml(*parameters, element));
    }
  }

  WidgetManager& manager_;
  LayoutListener* listener_;
  int32_t widgets_ = 0;
  bool failed_ = false;
};

void WriteProperties(TiXmlElement& element, const BaseSource& source,
                     const BaseSource* scriptParameters) {
  const ReflectedClass* const reflected = source.Class();
  std::string text;
  for (int32_t index = source.FirstIndex(); index >= 0; index = source.Next(index)) {
    const BaseVariableDef* const definition = reflected->Variable(index);
    if (definition == nullptr) continue;
    text.clear();
    PropertyValueToText(source.GetValuePtr(index), *definition, text, false);
    auto* const property = new TiXmlElement("property");
    property->SetAttribute("name", definition->Name().c_str());
    property->SetAttribute("value", text.c_str());
    if (index == widget_attributes::kScriptClass && scriptParameters != nullptr) {
      // Nested inside the script class's property, where ReadProperty looks for them. Their
      // indexes belong to another class, so null is passed on to keep an equal index from being
      // taken for the script class.
      WriteProperties(*property, *scriptParameters, nullptr);
    }
    element.LinkEndChild(property);
  }
}

void WriteWidget(TiXmlElement& parent, const WidgetSource& source) {
  auto* const element = new TiXmlElement("widget");
  element->SetAttribute("class", source.GetWidgetClass().GetWidgetTypeName().c_str());
  element->SetAttribute("name", source.Name().c_str());
  WriteProperties(*element, source, source.GetScriptParameters());
  // The parent owns the element from here on; the pointer stays good for linking the children.
  parent.LinkEndChild(element);
  for (const WidgetSource* child = source.GetChildren(); child != nullptr;
       child = child->GetSibling()) {
    WriteWidget(*element, *child);
  }
}

}  // namespace

WidgetSourcePtr IWidgetManager::ReadLayout(std::string_view text, LayoutListener* listener) {
  TiXmlDocument document;
  outside_xml::Limits limits;
  limits.maxBytes = kLayoutMaxBytes;
  // A result means a fault, which the caller sees only as null: the listener hears nothing of it.
  if (outside_xml::Parse(document, text, limits)) return nullptr;
  const std::lock_guard<TreeMutex> guard(lock_);
  return LayoutReader(*this, listener).Read(document);
}

WidgetSourcePtr IWidgetManager::LoadLayoutFile(const char* file, LayoutListener* listener) {
  // A loader that is set replaces everything below, the size limit and the lock included.
  if (layoutLoader_ != nullptr) return layoutLoader_(file, listener);
  TiXmlDocument document;
  outside_xml::Limits limits;
  limits.maxBytes = kLayoutMaxBytes;
  const std::optional<outside_xml::Fault> fault = outside_xml::ParseFile(document, file, limits);
  // Only a file that is missing or a fault without a line is logged as unopened; a fault at a line
  // of the text just answers null.
  if (fault && (fault->missing || fault->line == 0)) {
    EngineLog(kWidgetLogLevel, kLogChannelScript, "Cannot open layout '%s'", file);
    return nullptr;
  }
  if (fault) return nullptr;
  const std::lock_guard<TreeMutex> guard(lock_);
  return LayoutReader(*this, listener).Read(document);
}

bool IWidgetManager::SaveLayout(std::string& out, const WidgetSource& source,
                                const std::vector<std::string>& imageSets) {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* const layout = new TiXmlElement("layout");
  document.LinkEndChild(layout);
  // The image sets must precede the widget, since LayoutReader stops at the first widget it meets.
  for (const std::string& name : imageSets) {
    auto* const imageSet = new TiXmlElement("imageset");
    imageSet->SetAttribute("name", name.c_str());
    layout->LinkEndChild(imageSet);
  }
  WriteWidget(*layout, source);
  TiXmlPrinter printer;
  // On failure out keeps its former contents.
  if (!document.Accept(&printer)) return false;
  out = printer.Str();
  return true;
}

// Answers a source even when no property fits: unknown names and overlong values are passed over
// without a report.
BaseSourcePtr IWidgetManager::CreateSourceFromXml(const ReflectedClass& reflected,
                                                  const TiXmlElement& element) {
  BaseSourcePtr source(new BaseSource(&reflected));
  for (const TiXmlElement* child = element.FirstChildElement("property"); child != nullptr;
       child = child->NextSiblingElement("property")) {
    const int32_t index = source->FindIndex(AttributeOr(*child, "name", ""));
    const char* const value = AttributeOr(*child, "value", "");
    if (index >= 0 && std::strlen(value) <= kWidgetMaxAttributeText) {
      source->SetFromText(index, value);
    }
  }
  return source;
}

// Properties are loaded before the widget joins its parent, and the children come after its
// Update. A child that cannot be created is left out with its subtree, while its siblings are
// still built.
Widget* IWidgetManager::CreateFromSource(Widget* parent, const WidgetSource& source,
                                         LayoutListener* listener) {
  Widget* const widget = CreateWidgetOfClass(const_cast<WidgetClass&>(source.GetWidgetClass()));
  if (widget == nullptr) return nullptr;
  widget->LoadProperties(source);
  if (parent != nullptr) parent->AddChild(widget, false);
  widget->Update();
  if (listener != nullptr) listener->OnCreated(source, widget);
  for (const WidgetSource* child = source.GetChildren(); child != nullptr;
       child = child->GetSibling()) {
    CreateFromSource(widget, *child, listener);
  }
  // Runs after the children are built, so companions start from the inside out: for a panel
  // holding a button, the button's first, then the panel's.
  if (widget->GetScript() != nullptr && scriptHooks_.initCompanion != nullptr) {
    scriptHooks_.initCompanion(*widget, source.GetScriptParameters());
  }
  return widget;
}

Widget* IWidgetManager::CreateWidgets(const WidgetSource& source, LayoutListener* listener) {
  const std::lock_guard<TreeMutex> guard(lock_);
  // A count rather than a flag, so a creation started within another leaves it above 0 until the
  // outer one ends.
  ++creationDepth_;
  Widget* const root = CreateFromSource(nullptr, source, listener);
  --creationDepth_;
  ResetEmbeddedLoads();
  return root;
}

Widget* WorkspaceWidget::CreateWidgets(const char* layout, Widget* parent) {
  WidgetManager* const manager = GetManager();
  if (manager == nullptr) return nullptr;
  // Held across reading, building and attaching.
  WidgetLock lock(manager);
  const WidgetSourcePtr source = manager->LoadLayoutFile(layout, nullptr);
  if (source == nullptr) {
    EngineLog(kWidgetLogLevel, kWidgetLogChannel, "Cannot load layout '%s'", layout);
    return nullptr;
  }
  Widget* const root = manager->CreateWidgets(*source, nullptr);
  // The root is attached only once its whole tree is built; without a parent it goes to this
  // workspace.
  if (root != nullptr) (parent != nullptr ? parent : this)->AddChild(root, true);
  return root;
}

}  // namespace zrn
