// The widget manager globals and the widget class methods: each forwards to
// the process's widget manager and the widget behind the script object. A
// script object that is no widget, or a method of a widget type the toolkit
// does not have, gives the neutral answer (null, false, 0 or the empty text).

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "src/base_world/base_world.h"
#include "src/script/classes/engine_types.h"
#include "src/script/classes/native_args.h"
#include "src/script/engine/engine_natives.h"
#include "src/script/engine/input_device.h"
#include "src/script/engine/landscape_world.h"
#include "src/script/host/script_services.h"
#include "src/script/vm/script_context.h"
#include "src/system/engine_log.h"
#include "widgets/button_widget.h"
#include "widgets/check_box_widget.h"
#include "widgets/combo_box_widget.h"
#include "widgets/edit_box_widget.h"
#include "widgets/image_widget.h"
#include "widgets/multiline_edit_box.h"
#include "widgets/render_target_widgets.h"
#include "widgets/rich_text_widget.h"
#include "widgets/scripted_widget_event_handler.h"
#include "widgets/slider_widgets.h"
#include "widgets/text_listbox_widget.h"
#include "widgets/text_widget.h"
#include "widgets/ui_widget.h"
#include "widgets/video_widget.h"
#include "widgets/widget_localize.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_types.h"

namespace zrn {
namespace {

using namespace native_args;
using Method = ScriptContext::InternalMethod;

// The one landscape world of the process, null until SetLandscapeWorld stores one. Being atomic, a
// load gives a whole pointer even while another thread stores; it says nothing about how long the
// world behind the pointer lives.
std::atomic<LandscapeWorld*> gLandscapeWorld{nullptr};

// Null when argument n holds no widget. The callers differ in what they do then: SetWidgetWorld
// stops, while SetCursorWidget, SetFocus and SetModal pass the null on to the manager.
Widget* WidgetArg(void** arguments, int n) {
  return Widget::FromInstance(Object(arguments, n));
}

// A widget handed to a script takes the script class named like its type
// when the scripts declare one; it keeps the engine's "Widget" otherwise.
Instance* ObjectOf(Widget* widget) {
  // Null passes straight through, so callers can wrap a lookup such as GetFocus or FindWidget
  // without testing its result first.
  if (widget == nullptr) return nullptr;
  const Class* const current = widget->GetClass();
  // Only a widget with no class yet, or with the general one, is given a new class. One that
  // already carries a more specific class keeps it, so a script that gets the same widget twice
  // sees the same class both times.
  if (current == nullptr || current == GlobalWidgetClass()) {
    // Without a current context there are no declared classes to search. The widget then goes out
    // as it is, and the next hand-out tries again, because the test above still holds for it.
    if (const ScriptContext* context = ScriptContext::Current()) {
      if (Class* named = engine_natives::DeclaredClass(*context, widget->GetClassName())) {
        // This changes the widget itself, not a wrapper around it: the class stays for later
        // calls, which then skip the search unless the named class is the general one.
        widget->SetClass(named);
      }
    }
  }
  return widget;
}

// Runs body(widget) under its manager's lock when the receiver is a widget.
template <typename Body>
void WithWidget(Instance* self, Body&& body) {
  // The receiver is whatever object the script made the call on, so it is resolved before anything
  // else. For one that is no widget, body never runs; callers therefore set their neutral value
  // first and let body overwrite it.
  Widget* const widget = Widget::FromInstance(self);
  if (widget == nullptr) return;
  // Held until body has returned. Text, handlers and pointers read from the widget should be
  // copied into locals inside body, since the lock is gone once this function ends.
  const WidgetLock lock(widget->GetManager());
  body(*widget);
}

// The same for a widget of a toolkit type (or one derived from it).
template <typename Type, typename Body>
void WithType(Instance* self, Body&& body) {
  Widget* const widget = Widget::FromInstance(self);
  // The kind test is what makes the static_cast below valid. Types derived from Type pass it too;
  // for a widget of an unrelated type body is skipped, just as for an object that is no widget.
  if (widget == nullptr || !widget->IsKindOf(&Type::kTypeInfo)) return;
  const WidgetLock lock(widget->GetManager());
  body(static_cast<Type&>(*widget));
}

// Shorthand of WithType for the image methods, with the same rule: body does not run unless the
// receiver is an image widget.
template <typename Body>
void WithImage(Instance* self, Body&& body) {
  WithType<ImageWidget>(self, std::forward<Body>(body));
}

// Writes the first two arguments of a call. Each is tested on its own, so one that cannot be
// written does not keep the other from being set.
void SetOut2(void** arguments, float x, float y) {
  if (float* out = OutFloat(arguments, 0)) *out = x;
  if (float* out = OutFloat(arguments, 1)) *out = y;
}

// The script identity of a widget type (`FrameWidgetTypeID`), 0 for a type
// scripts have no constant of; and back to the type's name.
int32_t TypeIdentityOf(const Widget& widget) {
  // Matches the type's name against the constants without building a string. "FrameWidget" has 11
  // characters and "FrameWidgetTypeID" has 17, which is 11 + 6 for the suffix "TypeID".
  const std::string_view name = widget.GetClassName();
  for (const WidgetTypeIdentity& entry : kWidgetTypeIdentities) {
    const std::string_view constant = entry.name;
    // The length test makes the prefix and the suffix cover the constant exactly. Without it, a
    // type whose name merely begins another type's name could match the longer constant and answer
    // the wrong identity.
    if (constant.size() == name.size() + 6 && constant.starts_with(name) &&
        constant.ends_with("TypeID")) {
      return entry.identity;
    }
  }
  return 0;
}

// The way back, used by CreateWidget. The first entry with the identity wins, and an unknown
// identity gives an empty name.
std::string_view TypeNameOf(int32_t identity) {
  for (const WidgetTypeIdentity& entry : kWidgetTypeIdentities) {
    if (entry.identity == identity) {
      const std::string_view constant = entry.name;
      // Cuts the six characters of "TypeID": 17 - 6 leaves the 11 of "FrameWidget". The length is
      // not tested here, so each name in the table must be at least that long. The result is a
      // view into the entry's name, not a copy.
      return constant.substr(0, constant.size() - 6);
    }
  }
  return {};
}

// --- globals ------------------------------------------------------------------

void SetCursorWidget(void** arguments, Variable*) {
  if (WidgetManager* manager = GetWidgetManager())
    manager->SetCursorWidget(WidgetArg(arguments, 0));
}

void LoadWidgetImageSet(void** arguments, Variable* result) {
  WidgetManager* const manager = GetWidgetManager();
  // The answer is 1 only when there is a manager and it reports the set as loaded; a script cannot
  // tell a missing manager from a failed load.
  ResultInt(result, manager != nullptr && manager->LoadImageSet(Text(arguments, 0), false) ? 1 : 0);
}

void LoadWidgetStyles(void** arguments, Variable*) {
  if (WidgetManager* manager = GetWidgetManager()) manager->LoadStyles(Text(arguments, 0));
}

void SetWidgetWorld(void** arguments, Variable*) {
  Widget* const widget = WidgetArg(arguments, 0);
  if (widget == nullptr) return;
  // Only render target widgets show a world, and the cast further down depends on this test.
  if (!widget->IsKindOf(&RenderTargetWidget::kTypeInfo)) return;
  void* world = nullptr;
  // Copies the pointer out of the argument slot byte by byte, after testing both the argument
  // array and the slot. If either is null, world stays null and the widget is told to show none.
  // The value is only compared with null, never followed.
  if (arguments != nullptr && arguments[1] != nullptr)
    std::memcpy(&world, arguments[1], sizeof world);
  // Taken by hand because the widget comes as an argument of a global function, not as the
  // receiver that WithWidget and WithType work from.
  const WidgetLock lock(widget->GetManager());
  // The script names a world only to say whether one is shown: the game's.
  static_cast<RenderTargetWidget*>(widget)->SetWorld(world != nullptr ? CurrentWorld() : nullptr,
                                                     Int(arguments, 2));
}

void SetActiveWindow(void** arguments, Variable* result) {
  Widget* const widget = WidgetArg(arguments, 0);
  // Runs before the manager is looked up, so the argument is checked even when there is no manager
  // and the answer will be 0.
  CheckWidget(widget);
  WidgetManager* const manager = GetWidgetManager();
  // Scripts never reset the window's remembered focus.
  ResultInt(result, manager != nullptr && manager->SetActiveWindow(widget, false) ? 1 : 0);
}

void SetFocus(void** arguments, Variable*) {
  if (WidgetManager* manager = GetWidgetManager())
    manager->SetFocus(WidgetArg(arguments, 0), false);
}

void GetFocus(void**, Variable* result) {
  WidgetManager* const manager = GetWidgetManager();
  // ObjectOf gives the widget its script class before the script sees it. Without a manager the
  // script gets null, the same as when the manager reports no focus.
  ResultObject(result, manager != nullptr ? ObjectOf(manager->GetFocus()) : nullptr);
}

void SetModal(void** arguments, Variable*) {
  if (WidgetManager* manager = GetWidgetManager()) manager->SetModal(WidgetArg(arguments, 0));
}

void ShowCursorWidget(void** arguments, Variable*) {
  if (WidgetManager* manager = GetWidgetManager()) manager->ShowCursor(Int(arguments, 0) != 0);
}

void GetWidgetUnderCursor(void**, Variable* result) {
  WidgetManager* const manager = GetWidgetManager();
  ResultObject(result, manager != nullptr ? ObjectOf(manager->GetWidgetUnderCursor()) : nullptr);
}

void GetScreenSize(void** arguments, Variable*) {
  // The zeros are the answer when there is no manager: the outputs are written either way, so a
  // script never goes on with the old contents of its variables.
  std::array<int32_t, 2> size{0, 0};
  if (WidgetManager* manager = GetWidgetManager()) size = manager->GetScreenSize();
  if (int32_t* out = OutInt(arguments, 0)) *out = size[0];
  if (int32_t* out = OutInt(arguments, 1)) *out = size[1];
}

void GetMousePos(void** arguments, Variable*) {
  std::array<int32_t, 2> at{0, 0};
  if (WidgetManager* manager = GetWidgetManager()) at = manager->GetMousePos();
  if (int32_t* out = OutInt(arguments, 0)) *out = at[0];
  if (int32_t* out = OutInt(arguments, 1)) *out = at[1];
}

void ReportMouse(void** arguments, Variable*) {
  WidgetManager* const manager = GetWidgetManager();
  const InputDevice* const device = GetInputDevice();
  // Both are needed: the position and the widget come from the script, but the buttons and the
  // wheel are read from the input device at the time of the call. With either one missing nothing
  // is reported.
  if (manager == nullptr || device == nullptr) return;
  manager->OnMouseInput(Int(arguments, 0), Int(arguments, 1),
                        {device->MouseButton(0), device->MouseButton(1), device->MouseButton(2)},
                        static_cast<int32_t>(device->MouseWheel()), WidgetArg(arguments, 2));
}

// --- Widget -------------------------------------------------------------------

struct Binding {
  // The method's name in the script class. BindMethods looks it up in derived classes and compares
  // it with the one name it must not create.
  const char* name;
  // The entries of these tables capture nothing; what they work on reaches them through the
  // receiver, the argument array and the result.
  Method handler;
};

// Value{} is the neutral answer, 0 or false, and stays when the receiver is no widget. Unsigned
// values such as flags and colours keep their bits in the cast: 0xFFFFFFFF reaches the script as
// -1.
template <typename Value, typename Read>
void AnswerInt(Instance* self, Variable* result, Read&& read) {
  Value value{};
  WithWidget(self, [&](Widget& w) { value = read(w); });
  ResultInt(result, static_cast<int32_t>(value));
}

// Used by the methods that answer another widget. found stays null for a receiver that is no
// widget, and ObjectOf turns that into a null result.
template <typename Read>
void AnswerWidget(Instance* self, Variable* result, Read&& read) {
  Widget* found = nullptr;
  WithWidget(self, [&](Widget& w) { found = read(w); });
  ResultObject(result, ObjectOf(found));
}

// For methods that answer through two output arguments instead of a result. The outputs are set to
// 0 and 0 when the receiver is no widget, so the script's variables are overwritten in that case
// too.
template <typename Read>
void AnswerPair(Instance* self, void** a, Read&& read) {
  std::array<float, 2> pair{0.0f, 0.0f};
  WithWidget(self, [&](Widget& w) { pair = read(w); });
  SetOut2(a, pair[0], pair[1]);
}

// The methods of the base widget class. Arguments are read by position from the array, starting at
// 0 after the receiver, and must agree with the order in which the scripts declare them.
const Binding kWidgetMethods[] = {
    {"GetName",
     [](Instance* self, void**, Variable* result) {
       // The name is copied into a string of its own while the lock is held, and handed over after
       // it is released. GetTypeName and GetStyleName follow the same pattern.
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
       AnswerInt<int32_t>(self, result, [](Widget& w) { return TypeIdentityOf(w); });
     }},
    {"Show",
     [](Instance* self, void** a, Variable* result) {
       AnswerInt<bool>(self, result, [a](Widget& w) { return w.Show(Int(a, 0) != 0); });
     }},
    {"Enable",
     [](Instance* self, void** a, Variable* result) {
       AnswerInt<bool>(self, result, [a](Widget& w) { return w.Enable(Int(a, 0) != 0); });
     }},
    {"GetFlags",
     [](Instance* self, void**, Variable* result) {
       AnswerInt<uint32_t>(self, result, [](Widget& w) { return w.GetFlags(); });
     }},
    {"SetFlags",
     [](Instance* self, void** a, Variable* result) {
       AnswerInt<uint32_t>(self, result, [a](Widget& w) {
         return w.SetFlags(static_cast<uint32_t>(Int(a, 0)), Int(a, 1) != 0);
       });
     }},
    {"ClearFlags",
     [](Instance* self, void** a, Variable* result) {
       AnswerInt<uint32_t>(
           self, result, [a](Widget& w) { return w.ClearFlags(static_cast<uint32_t>(Int(a, 0))); });
     }},
    {"IsControlClass",
     [](Instance* self, void**, Variable* result) {
       AnswerInt<bool>(self, result, [](Widget& w) { return w.IsControlClass(); });
     }},
    {"GetStyleName",
     [](Instance* self, void**, Variable* result) {
       std::string name;
       WithWidget(self, [&](Widget& w) { name = w.GetStyleName(); });
       ResultText(result, name);
     }},
    {"GetUserID",
     [](Instance* self, void**, Variable* result) {
       AnswerInt<int32_t>(self, result, [](Widget& w) { return w.GetUserID(); });
     }},
    {"SetUserID", [](Instance* self, void** a,
                     Variable*) { WithWidget(self, [&](Widget& w) { w.SetUserID(Int(a, 0)); }); }},
    {"GetUserData",
     [](Instance* self, void** a, Variable*) {
       // The object goes back through argument 0, not as the result. For a receiver that is no
       // widget the argument is set to null, so a script cannot mistake what it held before for
       // the widget's data.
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
       AnswerWidget(self, result, [](Widget& w) { return w.GetParent(); });
     }},
    {"GetChildren",
     [](Instance* self, void**, Variable* result) {
       // Answers a single widget, not a list; AnswerWidget has room for one only.
       AnswerWidget(self, result, [](Widget& w) { return w.GetChildren(); });
     }},
    {"GetSibling",
     [](Instance* self, void**, Variable* result) {
       AnswerWidget(self, result, [](Widget& w) { return w.GetSibling(); });
     }},
    {"AddChild",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.AddChild(WidgetArg(a, 0), true); });
     }},
    {"RemoveChild",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.RemoveChild(WidgetArg(a, 0)); });
     }},
    {"GetPos", [](Instance* self, void** a,
                  Variable*) { AnswerPair(self, a, [](Widget& w) { return w.GetPos(); }); }},
    {"GetSize", [](Instance* self, void** a,
                   Variable*) { AnswerPair(self, a, [](Widget& w) { return w.GetSize(); }); }},
    {"GetScreenPos",
     [](Instance* self, void** a, Variable*) {
       AnswerPair(self, a, [](Widget& w) { return w.GetScreenPos(); });
     }},
    {"GetScreenSize",
     [](Instance* self, void** a, Variable*) {
       AnswerPair(self, a, [](Widget& w) { return w.GetScreenSize(); });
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
       // Without an array there is nothing to convert and the widget keeps its transform. With
       // one, the loops below read elements 0 to 11, so it must hold at least twelve floats.
       const float* const source = Floats(a, 0);
       if (source == nullptr) return;
       // Scripts give four axes of three floats; the widget keeps rows of four.
       Widget::Transform matrix{};
       // Turns the script's axes into columns. Axis 3, row 1 is read from source[3 * 3 + 1] =
       // source[10] and stored in matrix[1 * 4 + 3] = matrix[7]. The loops fill indices 0 to 11;
       // the matrix starts zeroed, so anything beyond them stays 0.
       for (int axis = 0; axis < 4; ++axis) {
         for (int row = 0; row < 3; ++row) matrix[row * 4 + axis] = source[axis * 3 + row];
       }
       WithWidget(self, [&](Widget& w) { w.SetTransform(matrix, Int(a, 1) != 0); });
     }},
    {"IsVisible",
     [](Instance* self, void**, Variable* result) {
       AnswerInt<bool>(self, result, [](Widget& w) { return w.IsVisible(); });
     }},
    {"IsVisibleHierarchy",
     [](Instance* self, void**, Variable* result) {
       AnswerInt<bool>(self, result, [](Widget& w) { return w.IsVisibleHierarchy(); });
     }},
    {"SetColor",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetColor(static_cast<uint32_t>(Int(a, 0))); });
     }},
    {"GetColor",
     [](Instance* self, void**, Variable* result) {
       AnswerInt<uint32_t>(self, result, [](Widget& w) { return w.GetColor(); });
     }},
    {"SetAlpha", [](Instance* self, void** a,
                    Variable*) { WithWidget(self, [&](Widget& w) { w.SetAlpha(Float(a, 0)); }); }},
    {"GetAlpha",
     [](Instance* self, void**, Variable* result) {
       float alpha = 0.0f;
       WithWidget(self, [&](Widget& w) { alpha = w.GetAlpha(); });
       ResultFloat(result, alpha);
     }},
    {"SetSort",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) { w.SetSort(Int(a, 0), Int(a, 1) != 0); });
     }},
    {"GetSort",
     [](Instance* self, void**, Variable* result) {
       AnswerInt<int32_t>(self, result, [](Widget& w) { return w.GetSort(); });
     }},
    {"SetRotation",
     [](Instance* self, void** a, Variable*) {
       WithWidget(self, [&](Widget& w) {
         w.SetRotation(Float(a, 0), Float(a, 1), Float(a, 2), Int(a, 3) != 0);
       });
     }},
    {"Update",
     [](Instance* self, void**, Variable*) { WithWidget(self, [&](Widget& w) { w.Update(); }); }},
    {"GetScript",
     [](Instance* self, void** a, Variable*) {
       // Works like GetUserData: the script object goes back through argument 0, and is null when
       // the receiver is no widget.
       Instance* script = nullptr;
       WithWidget(self, [&](Widget& w) { script = w.GetScript(); });
       AssignObject(a, 0, script);
     }},
    {"FindWidget",
     [](Instance* self, void** a, Variable* result) {
       AnswerWidget(self, result, [a](Widget& w) { return w.FindWidget(Text(a, 0)); });
     }},
    {"FindAnyWidget",
     [](Instance* self, void** a, Variable* result) {
       AnswerWidget(self, result, [a](Widget& w) { return w.FindAnyWidget(Text(a, 0)); });
     }},
    {"FindAnyWidgetById",
     [](Instance* self, void** a, Variable* result) {
       AnswerWidget(self, result, [a](Widget& w) { return w.FindAnyWidgetById(Int(a, 0)); });
     }},
    {"SetHandler",
     [](Instance* self, void** a, Variable*) {
       // A scripted handler or another widget; an object of any other
       // class leaves the handler as it is.
       Instance* const handler = Object(a, 0);
       // The scripted handler is tried first and the widget second; a widget can stand in here
       // because it converts to an event handler itself.
       WidgetEventHandler* eventHandler = ScriptedWidgetEventHandler::FromInstance(handler);
       if (eventHandler == nullptr) eventHandler = Widget::FromInstance(handler);
       // Tells the two ways of having no event handler apart. An object of a wrong class stops
       // here, while a null from the script goes on and is set as the widget's handler.
       if (handler != nullptr && eventHandler == nullptr) return;
       WithWidget(self, [&](Widget& w) { w.SetHandler(eventHandler); });
     }},
    {"Destroy",
     [](Instance* self, void**, Variable*) { WithWidget(self, [&](Widget& w) { w.Destroy(); }); }},
};

