#include "exprscript/eval_error.h"

const EnumName EvalErrorNames[] = {
    {EvalOK, "OK"},
    {EvalGen, "GEN"},
    {EvalExpo, "EXPO"},
    {EvalNum, "NUM"},
    {EvalVar, "VAR"},
    {EvalBadVar, "BAD_VAR"},
    {EvalDivZero, "DIV_ZERO"},
    {EvalTg90, "TG90"},
    {EvalOpenB, "OPENB"},
    {EvalCloseB, "CLOSEB"},
    {EvalOpenBrackets, "OPEN_BRACKETS"},
    {EvalCloseBrackets, "CLOSE_BRACKETS"},
    {EvalOpenBraces, "OPEN_BRACES"},
    {EvalCloseBraces, "CLOSE_BRACES"},
    {EvalEqu, "EQU"},
    {EvalSemicolon, "SEMICOLON"},
    {EvalQuote, "QUOTE"},
    {EvalSingleQuote, "SINGLE_QUOTE"},
    {EvalOper, "OPER"},
    {EvalLineLong, "LINE_LONG"},
    {EvalType, "TYPE"},
    {EvalNamespace, "NAMESPACE"},
    {EvalDim, "DIM"},
    {EvalUnexpectedCloseB, "UNEXPECTED_CLOSEB"},
    {EvalAssertationFailed, "ASSERTATION_FAILED"},
    {EvalHaltFunction, "HALT_FUNCTION"},
    {EvalForeign, "FOREIGN"},
    {EvalScopeNameDefinedTwice, "SCOPE_NAME_DEFINED_TWICE"},
    {EvalScopeNotFound, "SCOPE_NOT_FOUND"},
    {EvalInvalidTryBlock, "INVALID_TRY_BLOCK"},
    {EvalUnhandledException, "UNHANDLED_EXCEPTION"},
    {EvalStackOverflow, "STACK OVERFLOW"},
    {EvalHandled, "HANDLED"},
    {EvalAccess, "ACCESS"},
    {0, ""},
};

const char* EvalErrorName(int32_t code) {
  for (const EnumName* row = EvalErrorNames; !row->name.IsEmpty(); ++row) {
    if (row->value == code) return row->name.CStr();
  }
  return "";
}
