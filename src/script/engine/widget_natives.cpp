// The widget manager globals and the widget class methods. Each forwards to
// the widget toolkit; without one (the dedicated server) a native gives its
// neutral answer.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "src/script/engine/engine_natives.h"
#include "src/script/engine/input_device.h"
#include "src/script/engine/landscape_world.h"
#include "src/script/classes/native_args.h"
#include "src/script/engine/widget_toolkit.h"
#include "src/script/host/script_services.h"
#include "src/script/vm/script_context.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

using namespace native_args;
using Method = ScriptContext::InternalMethod;

std::atomic<WidgetManager*> gWidgetManager{nullptr};
std::atomic<LandscapeWorld*> gLandscapeWorld{nullptr};

// `WidgetFlags` bits the natives look at.
constexpr uint32_t kWidgetVisible = 1;
constexpr uint32_t kWidgetHExactPos = 4;
constexpr uint32_t kWidgetVExactPos = 8;
constexpr uint32_t kWidgetExactPlacement = 4 | 8 | 16 | 32;
constexpr uint32_t kWidgetDisabled = 131072;

// The `VideoCommand` values.
enum VideoCommand : int32_t { kPlay = 0, kStop, kRewind, kPosition, kRepeat, kIsPlaying };

// Holds the manager's widget tree lock for one operation.
class TreeLock {
 public:
  explicit TreeLock(WidgetManager& manager) : manager_(manager) { manager_.LockTree(); }
  ~TreeLock() { manager_.UnlockTree(); }
  TreeLock(const TreeLock&) = delete;
  TreeLock& operator=(const TreeLock&) = delete;

 private:
  WidgetManager& manager_;
};

Widget* WidgetOf(Instance* object) {
  WidgetManager* const manager = GetWidgetManager();
  return manager != nullptr && object != nullptr ? manager->WidgetOf(object) : nullptr;
}

Instance* ObjectOf(Widget* widget) {
  WidgetManager* const manager = GetWidgetManager();
  return manager != nullptr && widget != nullptr ? manager->ObjectOf(widget) : nullptr;
}

Widget* WidgetArg(void** arguments, int n) {
  return WidgetOf(Object(arguments, n));
}

// Runs body(widget) under the tree lock when the receiver has a widget.
template <typename Body>
void WithWidget(Instance* self, Body&& body) {
  WidgetManager* const manager = GetWidgetManager();
  Widget* const widget = WidgetOf(self);
  if (manager == nullptr || widget == nullptr) return;
  const TreeLock lock(*manager);
  body(*widget);
}

void SetOut2(void** arguments, float x, float y) {
  if (float* out = OutFloat(arguments, 0)) *out = x;
  if (float* out = OutFloat(arguments, 1)) *out = y;
}

// Depth-first search of the descendants of widget.
template <typename Match>
Widget* FindDescendant(const Widget& widget, const Match& match) {
  for (Widget* child = widget.GetChildren(); child != nullptr; child = child->GetSibling()) {
    if (match(*child)) return child;
    if (Widget* found = FindDescendant(*child, match)) return found;
  }
  return nullptr;
}

Widget* ChildNamed(const Widget& widget, std::string_view name) {
  for (Widget* child = widget.GetChildren(); child != nullptr; child = child->GetSibling()) {
    if (child->GetName() == name) return child;
  }
  return nullptr;
}

// --- globals ------------------------------------------------------------------

void SetCursorWidget(void** arguments, Variable*) {
  if (WidgetManager* manager = GetWidgetManager())
    manager->SetCursorWidget(WidgetArg(arguments, 0));
}

void LoadWidgetImageSet(void** arguments, Variable* result) {
  WidgetManager* const manager = GetWidgetManager();
  ResultInt(result, manager != nullptr && manager->LoadImageSet(Text(arguments, 0)) ? 1 : 0);
}

void LoadWidgetStyles(void** arguments, Variable*) {
  if (WidgetManager* manager = GetWidgetManager()) manager->LoadStyles(Text(arguments, 0));
}

void SetWidgetWorld(void** arguments, Variable*) {
  Widget* const widget = WidgetArg(arguments, 0);
  if (widget == nullptr || !widget->IsRenderTarget()) return;
  void* world = nullptr;
  if (arguments != nullptr && arguments[1] != nullptr)
    std::memcpy(&world, arguments[1], sizeof world);
  widget->SetWorld(world != nullptr ? GetLandscapeWorld() : nullptr, Int(arguments, 2));
}

