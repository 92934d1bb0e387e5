#pragma once
// Configuration text of state machines for the machine tests and the
// fuzz seeds: quoted through the configuration writer, so that script
// texts with quotes survive.

#include <string>
#include <vector>

#include "banks/streams/output_stream.h"
#include "config/param_writer.h"

namespace fsm_fixtures {

inline std::string Quoted(const std::string& text) {
  QOStrStream out;
  WriteParamQuoted(out, text.c_str());
  return out.Text().CStr();
}

inline std::string Numbers(const std::vector<float>& values) {
  std::string text = "{";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(values[i]);
  }
  return text + "}";
}

// A function class ("condition" or "action") with its parameters; extra
// holds further members (threshold = 1; thresholds[] = {...};).
inline std::string Function(const std::string& member, const std::string& function,
                            const std::vector<float>& parameters = {},
                            const std::string& extra = "") {
  return "class " + member + " { function = " + Quoted(function) +
         "; parameters[] = " + Numbers(parameters) + "; " + extra + " };";
}

struct Link {
  std::string name;
  float priority = 0.0f;
  std::string to;
  std::string condition;  // a Function("condition", ...)
  std::string action = Function("action", "nothing");
};

inline std::string State(const std::string& name, const std::vector<Link>& links,
                         const std::string& init = Function("Init", "nothing")) {
  std::string text =
      "class " + name + " { name = " + Quoted(name + " shown") + "; " + init + " class Links {";
  for (const Link& link : links) {
    text += " class " + link.name + " { priority = " + std::to_string(link.priority) +
            "; to = " + Quoted(link.to) + "; " + link.condition + " " + link.action + " };";
  }
  return text + " }; };";
}

// One machine class: its initial state, final states and state classes.
inline std::string Machine(const std::string& name, const std::string& init,
                           const std::vector<std::string>& finals,
                           const std::vector<std::string>& states) {
  std::string text = "class " + name + " { initState = " + Quoted(init) + "; finalStates[] = {";
  for (size_t i = 0; i < finals.size(); ++i) text += (i > 0 ? ", " : "") + Quoted(finals[i]);
  text += "}; class States {";
  for (const std::string& state : states) text += " " + state;
  return text + " }; };";
}

inline std::string Machines(const std::vector<std::string>& machines) {
  std::string text = "class CfgFSMs {";
  for (const std::string& machine : machines) text += " " + machine;
  return text + " };";
}

}  // namespace fsm_fixtures