// --- widget types ---------------------------------------------------------------

template <typename Type>
Method SetTextMethod() {
  // Type is fixed at compile time, so the lambda captures nothing and still fits a Binding. One
  // body serves the edit box, the check box and the button, each with its own kind test in
  // WithType.
  return [](Instance* self, void** a, Variable*) {
    WithType<Type>(self, [&](Type& widget) { widget.SetText(Text(a, 0)); });
  };
}

// No layout runs for the offset and the spacing.
const Binding kTextWidgetMethods[] = {
    {"SetTextOffset",
     [](Instance* self, void** a, Variable*) {
       WithType<TextWidget>(self,
                            [&](TextWidget& text) { text.SetTextOffset(Int(a, 0), Int(a, 1)); });
     }},
    {"SetTextSpacing",
     [](Instance* self, void** a, Variable*) {
       WithType<TextWidget>(self,
                            [&](TextWidget& text) { text.SetTextSpacing(Int(a, 0), Int(a, 1)); });
     }},
    {"SetText",
     [](Instance* self, void** a, Variable*) {
       WithType<TextWidget>(self, [&](TextWidget& text) { text.SetText(Text(a, 0)); });
     }},
};

// The float results here are kept in a local that starts at 0, filled under the lock and answered
// after it. A widget of another type therefore answers 0.
const Binding kRichTextWidgetMethods[] = {
    {"GetContentHeight",
     [](Instance* self, void**, Variable* result) {
       float height = 0.0f;
       WithType<RichTextWidget>(self,
                                [&](RichTextWidget& rich) { height = rich.GetContentHeight(); });
       ResultFloat(result, height);
     }},
    {"SetContentOffset",
     [](Instance* self, void** a, Variable*) {
       WithType<RichTextWidget>(
           self, [&](RichTextWidget& rich) { rich.SetContentOffset(Float(a, 0), Int(a, 1) != 0); });
     }},
    {"GetContentOffset",
     [](Instance* self, void**, Variable* result) {
       float offset = 0.0f;
       WithType<RichTextWidget>(self,
                                [&](RichTextWidget& rich) { offset = rich.GetContentOffset(); });
       ResultFloat(result, offset);
     }},
};