void SetActiveWindow(void** arguments, Variable* result) {
  Widget* const widget = WidgetArg(arguments, 0);
  CheckWidget(widget);
  WidgetManager* const manager = GetWidgetManager();
  ResultInt(result,
            manager != nullptr && manager->SetActiveWindow(widget, Int(arguments, 1) != 0) ? 1 : 0);
}

void SetFocus(void** arguments, Variable*) {
  if (WidgetManager* manager = GetWidgetManager()) manager->SetFocus(WidgetArg(arguments, 0));
}

void GetFocus(void**, Variable* result) {
  WidgetManager* const manager = GetWidgetManager();
  ResultObject(result, manager != nullptr ? ObjectOf(manager->GetFocus()) : nullptr);
}

void SetModal(void** arguments, Variable*) {
  if (WidgetManager* manager = GetWidgetManager()) manager->SetModal(WidgetArg(arguments, 0));
}

void ShowCursorWidget(void** arguments, Variable*) {
  if (WidgetManager* manager = GetWidgetManager())
    manager->ShowCursorWidget(Int(arguments, 0) != 0);
}

void GetWidgetUnderCursor(void**, Variable* result) {
  WidgetManager* const manager = GetWidgetManager();
  ResultObject(result, manager != nullptr ? ObjectOf(manager->GetWidgetUnderCursor()) : nullptr);
}

void GetScreenSize(void** arguments, Variable*) {
  int32_t width = 0;
  int32_t height = 0;
  if (WidgetManager* manager = GetWidgetManager()) manager->GetScreenSize(width, height);
  if (int32_t* out = OutInt(arguments, 0)) *out = width;
  if (int32_t* out = OutInt(arguments, 1)) *out = height;
}

void GetMousePos(void** arguments, Variable*) {
  int32_t x = 0;
  int32_t y = 0;
  if (WidgetManager* manager = GetWidgetManager()) manager->GetMousePos(x, y);
  if (int32_t* out = OutInt(arguments, 0)) *out = x;
  if (int32_t* out = OutInt(arguments, 1)) *out = y;
}

void ReportMouse(void** arguments, Variable*) {
  WidgetManager* const manager = GetWidgetManager();
  const InputDevice* const device = GetInputDevice();
  if (manager == nullptr || device == nullptr) return;
  manager->ReportMouse(Int(arguments, 0), Int(arguments, 1), device->MouseButton(0),
                       device->MouseButton(1), device->MouseButton(2),
                       static_cast<int32_t>(device->MouseWheel()), Int(arguments, 2));
}

// --- Widget -------------------------------------------------------------------

struct Binding {
  const char* name;
  Method handler;
};

