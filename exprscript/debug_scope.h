#pragma once
// The view that the script debugger has of one frame of a running script.

#include <cstddef>

class IDebugValue;
class IDebugVariable;

class IDebugScope {
 public:
  virtual ~IDebugScope() = default;
  // The name cut to size-1 characters and terminated.
  virtual void GetScopeName(char* buffer, size_t size) const = 0;
  // The variables visible from the scope, its own and its parents'.
  virtual int VariableCount() const = 0;
  // Fills at most capacity slots, the scope's own variables first; answers
  // how many were written.
  virtual int EnumerateVariables(const IDebugVariable** variables, int capacity) const = 0;
  // Evaluates a typed expression in the scope; the result carries a
  // reference for the caller (null for no value).
  virtual const IDebugValue* EvaluateExpression(const char* text) const = 0;
  // The document and line the scope is at.
  virtual void GetDocumentPos(char* file, size_t size, int& line) const = 0;
  virtual const IDebugScope* GetParentScope() const = 0;
};