const Binding kImageWidgetMethods[] = {
    {"LoadImageFile",
     [](Instance* self, void** a, Variable* result) {
       // A failed load and a receiver that is no image widget both answer 0.
       bool loaded = false;
       WithImage(self, [&](ImageWidget& image) {
         loaded = image.LoadImageFile(Int(a, 0), Text(a, 1), Int(a, 2) != 0);
       });
       ResultInt(result, loaded ? 1 : 0);
     }},
    {"SetImageTexture",
     [](Instance* self, void** a, Variable* result) {
       bool set = false;
       // Resolved before the lock is taken. It is null when the argument is no widget, and
       // SetImageTexture is then called with that null.
       Widget* const source = WidgetArg(a, 1);
       WithImage(self, [&](ImageWidget& image) { set = image.SetImageTexture(Int(a, 0), source); });
       ResultInt(result, set ? 1 : 0);
     }},
};

const Binding kUIWidgetMethods[] = {
    {"SetTextColor",
     [](Instance* self, void** a, Variable*) {
       WithType<UIWidget>(self,
                          [&](UIWidget& ui) { ui.SetTextColor(static_cast<uint32_t>(Int(a, 0))); });
     }},
};

// Like AnswerInt, but for list boxes and with a neutral value chosen by the caller: 0 suits a
// count, while a row needs -1, since 0 could be taken for a real row.
template <typename Read>
void AnswerListInt(Instance* self, Variable* result, int32_t neutral, Read&& read) {
  int32_t value = neutral;
  WithType<BaseListboxWidget>(self, [&](BaseListboxWidget& list) { value = read(list); });
  ResultInt(result, value);
}