const Binding kWidgetMethods[] = {
    {"GetName",
     [](Instance* self, void**, Variable* result) {
       std::string name;
       WithWidget(self, [&](Widget& w) { name = w.GetName(); });
       ResultText(result, name);
     }},
    {"SetName", [](Instance* self, void** a,
                   Variable*) { WithWidget(self, [&](Widget& w) { w.SetName(Text(a, 0)); }); }},
    {"GetTypeName",
     [](Instance* self, void**, Variable* result) {
       std::string name;
       WithWidget(self, [&](Widget& w) { name = w.GetTypeName(); });
       ResultText(result, name);
     }},
    {"GetTypeID",
     [](Instance* self, void**, Variable* result) {
       int32_t id = 0;
       WithWidget(self, [&](Widget& w) { id = w.GetTypeID(); });
       ResultInt(result, id);
     }},
    {"Show",
     [](Instance* self, void** a, Variable* result) {
       bool was = false;
       WithWidget(self, [&](Widget& w) {
         const uint32_t flags = w.GetFlags();
         was = (flags & kWidgetVisible) != 0;
         w.StoreFlags(Int(a, 0) != 0 ? flags | kWidgetVisible : flags & ~kWidgetVisible);
       });
       ResultInt(result, was ? 1 : 0);
     }},
    {"Enable",
     [](Instance* self, void** a, Variable* result) {
       bool was = false;
       WithWidget(self, [&](Widget& w) {
         const uint32_t flags = w.GetFlags();
         was = (flags & kWidgetDisabled) == 0;
         w.StoreFlags(Int(a, 0) != 0 ? flags & ~kWidgetDisabled : flags | kWidgetDisabled);
       });
       ResultInt(result, was ? 1 : 0);
     }},
    {"GetFlags",
     [](Instance* self, void**, Variable* result) {
       uint32_t flags = 0;
       WithWidget(self, [&](Widget& w) { flags = w.GetFlags(); });
       ResultInt(result, static_cast<int32_t>(flags));
     }},
    {"SetFlags",
     [](Instance* self, void** a, Variable* result) {
       uint32_t old = 0;
       WithWidget(self, [&](Widget& w) {
         old = w.GetFlags();
         const uint32_t added = static_cast<uint32_t>(Int(a, 0));
         const bool becomesExact = ((added & ~old) & kWidgetExactPlacement) != 0;
         if (Int(a, 1) != 0 && becomesExact) w.UpdateLayout();
         w.StoreFlags(old | added);
       });
       ResultInt(result, static_cast<int32_t>(old));
     }},
    {"ClearFlags",
     [](Instance* self, void** a, Variable* result) {
       uint32_t old = 0;
       WithWidget(self, [&](Widget& w) {
         old = w.GetFlags();
         const uint32_t cleared = static_cast<uint32_t>(Int(a, 0));
         if ((old & cleared & kWidgetExactPlacement) != 0) w.UpdateLayout();
         w.StoreFlags(old & ~cleared);
       });
       ResultInt(result, static_cast<int32_t>(old));
     }},
    {"IsControlClass",
     [](Instance* self, void**, Variable* result) {
       bool control = false;
       WithWidget(self, [&](Widget& w) { control = w.IsControlClass(); });
       ResultInt(result, control ? 1 : 0);
     }},
    {"GetStyleName",
     [](Instance* self, void**, Variable* result) {
       std::string name;
       WithWidget(self, [&](Widget& w) { name = w.GetStyleName(); });
       ResultText(result, name);
     }},
    {"GetUserID",
     [](Instance* self, void**, Variable* result) {
       int32_t id = 0;
       WithWidget(self, [&](Widget& w) { id = w.GetUserID(); });
       ResultInt(result, id);
     }},
    {"SetUserID", [](Instance* self, void** a,
                     Variable*) { WithWidget(self, [&](Widget& w) { w.SetUserID(Int(a, 0)); }); }},
    {"GetUserData",
     [](Instance* self, void** a, Variable*) {
       Instance* data = nullptr;
       WithWidget(self, [&](Widget& w) { data = w.GetUserData(); });
       AssignObject(a, 0, data);
     }},
    {"SetUserData",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetUserData(Object(a, 0)); });
     }},
    {"GetParent",
     [](Instance* self, void**, Variable* result) {
       Widget* found = nullptr;
       WithWidget(self, [&](Widget& w) { found = w.GetParent(); });
       ResultObject(result, ObjectOf(found));
     }},
    {"GetChildren",
     [](Instance* self, void**, Variable* result) {
       Widget* found = nullptr;
       WithWidget(self, [&](Widget& w) { found = w.GetChildren(); });
       ResultObject(result, ObjectOf(found));
     }},
    {"GetSibling",
     [](Instance* self, void**, Variable* result) {
       Widget* found = nullptr;
       WithWidget(self, [&](Widget& w) { found = w.GetSibling(); });
       ResultObject(result, ObjectOf(found));
     }},
    {"AddChild",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.AddChild(WidgetArg(a, 0)); });
     }},
    {"RemoveChild",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.RemoveChild(WidgetArg(a, 0)); });
     }},
    {"GetPos",
     [](Instance* self, void** a, Variable*) {
       float x = 0.0f, y = 0.0f;
       WithWidget(self, [&](Widget& w) { w.GetPos(x, y); });
       SetOut2(a, x, y);
     }},
    {"GetSize",
     [](Instance* self, void** a, Variable*) {
       float x = 0.0f, y = 0.0f;
       WithWidget(self, [&](Widget& w) { w.GetSize(x, y); });
       SetOut2(a, x, y);
     }},
    {"GetScreenPos",
     [](Instance* self, void** a, Variable*) {
       float x = 0.0f, y = 0.0f;
       WithWidget(self, [&](Widget& w) { w.GetScreenPos(x, y); });
       SetOut2(a, x, y);
     }},
    {"GetScreenSize",
     [](Instance* self, void** a, Variable*) {
       float x = 0.0f, y = 0.0f;
       WithWidget(self, [&](Widget& w) { w.GetScreenSize(x, y); });
       SetOut2(a, x, y);
     }},
    {"SetPos",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetPos(Float(a, 0), Float(a, 1), Int(a, 2) != 0); });
     }},
    {"SetSize",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetSize(Float(a, 0), Float(a, 1), Int(a, 2) != 0); });
     }},
    {"SetTransform",
     [](Instance* self, void** a, Variable*) {
       const float* const source = Floats(a, 0);
       if (source == nullptr) return;
       WithWidget(self, [&](Widget& w) {
         float matrix[12];
         std::memcpy(matrix, source, sizeof matrix);
         const uint32_t flags = w.GetFlags();
         if ((flags & kWidgetHExactPos) == 0) matrix[9] *= w.UnitX();
         if ((flags & kWidgetVExactPos) == 0) matrix[10] *= w.UnitY();
         w.SetTransform(matrix);
         w.MarkTransformChanged();
         if (Int(a, 1) != 0) w.UpdateLayout();
       });
     }},
    {"IsVisible",
     [](Instance* self, void**, Variable* result) {
       bool visible = false;
       WithWidget(self, [&](Widget& w) { visible = (w.GetFlags() & kWidgetVisible) != 0; });
       ResultInt(result, visible ? 1 : 0);
     }},
    {"IsVisibleHierarchy",
     [](Instance* self, void**, Variable* result) {
       bool visible = false;
       WithWidget(self, [&](Widget& w) {
         visible = true;
         for (const Widget* each = &w; each != nullptr && visible; each = each->GetParent())
           visible = (each->GetFlags() & kWidgetVisible) != 0;
       });
       ResultInt(result, visible ? 1 : 0);
     }},
    {"SetColor",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetColor(static_cast<uint32_t>(Int(a, 0))); });
     }},
    {"GetColor",
     [](Instance* self, void**, Variable* result) {
       uint32_t color = 0;
       WithWidget(self, [&](Widget& w) { color = w.GetColor(); });
       ResultInt(result, static_cast<int32_t>(color));
     }},
    {"SetAlpha",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) {
         const float scaled = std::floor(Float(a, 0) * 255.0f);
         const uint32_t alpha = static_cast<uint32_t>(std::clamp(scaled, 0.0f, 255.0f));
         w.SetColor((w.GetColor() & 0x00FFFFFFu) | (alpha << 24));
       });
     }},
    {"GetAlpha",
     [](Instance* self, void**, Variable* result) {
       uint32_t color = 0;
       WithWidget(self, [&](Widget& w) { color = w.GetColor(); });
       ResultFloat(result, static_cast<float>(color >> 24) / 255.0f);
     }},
    {"SetSort",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetSort(Int(a, 0), Int(a, 1) != 0); });
     }},
    {"GetSort",
     [](Instance* self, void**, Variable* result) {
       int32_t sort = 0;
       WithWidget(self, [&](Widget& w) { sort = w.GetSort(); });
       ResultInt(result, sort);
     }},
    {"SetRotation",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) {
         w.SetRotation(Float(a, 0), Float(a, 1), Float(a, 2));
         w.MarkTransformChanged();
         if (Int(a, 3) != 0) w.UpdateLayout();
       });
     }},
    {"Update", [](Instance* self, void**,
                  Variable*) { WithWidget(self, [&](Widget& w) { w.UpdateLayout(); }); }},
    {"GetScript",
     [](Instance* self, void** a, Variable*) {
       Instance* script = nullptr;
       WithWidget(self, [&](Widget& w) { script = w.GetScript(); });
       AssignObject(a, 0, script);
     }},
    {"FindWidget",
     [](Instance* self, void** a, Variable* result) {
       Widget* found = nullptr;
       WithWidget(self, [&](Widget& w) {
         std::string_view path = Text(a, 0);
         found = &w;
         while (found != nullptr && !path.empty()) {
           const size_t dot = path.find('.');
           found = ChildNamed(*found, path.substr(0, dot));
           path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
         }
       });
       ResultObject(result, ObjectOf(found));
     }},
    {"FindAnyWidget",
     [](Instance* self, void** a, Variable* result) {
       Widget* found = nullptr;
       WithWidget(self, [&](Widget& w) {
         const std::string_view name = Text(a, 0);
         found = FindDescendant(w, [name](const Widget& each) { return each.GetName() == name; });
       });
       ResultObject(result, ObjectOf(found));
     }},
    {"FindAnyWidgetById",
     [](Instance* self, void** a, Variable* result) {
       Widget* found = nullptr;
       WithWidget(self, [&](Widget& w) {
         const int32_t id = Int(a, 0);
         found = FindDescendant(w, [id](const Widget& each) { return each.GetUserID() == id; });
       });
       ResultObject(result, ObjectOf(found));
     }},
    {"SetHandler",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetHandler(Object(a, 0)); });
     }},
    {"Destroy",
     [](Instance* self, void**, Variable*) { WithWidget(self, [&](Widget& w) { w.Destroy(); }); }},
};

