#pragma once
// The interpreter's switch that the option "showscripterrors" sets: whether
// script errors are shown as well as logged.

void SetShowScriptErrors(bool show);
bool ShowScriptErrors();