const Binding kBaseListboxMethods[] = {
    {"ClearItems",
     [](Instance* self, void**, Variable*) {
       WithType<BaseListboxWidget>(self, [](BaseListboxWidget& list) { list.ClearItems(); });
     }},
    {"GetNumItems",
     [](Instance* self, void**, Variable* result) {
       AnswerListInt(self, result, 0, [](BaseListboxWidget& list) { return list.GetNumItems(); });
     }},
    {"RemoveRow",
     [](Instance* self, void** a, Variable*) {
       WithType<BaseListboxWidget>(self,
                                   [&](BaseListboxWidget& list) { list.RemoveRow(Int(a, 0)); });
     }},
    {"EnsureVisible",
     [](Instance* self, void** a, Variable*) {
       WithType<BaseListboxWidget>(self,
                                   [&](BaseListboxWidget& list) { list.EnsureVisible(Int(a, 0)); });
     }},
    {"SelectRow",
     [](Instance* self, void** a, Variable*) {
       // The second value is fixed at 0; scripts pass the row alone.
       WithType<BaseListboxWidget>(self,
                                   [&](BaseListboxWidget& list) { list.SelectRow(Int(a, 0), 0); });
     }},
    {"GetSelectedRow",
     [](Instance* self, void**, Variable* result) {
       AnswerListInt(self, result, -1,
                     [](BaseListboxWidget& list) { return list.GetSelectedRow(); });
     }},
};

