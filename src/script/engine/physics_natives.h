#pragma once
// The physics natives, bound by the engine native registration after the
// cursor globals.

namespace zrn {

class QuillonScriptContext;

void RegisterPhysicsNatives(QuillonScriptContext& context);

}  // namespace zrn