// --- widget subclasses ----------------------------------------------------------

Method SetTextMethod() {
  return [](Instance* self, void** a, Variable*) {
    WithWidget(self, [&](Widget& w) { w.SetText(Text(a, 0)); });
  };
}

Method GetTextOutMethod() {
  return [](Instance* self, void** a, Variable*) {
    std::string text;
    WithWidget(self, [&](Widget& w) { text = w.GetText(); });
    AssignText(a, 0, text);
  };
}

const Binding kTextWidgetMethods[] = {
    {"SetTextOffset",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) {
         w.SetTextOffset(static_cast<float>(Int(a, 0)), static_cast<float>(Int(a, 1)));
       });
     }},
    {"SetTextSpacing",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetTextSpacing(Int(a, 0), Int(a, 1)); });
     }},
    {"SetText", SetTextMethod()},
};

const Binding kRichTextWidgetMethods[] = {
    {"GetContentHeight",
     [](Instance* self, void**, Variable* result) {
       float height = 0.0f;
       WithWidget(self, [&](Widget& w) { height = w.GetContentHeight(); });
       ResultFloat(result, height);
     }},
    {"SetContentOffset",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetContentOffset(Float(a, 0), Int(a, 1) != 0); });
     }},
    {"GetContentOffset",
     [](Instance* self, void**, Variable* result) {
       float offset = 0.0f;
       WithWidget(self, [&](Widget& w) { offset = w.GetContentOffset(); });
       ResultFloat(result, offset);
     }},
};