const Binding kTextListboxMethods[] = {
    {"AddItem",
     [](Instance* self, void** a, Variable* result) {
       // -1 is answered when the receiver is no text list box, so that a script does not take the
       // answer for row 0.
       int32_t row = -1;
       WithType<TextListboxWidget>(self, [&](TextListboxWidget& list) {
         row = list.AddItem(Text(a, 0), Object(a, 1), Int(a, 2), Int(a, 3));
       });
       ResultInt(result, row);
     }},
    {"SetItem",
     [](Instance* self, void** a, Variable*) {
       WithType<TextListboxWidget>(self, [&](TextListboxWidget& list) {
         list.SetItem(Int(a, 0), Text(a, 1), Object(a, 2), Int(a, 3));
       });
     }},
    {"GetItem",
     [](Instance* self, void** a, Variable* result) {
       std::string text;
       WithType<TextListboxWidget>(
           self, [&](TextListboxWidget& list) { text = list.GetItem(Int(a, 0), Int(a, 1)); });
       ResultText(result, text);
     }},
    {"GetItemData",
     [](Instance* self, void** a, Variable*) {
       Instance* data = nullptr;
       WithType<TextListboxWidget>(self, [&](TextListboxWidget& list) {
         // The cast relies on the data having gone in as a script object, which is what AddItem
         // and SetItem of this table pass to the list.
         data = static_cast<Instance*>(list.GetItemData(Int(a, 0), Int(a, 1)));
       });
       // The output is argument 2, behind the two indices. It is written in every case, with null
       // when the receiver is no text list box.
       AssignObject(a, 2, data);
     }},
    {"SetItemColor",
     [](Instance* self, void** a, Variable*) {
       WithType<TextListboxWidget>(self, [&](TextListboxWidget& list) {
         list.SetItemColor(Int(a, 0), Int(a, 1), static_cast<uint32_t>(Int(a, 2)));
       });
     }},
};

