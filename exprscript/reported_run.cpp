/*
 * Opens an interpreter context when built and, when destroyed, logs the error left in it and
 * closes it.
 */
#include "exprscript/reported_run.h"

#include <utility>

#include "core/diagnostics.h"
#include "exprscript/game_evaluator.h"

namespace reported_run {

constexpr float kFrameReportPeriodSeconds = 10.0f;

}  // namespace reported_run

ReportedRun::ReportedRun(GameState& state, std::string what, GameVarSpace* localVariables,
                         Repeats repeats)
    : state_(state),
      what_(std::move(what)),
      repeats_(repeats),
      context_(state.BeginContext(localVariables)) {}

ReportedRun::~ReportedRun() {
  const EvalError code = state_.GetLastErrorCode();
  // EvalHandled counts as no failure here, so it is not logged.
  if (code != EvalOK && code != EvalHandled) {
    // Text and line must be read before EndContext below, while the context of this run is still
    // the current one.
    const RString text = state_.GetLastErrorText();
    const int line = static_cast<int>(state_.CurrentContext().errorPosition.sourceLine);
    if (repeats_ == Repeats::kEveryFrame) {
      LstFThrottled(reported_run::kFrameReportPeriodSeconds, "Error in %s, line %d: %s",
                    what_.c_str(), line, text.CStr());
    } else {
      LstF("Error in %s, line %d: %s", what_.c_str(), line, text.CStr());
    }
  }
  state_.EndContext(context_);
}