const Binding kImageWidgetMethods[] = {
    {"LoadImageFile",
     [](Instance* self, void** a, Variable* result) {
       bool loaded = false;
       WithWidget(self, [&](Widget& w) {
         const std::string_view path = Text(a, 1);
         if (path.starts_with("set:")) {
           loaded = w.SetImageFromSet(Int(a, 0), Text(a, 1) + 4);
           if (!loaded)
             EngineLog(kLogError, kLogChannelScript,
                       "ImageWidget::LoadImageFile can't set image '%s'", Text(a, 1));
         } else {
           loaded = w.LoadImageTexture(Int(a, 0), Text(a, 1), Int(a, 2) != 0);
           if (!loaded)
             EngineLog(kLogError, kLogChannelScript, "ImageWidget::LoadImageFile can't load '%s'",
                       Text(a, 1));
         }
       });
       ResultInt(result, loaded ? 1 : 0);
     }},
    {"SetImageTexture",
     [](Instance* self, void** a, Variable*) {
       Widget* const texture = WidgetArg(a, 1);
       if (texture == nullptr || !texture->IsRenderTexture()) return;
       WithWidget(self, [&](Widget& w) { w.SetImageTexture(Int(a, 0), *texture); });
     }},
};

const Binding kUIWidgetMethods[] = {
    {"SetTextColor",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetTextColor(static_cast<uint32_t>(Int(a, 0))); });
     }},
};

const Binding kBaseListboxMethods[] = {
    {"ClearItems", [](Instance* self, void**,
                      Variable*) { WithWidget(self, [&](Widget& w) { w.ClearItems(); }); }},
    {"GetNumItems",
     [](Instance* self, void**, Variable* result) {
       int32_t count = 0;
       WithWidget(self, [&](Widget& w) { count = w.GetNumItems(); });
       ResultInt(result, count);
     }},
    {"RemoveRow", [](Instance* self, void** a,
                     Variable*) { WithWidget(self, [&](Widget& w) { w.RemoveRow(Int(a, 0)); }); }},
    {"EnsureVisible",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.EnsureVisible(Int(a, 0)); });
     }},
    {"SelectRow", [](Instance* self, void** a,
                     Variable*) { WithWidget(self, [&](Widget& w) { w.SelectRow(Int(a, 0)); }); }},
    {"GetSelectedRow",
     [](Instance* self, void**, Variable* result) {
       int32_t row = -1;
       WithWidget(self, [&](Widget& w) { row = w.GetSelectedRow(); });
       ResultInt(result, row);
     }},
};