const Binding kRenderTargetMethods[] = {
    {"SetRefresh",
     [](Instance* self, void** a, Variable*) {
       // The offset is brought into the period by its remainder: a period of 4 with an offset of
       // 10 gives 10 % 4 = 2. The remainder keeps the sign of the offset, so -1 with a period of 4
       // stays -1.
       const int32_t period = Int(a, 0);
       // A period of 0 has no remainder to take; the offset is then 0.
       const int32_t offset = period != 0 ? Int(a, 1) % period : 0;
       WithType<RenderTargetWidget>(
           self, [&](RenderTargetWidget& target) { target.SetRefresh(period, offset); });
     }},
    {"SetResolutionScale",
     [](Instance* self, void** a, Variable*) {
       constexpr float kSmallest = 1.0f / 256.0f;
       constexpr float kLargest = 256.0f;
       // Brings each factor into 1/256 to 256 before the widget sees it: 0 or a negative factor
       // becomes 1/256, 1000 becomes 256, and 0.5 passes unchanged.
       const float x = std::clamp(Float(a, 0), kSmallest, kLargest);
       const float y = std::clamp(Float(a, 1), kSmallest, kLargest);
       WithType<RenderTargetWidget>(
           self, [&](RenderTargetWidget& target) { target.SetResolutionScale(x, y); });
     }},
};

// The counterpart of AnswerListInt for combo boxes. Here too, methods that answer an item's index
// use -1 as the neutral value, and the count uses 0.
template <typename Read>
void AnswerComboInt(Instance* self, Variable* result, int32_t neutral, Read&& read) {
  int32_t value = neutral;
  WithType<XComboBoxWidget>(self, [&](XComboBoxWidget& combo) { value = read(combo); });
  ResultInt(result, value);
}

const Binding kComboBoxMethods[] = {
    {"AddItem",
     [](Instance* self, void** a, Variable* result) {
       AnswerComboInt(self, result, -1,
                      [a](XComboBoxWidget& combo) { return combo.AddItem(Text(a, 0)); });
     }},
    {"ClearAll",
     [](Instance* self, void**, Variable*) {
       WithType<XComboBoxWidget>(self, [](XComboBoxWidget& combo) { combo.ClearAll(); });
     }},
    {"SetItem",
     [](Instance* self, void** a, Variable*) {
       WithType<XComboBoxWidget>(
           self, [&](XComboBoxWidget& combo) { combo.SetItem(Int(a, 0), Text(a, 1)); });
     }},
    {"RemoveItem",
     [](Instance* self, void** a, Variable*) {
       WithType<XComboBoxWidget>(self,
                                 [&](XComboBoxWidget& combo) { combo.RemoveItem(Int(a, 0)); });
     }},
    {"GetNumItems",
     [](Instance* self, void**, Variable* result) {
       AnswerComboInt(self, result, 0, [](XComboBoxWidget& combo) { return combo.GetNumItems(); });
     }},
    {"SetCurrentItem",
     [](Instance* self, void** a, Variable*) {
       WithType<XComboBoxWidget>(self,
                                 [&](XComboBoxWidget& combo) { combo.SetCurrentItem(Int(a, 0)); });
     }},
    {"GetCurrentItem",
     [](Instance* self, void**, Variable* result) {
       AnswerComboInt(self, result, -1,
                      [](XComboBoxWidget& combo) { return combo.GetCurrentItem(); });
     }},
};

// The slider and the progress bars hold a range each, of no common type.
template <typename Body>
void WithRange(Instance* self, Body&& body) {
  // WithType cannot serve here because it takes a single type. The body is a generic lambda that
  // is compiled once for each of the two classes, so whatever it calls must exist in both. A
  // widget of neither kind leaves it uncalled.
  Widget* const widget = Widget::FromInstance(self);
  if (widget == nullptr) return;
  const WidgetLock lock(widget->GetManager());
  if (widget->IsKindOf(&SliderWidget::kTypeInfo)) {
    body(static_cast<SliderWidget&>(*widget));
  } else if (widget->IsKindOf(&SimpleProgressBarWidget::kTypeInfo)) {
    body(static_cast<SimpleProgressBarWidget&>(*widget));
  }
}

template <typename Read>
void AnswerRange(Instance* self, Variable* result, Read&& read) {
  // Stays 0 when the receiver is neither a slider nor a progress bar.
  float value = 0.0f;
  WithRange(self, [&](auto& range) { value = read(range); });
  ResultFloat(result, value);
}

// Sliders and progress bars; "GetMin" comes twice, as the slider binds it.
// Values set are clamped to the range by the widgets.
const Binding kRangeMethods[] = {
    {"GetMin",
     [](Instance* self, void**, Variable* result) {
       AnswerRange(self, result, [](auto& range) { return range.GetMin(); });
     }},
    {"GetMax",
     [](Instance* self, void**, Variable* result) {
       AnswerRange(self, result, [](auto& range) { return range.GetMax(); });
     }},
    {"GetCurrent",
     [](Instance* self, void**, Variable* result) {
       AnswerRange(self, result, [](auto& range) { return range.GetCurrent(); });
     }},
    {"SetCurrent",
     [](Instance* self, void** a, Variable*) {
       WithRange(self, [&](auto& range) { range.SetCurrent(Float(a, 0)); });
     }},
};

const Binding kEditBoxMethods[] = {
    {"SetText", SetTextMethod<EditBoxWidget>()},
    {"GetText",
     [](Instance* self, void** a, Variable*) {
       // The box's text is converted to UTF-8 into this string while the lock is held, then
       // written to argument 0. For any other receiver the argument becomes the empty text.
       std::string text;
       WithType<EditBoxWidget>(self,
                               [&](EditBoxWidget& box) { text = WidgetTextUtf8(box.GetText()); });
       AssignText(a, 0, text);
     }},
};

