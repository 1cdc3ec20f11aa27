// The browser front end's application: the model and query files it was started with, the
// check session of the last model that loaded without errors, the simulator over it and the
// traces found by verification. Every operation answers with an HTTP status and a JSON
// document; the HTTP layer (http_server.h) only routes requests here, one at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/check_session.h"
#include "cli/query_file.h"
#include "property/checker_options.h"
#include "view/model_view.h"
#include "web/simulator.h"

namespace web {

struct WebOptions {
  std::string modelPath;
  std::string queryPath;  // empty: no query file
  verifier::CheckerOptions checker;
  uint64_t modelSizeLimit = 32u << 20;  // bytes; larger model files are refused
  uint32_t propertySizeLimit = 64u << 10;
};

struct Reply {
  int status;
  json body;
};

class WebApp {
public:
  // Loads the model and the query file; problems are reported by model().
  explicit WebApp(WebOptions options);
  ~WebApp();
  WebApp(const WebApp&) = delete;
  WebApp& operator=(const WebApp&) = delete;

  // {"file", "queriesFile", "model", "problems", "queries", "traceKind", "stale" (the model
  // shown is an older one: the file now has errors)}. Before any model compiled, "model" is
  // the document's drawing alone ("templatesOnly"), or null when the file cannot be read.
  Reply model();
  // Reads both files again. A model with errors is reported but does not replace the one
  // installed; a good one replaces it and resets the simulator.
  Reply reload();
  // The simulator's state; `action` is "" (just show), "reset", "back", "forward", "fire"
  // ({"transition": k}), "goto" ({"step": k}) or "load" ({"trace": id}).
  Reply simulator(const std::string& action, const json& body);
  // Checks {"property": text, "trace": "some" | "shortest" | "fastest"} (the trace kind is
  // optional; changing it rebuilds the checker and resets the simulator, "simulatorReset").
  Reply check(const json& body);

private:
  void loadQueries();
  // Installs `session` (loaded) in place of the current one.
  void install(std::unique_ptr<cli::CheckSession> session);
  Reply noModel() const;

  WebOptions options;
  std::unique_ptr<cli::CheckSession> session;  // null until a model loaded without errors
  std::unique_ptr<Simulator> sim;
  json modelData;  // the drawings of the installed model, or of the document alone
  std::vector<cli::Problem> problems;  // of the last load
  bool stale = false;
  std::vector<cli::QueryLine> queries;
  std::vector<cli::Problem> queryProblems;
  std::map<int32_t, verifier::JobTrace> traces;  // by id; the states belong to the checker
  int32_t nextTraceId = 1;
};

}  // namespace web