const Binding kTextListboxMethods[] = {
    {"AddItem",
     [](Instance* self, void** a, Variable* result) {
       int32_t row = -1;
       WithWidget(self, [&](Widget& w) {
         row = w.AddRow(Text(a, 0), Object(a, 1), Int(a, 2), Int(a, 3));
       });
       ResultInt(result, row);
     }},
    {"SetItem",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self,
                  [&](Widget& w) { w.SetCell(Int(a, 0), Text(a, 1), Object(a, 2), Int(a, 3)); });
     }},
    {"GetItem",
     [](Instance* self, void** a, Variable* result) {
       std::string text;
       WithWidget(self, [&](Widget& w) { text = w.GetCell(Int(a, 0), Int(a, 1)); });
       ResultText(result, text);
     }},
    {"GetItemData",
     [](Instance* self, void** a, Variable*) {
       Instance* data = nullptr;
       WithWidget(self, [&](Widget& w) { data = w.GetCellData(Int(a, 0), Int(a, 1)); });
       AssignObject(a, 2, data);
     }},
    {"SetItemColor",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) {
         w.SetCellColor(Int(a, 0), Int(a, 1), static_cast<uint32_t>(Int(a, 2)));
       });
     }},
};

const Binding kRenderTargetMethods[] = {
    {"SetRefresh",
     [](Instance* self, void** a, Variable*) {
       const int32_t period = Int(a, 0);
       // A period of 0 has no remainder to take; the offset is then 0.
       const int32_t offset = period != 0 ? Int(a, 1) % period : 0;
       WithWidget(self, [&](Widget& w) { w.SetRefresh(period, offset); });
     }},
    {"SetResolutionScale",
     [](Instance* self, void** a, Variable*) {
       constexpr float kSmallest = 1.0f / 256.0f;
       constexpr float kLargest = 256.0f;
       const float x = std::clamp(Float(a, 0), kSmallest, kLargest);
       const float y = std::clamp(Float(a, 1), kSmallest, kLargest);
       WithWidget(self, [&](Widget& w) { w.SetResolutionScale(x, y); });
     }},
};

const Binding kComboBoxMethods[] = {
    {"AddItem",
     [](Instance* self, void** a, Variable* result) {
       int32_t index = -1;
       WithWidget(self, [&](Widget& w) { index = w.AddItem(Text(a, 0)); });
       ResultInt(result, index);
     }},
    {"ClearAll", [](Instance* self, void**,
                    Variable*) { WithWidget(self, [&](Widget& w) { w.ClearItems(); }); }},
    {"SetItem",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetItem(Int(a, 0), Text(a, 1)); });
     }},
    {"RemoveItem",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.RemoveItem(Int(a, 0)); });
     }},
    {"GetNumItems",
     [](Instance* self, void**, Variable* result) {
       int32_t count = 0;
       WithWidget(self, [&](Widget& w) { count = w.GetNumItems(); });
       ResultInt(result, count);
     }},
    {"SetCurrentItem",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetCurrentItem(Int(a, 0)); });
     }},
    {"GetCurrentItem",
     [](Instance* self, void**, Variable* result) {
       int32_t index = -1;
       WithWidget(self, [&](Widget& w) { index = w.GetCurrentItem(); });
       ResultInt(result, index);
     }},
};

// Sliders and progress bars; "GetMin" comes twice, as the slider binds it.
const Binding kRangeMethods[] = {
    {"GetMin",
     [](Instance* self, void**, Variable* result) {
       float value = 0.0f;
       WithWidget(self, [&](Widget& w) { value = w.GetMin(); });
       ResultFloat(result, value);
     }},
    {"GetMax",
     [](Instance* self, void**, Variable* result) {
       float value = 0.0f;
       WithWidget(self, [&](Widget& w) { value = w.GetMax(); });
       ResultFloat(result, value);
     }},
    {"GetCurrent",
     [](Instance* self, void**, Variable* result) {
       float value = 0.0f;
       WithWidget(self, [&](Widget& w) { value = w.GetCurrent(); });
       ResultFloat(result, value);
     }},
    {"SetCurrent",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) {
         w.SetCurrent(std::max(w.GetMin(), std::min(Float(a, 0), w.GetMax())));
       });
     }},
};

const Binding kEditBoxMethods[] = {
    {"SetText", SetTextMethod()},
    {"GetText", GetTextOutMethod()},
};