// Serves the multiline edit box only, and answers 0 for any other receiver, also for the line and
// position queries.
template <typename Read>
void AnswerEditBoxInt(Instance* self, Variable* result, Read&& read) {
  int32_t value = 0;
  WithType<MultilineEditBoxWidget>(self, [&](MultilineEditBoxWidget& box) { value = read(box); });
  ResultInt(result, value);
}

const Binding kMultilineEditBoxMethods[] = {
    {"SetText",
     [](Instance* self, void** a, Variable*) {
       // Calls SetTextExact where the other boxes call SetText, which is why SetTextMethod is not
       // used for this entry.
       WithType<MultilineEditBoxWidget>(
           self, [&](MultilineEditBoxWidget& box) { box.SetTextExact(Text(a, 0)); });
     }},
    {"GetText",
     [](Instance* self, void** a, Variable*) {
       std::string text;
       WithType<MultilineEditBoxWidget>(
           self, [&](MultilineEditBoxWidget& box) { text = box.GetAllText(); });
       AssignText(a, 0, text);
     }},
    {"SetLine",
     [](Instance* self, void** a, Variable*) {
       WithType<MultilineEditBoxWidget>(
           self, [&](MultilineEditBoxWidget& box) { box.SetLine(Int(a, 0), Text(a, 1)); });
     }},
    {"GetLine",
     [](Instance* self, void** a, Variable*) {
       // The line number is argument 0 and the text goes back through argument 1; GetText above,
       // which takes no number, writes to argument 0.
       std::string text;
       WithType<MultilineEditBoxWidget>(
           self, [&](MultilineEditBoxWidget& box) { text = box.GetLine(Int(a, 0)); });
       AssignText(a, 1, text);
     }},
    {"GetLinesCount",
     [](Instance* self, void**, Variable* result) {
       AnswerEditBoxInt(self, result,
                        [](MultilineEditBoxWidget& box) { return box.GetLinesCount(); });
     }},
    {"GetCarriageLine",
     [](Instance* self, void**, Variable* result) {
       AnswerEditBoxInt(self, result,
                        [](MultilineEditBoxWidget& box) { return box.GetCarriageLine(); });
     }},
    {"GetCarriagePos",
     [](Instance* self, void**, Variable* result) {
       AnswerEditBoxInt(self, result,
                        [](MultilineEditBoxWidget& box) { return box.GetCarriagePos(); });
     }},
};

const Binding kCheckBoxMethods[] = {
    {"IsChecked",
     [](Instance* self, void**, Variable* result) {
       bool checked = false;
       WithType<CheckBoxWidget>(self, [&](CheckBoxWidget& box) { checked = box.IsChecked(); });
       ResultInt(result, checked ? 1 : 0);
     }},
    {"SetChecked",
     [](Instance* self, void** a, Variable*) {
       WithType<CheckBoxWidget>(self, [&](CheckBoxWidget& box) { box.SetChecked(Int(a, 0) != 0); });
     }},
    {"SetText", SetTextMethod<CheckBoxWidget>()},
};

const Binding kButtonMethods[] = {
    {"SetText", SetTextMethod<ButtonWidget>()},
    {"SetTextOffset",
     [](Instance* self, void** a, Variable*) {
       WithType<ButtonWidget>(
           self, [&](ButtonWidget& button) { button.SetTextOffset(Float(a, 0), Float(a, 1)); });
     }},
    {"SetTextHorizontalAlignment",
     [](Instance* self, void** a, Variable*) {
       WithType<ButtonWidget>(
           self, [&](ButtonWidget& button) { button.SetTextHorizontalAlignment(Int(a, 0)); });
     }},
    {"SetTextVerticalAlignment",
     [](Instance* self, void** a, Variable*) {
       WithType<ButtonWidget>(
           self, [&](ButtonWidget& button) { button.SetTextVerticalAlignment(Int(a, 0)); });
     }},
    {"SetState",
     [](Instance* self, void** a, Variable* result) {
       // Holds what SetState returns, which need not be the state just set; GetState answers the
       // button's state. A receiver that is no button answers 0.
       bool old = false;
       WithType<ButtonWidget>(self,
                              [&](ButtonWidget& button) { old = button.SetState(Int(a, 0) != 0); });
       ResultInt(result, old ? 1 : 0);
     }},
    {"GetState",
     [](Instance* self, void**, Variable* result) {
       bool state = false;
       WithType<ButtonWidget>(self, [&](ButtonWidget& button) { state = button.GetState(); });
       ResultInt(result, state ? 1 : 0);
     }},
    {"GetTextProportion",
     [](Instance* self, void**, Variable* result) {
       float proportion = 0.0f;
       WithType<ButtonWidget>(
           self, [&](ButtonWidget& button) { proportion = button.GetTextProportion(); });
       ResultFloat(result, proportion);
     }},
    {"SetTextProportion",
     [](Instance* self, void** a, Variable*) {
       WithType<ButtonWidget>(self,
                              [&](ButtonWidget& button) { button.SetTextProportion(Float(a, 0)); });
     }},
};

const Binding kVideoMethods[] = {
    {"Play",
     [](Instance* self, void** a, Variable* result) {
       int32_t answer = 0;
       WithType<VideoWidget>(self, [&](VideoWidget& video) { answer = video.Play(Int(a, 0)); });
       ResultInt(result, answer);
     }},
    {"LoadVideo",
     [](Instance* self, void** a, Variable* result) {
       // The server decodes no video: the widget keeps the name and stops.
       int32_t answer = 0;
       WithType<VideoWidget>(self,
                             [&](VideoWidget& video) { answer = video.LoadVideo(Text(a, 0)); });
       ResultInt(result, answer);
     }},
};

