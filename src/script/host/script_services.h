#pragma once
// Small services the native handlers use: raising VM errors on the global
// context, the script stack dump, the "ftime" global and the on-screen
// debug texts.

#include <cstdint>

namespace zrn {

class Instance;
class ScriptModule;
class ScreenText;
class ScreenTextWidget;

// Reports a VM error with text on the global script context.
void ScriptError(const char* text);
// Reports "Entity is already deleted" for an entity marked deleted; the
// entity is returned either way.
Instance* CheckEntityNotDeleted(Instance* entity);
// Reports "NULL pointer to Widget" for a null widget; returns it.
void* CheckWidget(void* widget);
// Logs the current script thread's frames at error level on the script
// channel.
void DumpStack();

// A world with its own frame time, for scripts that run in it.
class ScriptFrameClock {
 public:
  virtual ~ScriptFrameClock() = default;
  virtual double FrameTimeSeconds() const = 0;
};
// Stores the frame time in seconds (from world when given, else from the
// engine) in module's float global "ftime"; a value that is not positive
// becomes 1.
void SetScriptFrameTime(ScriptModule& module, const ScriptFrameClock* world);
// The same with a frame time already known.
void StoreScriptFrameTime(ScriptModule& module, double seconds);

// The widgets a debug text line is shown with. The server has none: the
// default answers null and no text is shown.
class ScreenTextWidgets {
 public:
  virtual ~ScreenTextWidgets() = default;
  // A text widget, or null when widgets cannot be made.
  virtual ScreenTextWidget* CreateTextWidget() = 0;
  virtual void SetFont(ScreenTextWidget* widget, const char* font) = 0;
  virtual void SetText(ScreenTextWidget* widget, const char* text) = 0;
  // The widget's text width and line height.
  virtual float TextWidth(ScreenTextWidget* widget) = 0;
  virtual float LineHeight(ScreenTextWidget* widget) = 0;
  virtual void Place(ScreenTextWidget* widget, float x, float y) = 0;
};
void SetScreenTextWidgets(ScreenTextWidgets* widgets);
// Shows text on the debug line keyed by name; with label the name is shown
// before it.
void ShowScreenText(const char* name, const char* font, const char* text, bool label);
// The same on a given screen-text list with a given widget set.
void ShowScreenTextOn(ScreenText& screen, ScreenTextWidgets& widgets, const char* name,
                      const char* font, const char* text, bool label);

}  // namespace zrn