const Binding kMultilineEditBoxMethods[] = {
    {"SetText", SetTextMethod()},
    {"GetText",
     [](Instance* self, void** a, Variable*) {
       std::string text;
       WithWidget(self, [&](Widget& w) {
         for (int32_t line = 0; line < w.GetLinesCount(); ++line) {
           if (line > 0) text += '\n';
           text += w.GetLine(line);
         }
       });
       AssignText(a, 0, text);
     }},
    {"SetLine",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetLine(Int(a, 0), Text(a, 1)); });
     }},
    {"GetLine",
     [](Instance* self, void** a, Variable*) {
       std::string text;
       WithWidget(self, [&](Widget& w) { text = w.GetLine(Int(a, 0)); });
       AssignText(a, 1, text);
     }},
    {"GetLinesCount",
     [](Instance* self, void**, Variable* result) {
       int32_t count = 0;
       WithWidget(self, [&](Widget& w) { count = w.GetLinesCount(); });
       ResultInt(result, count);
     }},
    {"GetCarriageLine",
     [](Instance* self, void**, Variable* result) {
       int32_t line = 0;
       WithWidget(self, [&](Widget& w) { line = w.GetCarriageLine(); });
       ResultInt(result, line);
     }},
    {"GetCarriagePos",
     [](Instance* self, void**, Variable* result) {
       int32_t position = 0;
       WithWidget(self, [&](Widget& w) { position = w.GetCarriagePos(); });
       ResultInt(result, position);
     }},
};

const Binding kCheckBoxMethods[] = {
    {"IsChecked",
     [](Instance* self, void**, Variable* result) {
       bool checked = false;
       WithWidget(self, [&](Widget& w) { checked = w.IsChecked(); });
       ResultInt(result, checked ? 1 : 0);
     }},
    {"SetChecked",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetChecked(Int(a, 0) != 0); });
     }},
    {"SetText", SetTextMethod()},
};

const Binding kButtonMethods[] = {
    {"SetText", SetTextMethod()},
    {"SetTextOffset",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetTextOffset(Float(a, 0), Float(a, 1)); });
     }},
    {"SetTextHorizontalAlignment",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetTextHorizontalAlignment(Int(a, 0)); });
     }},
    {"SetTextVerticalAlignment",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetTextVerticalAlignment(Int(a, 0)); });
     }},
    {"SetState",
     [](Instance* self, void** a, Variable* result) {
       bool old = false;
       WithWidget(self, [&](Widget& w) {
         old = w.GetState();
         w.SetState(Int(a, 0) != 0);
       });
       ResultInt(result, old ? 1 : 0);
     }},
    {"GetState",
     [](Instance* self, void**, Variable* result) {
       bool state = false;
       WithWidget(self, [&](Widget& w) { state = w.GetState(); });
       ResultInt(result, state ? 1 : 0);
     }},
    {"GetTextProportion",
     [](Instance* self, void**, Variable* result) {
       float proportion = 0.0f;
       WithWidget(self, [&](Widget& w) { proportion = w.GetTextProportion(); });
       ResultFloat(result, proportion);
     }},
    {"SetTextProportion",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetTextProportion(Float(a, 0)); });
     }},
};

const Binding kVideoMethods[] = {
    {"Play",
     [](Instance* self, void** a, Variable* result) {
       int32_t answer = 0;
       WithWidget(self, [&](Widget& w) {
         switch (Int(a, 0)) {
           case kPlay:
             w.PlaySound();
             break;
           case kStop:
             w.StopSound();
             break;
           case kRewind:
             w.RewindClock();
             break;
           case kPosition:
             answer = w.ClockMilliseconds();
             break;
           case kRepeat:
             w.SetRepeat(true);
             break;
           case kIsPlaying:
             answer = w.IsPlaying() ? 1 : 0;
             break;
           default:
             break;
         }
       });
       ResultInt(result, answer);
     }},
    {"LoadVideo",
     [](Instance* self, void**, Variable* result) {
       // The server decodes no video: the widget only lets go of what it had.
       WithWidget(self, [&](Widget& w) { w.ReleaseVideo(); });
       ResultInt(result, 1);
     }},
};

