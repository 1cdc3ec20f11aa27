/*
 * Answers the browser's requests about one model by driving a check session, a simulator over its
 * checker and a store of found traces. A load builds a new session aside and swaps it in only on
 * success, so a model already installed outlives a later bad load. Checking a property stores any
 * trace it yields under an id, and the simulator can then load that trace by id. Simulator and
 * traces depend on the session's checker, so they are dropped before it is replaced or destroyed.
 */
#include "web/web_app.h"

#include <climits>
#include <fstream>
#include <optional>
#include <sstream>

#include "checker/model_checker.h"
#include "cli/report_json.h"
#include "parser/model_drawing.h"

namespace web {

namespace {

// Traces kept for "load into simulator"; older ones are dropped first.
constexpr size_t TRACE_LIMIT = 32;

// Read in both directions: check() turns the request's name into a kind, model() turns the current
// kind back into its name.
const std::pair<const char*, verifier::TraceKind> TRACE_KINDS[] = {
    {"some", verifier::TraceKind::SOME},
    {"shortest", verifier::TraceKind::SHORTEST},
    {"fastest", verifier::TraceKind::FASTEST}};

Reply badRequest(const std::string& message) { return Reply{400, json{{"error", message}}}; }

// An integer member of the request from 0 to INT32_MAX, or -1.
int64_t indexMember(const json& body, const char* name) {
  if (!body.is_object() || !body.contains(name) || !body[name].is_number_integer()) return -1;
  const int64_t value = body[name].get<int64_t>();
  // The upper bound keeps the callers' narrowing casts exact: 4294967296 would otherwise become
  // index 0 as a uint32_t.
  return value < 0 || value > INT32_MAX ? -1 : value;
}

}  // namespace

// The parameter hides the member here, but reload() reads the member, which is already filled. Its
// reply is discarded because the problems stay in the fields for model() to report.
WebApp::WebApp(WebOptions options) : options(std::move(options)) { reload(); }

WebApp::~WebApp() {
  // The simulator's and the traces' states belong to the session's checker.
  sim.reset();
  traces.clear();
  session.reset();
}

void WebApp::loadQueries() {
  queries.clear();
  // Both lists are emptied first, so an unset or unreadable query file leaves no queries from an
  // earlier load.
  queryProblems.clear();
  if (options.queryPath.empty()) return;
  std::ifstream file(options.queryPath, std::ios::binary);
  if (!file) {
    queryProblems.push_back(
        cli::Problem{options.queryPath, {}, "error", "cannot read the file", ""});
    return;
  }
  std::ostringstream content;
  content << file.rdbuf();
  const cli::QueryFile split = cli::splitQueries(content.str());
  for (const cli::QueryLine& line : split.properties) {
    queries.push_back(cli::QueryLine{line.line, cli::trimmed(line.text)});
  }
  // -1 means that every comment was closed. Otherwise the queries split off above are kept and the
  // problem is reported beside them.
  if (split.unterminatedComment != -1) {
    queryProblems.push_back(cli::Problem{options.queryPath,
                                         {split.unterminatedComment, -1},
                                         "error",
                                         "comment not closed: the rest of the file is ignored",
                                         ""});
  }
}

void WebApp::install(std::unique_ptr<cli::CheckSession> loaded) {
  // The order matters: assigning the session destroys the old checker, so whatever refers to it
  // must be gone by then. Once this method returns, sim is set whenever session is, which lets
  // simulator() test the session alone.
  sim.reset();
  traces.clear();
  session = std::move(loaded);
  modelData =
      view::modelJson(session->getChecker(), Quill::readModelDrawing(session->getModelText()));
  sim = std::make_unique<Simulator>(session->getChecker());
  stale = false;
}

Reply WebApp::reload() {
  loadQueries();
  auto loaded = std::make_unique<cli::CheckSession>();
  const bool ok = loaded->load(options.modelPath, options.checker, options.modelSizeLimit);
  // Taken before the session is moved or dropped, and on success too, so a good load also clears
  // the problems of an earlier failed one.
  problems = loaded->getProblems();
  if (ok) {
    install(std::move(loaded));
  } else {
    loaded.reset();
    // Only a failed load with an older model still installed counts as stale; with no session
    // there is nothing older to show.
    stale = session != nullptr;
    // Without a model that compiled, the document's own drawing shows where the problems are.
    if (!session) {
      std::ifstream file(options.modelPath, std::ios::binary);
      std::ostringstream content;
      if (file) content << file.rdbuf();
      if (content.str().size() <= options.modelSizeLimit) {
        modelData = view::drawingJson(Quill::readModelDrawing(content.str()));
      }
    }
  }
  return model();
}

Reply WebApp::model() {
  json list = json::array();
  // Problems of the model come before those of the query file in the one list.
  for (const cli::Problem& p : problems) list.push_back(cli::problemJson(p));
  for (const cli::Problem& p : queryProblems) list.push_back(cli::problemJson(p));
  json queryList = json::array();
  for (const cli::QueryLine& q : queries) queryList.push_back({{"line", q.line}, {"text", q.text}});
  const char* traceKind = "some";
  for (const auto& [name, value] : TRACE_KINDS) {
    if (value == options.checker.trace) traceKind = name;
  }
  return Reply{200, json{{"file", options.modelPath},
                         {"queriesFile", options.queryPath},
                         {"model", modelData.is_null() ? json(nullptr) : modelData},
                         {"problems", list},
                         {"queries", queryList},
                         {"traceKind", traceKind},
                         {"stale", stale}}};
}

Reply WebApp::noModel() const {
  return Reply{409, json{{"error", "no model is loaded: fix the problems and reload"}}};
}

// Runs one action on the simulator, then falls through to the common reply with the resulting
// state. A refused action returns early with 400 or 404 instead.
Reply WebApp::simulator(const std::string& action, const json& body) {
  if (!session) return noModel();
  // Back at the first step and forward at the last change nothing: the state is shown as is.
  if (action == "reset") {
    sim->reset();
  } else if (action == "back") {
    sim->back();
  } else if (action == "forward") {
    sim->forward();
  } else if (action == "fire") {
    const int64_t k = indexMember(body, "transition");
    if (k < 0) return badRequest("expected {\"transition\": index}");
    if (!sim->fire(static_cast<uint32_t>(k))) {
      return badRequest("no enabled transition " + std::to_string(k));
    }
  } else if (action == "goto") {
    const int64_t k = indexMember(body, "step");
    if (k < 0) return badRequest("expected {\"step\": index}");
    if (!sim->goTo(static_cast<uint32_t>(k))) return badRequest("no step " + std::to_string(k));
  } else if (action == "load") {
    const int64_t id = indexMember(body, "trace");
    // The lookup comes before the sign test but does no harm: ids count up from 1, so -1 finds
    // nothing.
    const auto found = traces.find(static_cast<int32_t>(id));
    if (id < 0 || found == traces.end()) return badRequest("no trace " + std::to_string(id));
    sim->load(found->second);
  } else if (!action.empty()) {
    return Reply{404, json{{"error", "no simulator action " + action}}};
  }
  return Reply{200, sim->toJson()};
}

// Malformed requests get 400 before the missing model gets 409. A new trace kind is put in place
// before the property is checked, and it stays in force for later checks and reloads.
Reply WebApp::check(const json& body) {
  if (!body.is_object() || !body.contains("property") || !body["property"].is_string()) {
    return badRequest("expected {\"property\": text}");
  }
  const std::string text = body["property"].get<std::string>();
  if (text.size() > options.propertySizeLimit) return badRequest("the property is too long");
  if (!session) return noModel();

  bool simulatorReset = false;
  if (body.contains("trace")) {
    std::optional<verifier::TraceKind> kind;
    for (const auto& [name, value] : TRACE_KINDS) {
      // A value that is not a string equals none of the names, so it is refused like an unknown
      // name.
      if (body["trace"] == name) kind = value;
    }
    if (!kind) return badRequest("the trace is some, shortest or fastest");
    // Naming the kind already in use skips the rebuild, so the simulator's position and the stored
    // traces survive.
    if (*kind != options.checker.trace) {
      // The trace kind is an option of the checker: rebuild it from the installed model's text.
      verifier::CheckerOptions changed = options.checker;
      changed.trace = *kind;
      // The simulator and the traces stay with the installed checker until the new one is
      // ready: a checker that cannot be built changes nothing.
      auto rebuilt = std::make_unique<cli::CheckSession>();
      if (!rebuilt->loadText(options.modelPath, session->getModelText(), changed)) {
        std::string why = "the checker cannot make that trace";
        if (!rebuilt->getProblems().empty()) why += ": " + rebuilt->getProblems().front().message;
        rebuilt.reset();
        return badRequest(why);
      }
      // Stored only after the rebuild succeeded, so that a refused kind is neither shown by
      // model() nor used by the next reload().
      options.checker = changed;
      install(std::move(rebuilt));
      simulatorReset = true;
    }
  }

  cli::PropertyReport report = session->check("property", 1, text, nullptr);
  json reply = cli::propertyJson(report);
  if (report.trace) {
    // The counter is not reset when a session is installed, so an id from before a rebuild cannot
    // pick out a newer trace.
    const int32_t id = nextTraceId++;
    // The JSON has to be made before the trace is moved into the map below.
    json trace = view::traceJson(*report.trace);
    trace["id"] = id;
    reply["trace"] = trace;
    traces.emplace(id, std::move(*report.trace));
    // The map is ordered by id, so its first entry is the oldest: storing id 33 beside 1 to 32
    // drops id 1. One insertion per check means one removal is enough.
    if (traces.size() > TRACE_LIMIT) traces.erase(traces.begin());
  } else if (!report.traceError.empty()) {
    reply["traceError"] = report.traceError;
  }
  if (simulatorReset) reply["simulatorReset"] = true;
  return Reply{200, reply};
}

}  // namespace web