// Gives the pointer itself instead of running a body, and takes no lock. It is null for anything
// but a workspace or a widget derived from one, so both callers test it.
WorkspaceWidget* WorkspaceOf(Instance* self) {
  Widget* const widget = Widget::FromInstance(self);
  return widget != nullptr && widget->IsKindOf(&WorkspaceWidget::kTypeInfo)
             ? static_cast<WorkspaceWidget*>(widget)
             : nullptr;
}

const Binding kWorkspaceMethods[] = {
    {"CreateWidget",
     [](Instance* self, void** a, Variable* result) {
       WorkspaceWidget* const workspace = WorkspaceOf(self);
       // The manager is the workspace's own, not the one GetWidgetManager answers, so the new
       // widget is made by the manager its default parent belongs to.
       WidgetManager* const manager = workspace != nullptr ? workspace->GetManager() : nullptr;
       Widget* made = nullptr;
       if (manager != nullptr) {
         const WidgetLock lock(manager);
         // The script's number becomes a name through TypeNameOf, and the name a toolkit type.
         // When no type is found made stays null, and so does the script's result.
         const TypeInfo* const type = manager->FindWidgetType(TypeNameOf(Int(a, 0)));
         // The parent is the last argument, after the type, four integers for position and size,
         // two unsigned values and one more integer. When it is no widget, the workspace itself
         // becomes the parent.
         Widget* const parent = WidgetArg(a, 8);
         if (type != nullptr) {
           made = manager->CreateWidget(
               type, parent != nullptr ? parent : workspace,
               {static_cast<float>(Int(a, 1)), static_cast<float>(Int(a, 2)),
                static_cast<float>(Int(a, 3)), static_cast<float>(Int(a, 4))},
               static_cast<uint32_t>(Int(a, 5)), static_cast<uint32_t>(Int(a, 6)), Int(a, 7));
         }
       }
       ResultObject(result, ObjectOf(made));
     }},
    {"CreateWidgets",
     [](Instance* self, void** a, Variable* result) {
       WorkspaceWidget* const workspace = WorkspaceOf(self);
       // Argument 1 is the parent and may be null; unlike in CreateWidget above, the workspace is
       // not put in its place here, and CreateWidgets receives the null.
       Widget* const made =
           workspace != nullptr ? workspace->CreateWidgets(Text(a, 0), WidgetArg(a, 1)) : nullptr;
       ResultObject(result, ObjectOf(made));
     }},
};

void BindMethods(ScriptContext& context, const char* className, std::span<const Binding> methods,
                 std::string_view createOff = {}) {
  // A class the scripts do not declare is skipped without an error, so the tables may cover more
  // widget types than a given set of scripts uses.
  Class* const cls = engine_natives::DeclaredClass(context, className);
  if (cls == nullptr) return;
  for (const Binding& method : methods) {
    // True lets the context add a method the scripts do not declare. The whole name is compared:
    // with createOff "CreateWidget", that entry gets false while "CreateWidgets" still gets true.
    const bool create = createOff.empty() || createOff != method.name;
    context.RegisterInternalMethod(*cls, method.name, method.handler, create);
  }
  // A class derived from it began with a copy of its table; a call on an
  // instance of that class reads the copy, which must be bound too.
  for (VarType* const type : context.Types()) {
    // The kind test has to come before the cast, since only class types are a Class. The class
    // itself is left out because the loop above has bound it already.
    if (type == nullptr || type == cls || type->Kind() != kKindClass ||
        !static_cast<Class*>(type)->IsInherited(cls)) {
      continue;
    }
    for (const Binding& method : methods) {
      // A negative index means the type has no entry of its own under this name, so there is no
      // copy to bind.
      const int32_t index = type->LocalFunctionIndex(method.name);
      if (index < 0) continue;
      FunctionRecord* const copy = type->Functions()[static_cast<size_t>(index)];
      // A script's override or a copy bound already stays.
      if (copy == nullptr || (copy->flags & (kFuncNative | kFuncInternal | kFuncBindable)) == 0 ||
          copy->code != nullptr) {
        continue;
      }
      // Create is false because the entry was just found in the type's own table; it needs a
      // handler, not a new record.
      context.RegisterInternalMethod(static_cast<Class&>(*type), method.name, method.handler,
                                     false);
    }
  }
}

}  // namespace

// Null until a world has been set and again after null is stored, so callers must test the result.
LandscapeWorld* GetLandscapeWorld() {
  return gLandscapeWorld.load();
}

// Only swaps the pointer: the world stored before is not destroyed here and stays with whoever
// made it.
void SetLandscapeWorld(LandscapeWorld* world) {
  gLandscapeWorld.store(world);
}

namespace engine_natives {

// Binds the manager's functions except ShowCursorWidget and ReportMouse, which
// RegisterCursorGlobals binds. A context that needs them all must go through both functions.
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

// Calls BindMethods once per table, "Widget" first. Each call also binds the unbound copies in
// classes derived from the named one, so the script types must already be in the context when this
// runs.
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
  // first(1) is the first entry of the range table alone, and the next call binds it again with
  // the rest. This depends on "GetMin" staying at the head of kRangeMethods.
  BindMethods(context, "SliderWidget", std::span(kRangeMethods).first(1));
  BindMethods(context, "SliderWidget", kRangeMethods);
  // The slider's table is reused as it is, because WithRange finds out at each call which of the
  // two types the receiver has.
  BindMethods(context, "SimpleProgressBarWidget", kRangeMethods);
  BindMethods(context, "EditBoxWidget", kEditBoxMethods);
  BindMethods(context, "MultilineEditBoxWidget", kMultilineEditBoxMethods);
  BindMethods(context, "CheckBoxWidget", kCheckBoxMethods);
  BindMethods(context, "ButtonWidget", kButtonMethods);
  BindMethods(context, "VideoWidget", kVideoMethods);
}

}  // namespace engine_natives
}  // namespace zrn