const Binding kWorkspaceMethods[] = {
    {"CreateWidget",
     [](Instance*, void** a, Variable* result) {
       WidgetManager* const manager = GetWidgetManager();
       Widget* made = nullptr;
       if (manager != nullptr) {
         const TreeLock lock(*manager);
         made =
             manager->CreateWidget(Int(a, 0), static_cast<float>(Int(a, 1)),
                                   static_cast<float>(Int(a, 2)), static_cast<float>(Int(a, 3)),
                                   static_cast<float>(Int(a, 4)), static_cast<uint32_t>(Int(a, 5)),
                                   static_cast<uint32_t>(Int(a, 6)), Int(a, 7), WidgetArg(a, 8));
       }
       ResultObject(result, ObjectOf(made));
     }},
    {"CreateWidgets",
     [](Instance*, void** a, Variable* result) {
       WidgetManager* const manager = GetWidgetManager();
       Widget* made = nullptr;
       if (manager != nullptr) {
         const TreeLock lock(*manager);
         made = manager->CreateWidgets(Text(a, 0), WidgetArg(a, 1));
       }
       if (made == nullptr)
         EngineLog(kLogError, kLogChannelScript, "Cannot load layout '%s'", Text(a, 0));
       ResultObject(result, ObjectOf(made));
     }},
};

void BindMethods(ScriptContext& context, const char* className, std::span<const Binding> methods,
                 std::string_view createOff = {}) {
  Class* const cls = engine_natives::DeclaredClass(context, className);
  if (cls == nullptr) return;
  for (const Binding& method : methods) {
    const bool create = createOff.empty() || createOff != method.name;
    context.RegisterInternalMethod(*cls, method.name, method.handler, create);
  }
}

}  // namespace

WidgetManager* GetWidgetManager() {
  return gWidgetManager.load();
}

void SetWidgetManager(WidgetManager* manager) {
  gWidgetManager.store(manager);
}

LandscapeWorld* GetLandscapeWorld() {
  return gLandscapeWorld.load();
}

void SetLandscapeWorld(LandscapeWorld* world) {
  gLandscapeWorld.store(world);
}

namespace engine_natives {

void RegisterWidgetManagerGlobals(ScriptContext& context) {
  BindGlobal(context, "SetCursorWidget", &SetCursorWidget);
  BindGlobal(context, "LoadWidgetImageSet", &LoadWidgetImageSet);
  BindGlobal(context, "LoadWidgetStyles", &LoadWidgetStyles);
  BindGlobal(context, "SetWidgetWorld", &SetWidgetWorld);
  BindGlobal(context, "SetActiveWindow", &SetActiveWindow);
  BindGlobal(context, "SetFocus", &SetFocus);
  BindGlobal(context, "GetFocus", &GetFocus);
  BindGlobal(context, "SetModal", &SetModal);
  BindGlobal(context, "GetWidgetUnderCursor", &GetWidgetUnderCursor);
  BindGlobal(context, "GetScreenSize", &GetScreenSize);
  BindGlobal(context, "GetMousePos", &GetMousePos);
}

void RegisterCursorGlobals(ScriptContext& context) {
  BindGlobal(context, "ShowCursorWidget", &ShowCursorWidget);
  BindGlobal(context, "ReportMouse", &ReportMouse);
}

void RegisterWidgetMethods(ScriptContext& context) {
  BindMethods(context, "Widget", kWidgetMethods);
  // "CreateWidget" is never made up for the workspace.
  BindMethods(context, "WorkspaceWidget", kWorkspaceMethods, "CreateWidget");
  BindMethods(context, "TextWidget", kTextWidgetMethods);
  BindMethods(context, "RichTextWidget", kRichTextWidgetMethods);
  BindMethods(context, "ImageWidget", kImageWidgetMethods);
  BindMethods(context, "UIWidget", kUIWidgetMethods);
  BindMethods(context, "BaseListboxWidget", kBaseListboxMethods);
  BindMethods(context, "TextListboxWidget", kTextListboxMethods);
  BindMethods(context, "RenderTargetWidget", kRenderTargetMethods);
  BindMethods(context, "XComboBoxWidget", kComboBoxMethods);
  BindMethods(context, "SliderWidget", std::span(kRangeMethods).first(1));
  BindMethods(context, "SliderWidget", kRangeMethods);
  BindMethods(context, "SimpleProgressBarWidget", kRangeMethods);
  BindMethods(context, "EditBoxWidget", kEditBoxMethods);
  BindMethods(context, "MultilineEditBoxWidget", kMultilineEditBoxMethods);
  BindMethods(context, "CheckBoxWidget", kCheckBoxMethods);
  BindMethods(context, "ButtonWidget", kButtonMethods);
  BindMethods(context, "VideoWidget", kVideoMethods);
}

}  // namespace engine_natives
}  // namespace zrn
