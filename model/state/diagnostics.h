// The process-wide diagnostics switch: when set, items that are treated as disabled because
// their guard, invariant, synchronisation or property cannot be evaluated are reported on the
// error stream with the reason. Off by default; the checker sets it from the options. Apart
// from the switch, a front end may install a listener that hears of every such failure while
// it runs a search, to tell its user that evaluation errors changed what was explored.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace model {

extern bool diagnostics;

class EvaluationFailureListener {
public:
  virtual ~EvaluationFailureListener() = default;
  // `prefix` is the diagnostics prefix, which says what was lost ("State discarded: ",
  // "Cannot evaluate guard: ", "Cannot evaluate property: " ...); `where` names the transition
  // or the location, empty when the caller cannot tell.
  virtual void evaluationFailed(const char* prefix, const std::exception& failure,
                                const std::string& where) = 0;
};

// Installs the listener told of every failure from now on (not owned; null for none) and
// returns the one it replaces, so that a front end can restore it when its search ends.
EvaluationFailureListener* setEvaluationFailureListener(EvaluationFailureListener* listener);

// Writes prefix and the exception's message as one line on the error stream when diagnostics
// is set, and tells the listener, if any, with the text `where` gives (called only then).
void reportEvaluationFailure(const char* prefix, const std::exception& failure,
                             const std::function<std::string()>& where = {});

}  // namespace model
