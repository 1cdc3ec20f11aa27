// The JSON API through real HTTP requests to a server on the loopback interface: drawing,
// simulating, verifying and replaying traces, refusals of foreign pages and oversized requests,
// and reloading a broken model without losing the installed one.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "property/checker_options.h"
#include "web/http_server.h"
#include "web/web_app.h"

namespace web {
namespace {

// P sends on go to Q once x >= 1 and may reset x in a forever (so E[] not P.b has a cycle);
// Q has no coordinates, so the page lays it out itself.
const char* const MODEL = R"(<nta>
  <declaration>chan go; int n;</declaration>
  <template><name x="0" y="0">P</name><declaration>clock x;</declaration>
    <location id="a" x="10" y="20"><name x="0" y="0">a</name>
      <label kind="invariant" x="0" y="40">x &lt;= 2</label></location>
    <location id="b" x="150" y="20"><name>b</name></location>
    <init ref="a"/>
    <transition><source ref="a"/><target ref="b"/>
      <label kind="guard" x="60" y="0">x &gt;= 1</label>
      <label kind="synchronisation" x="60" y="10">go!</label>
      <label kind="assignment">n = n + 1</label></transition>
    <transition><source ref="a"/><target ref="a"/>
      <label kind="guard">x == 2</label><label kind="assignment">x = 0</label>
      <nail x="0" y="-30"/><nail x="20" y="-30"/></transition>
  </template>
  <template><name>Q</name>
    <location id="c"><name>a</name></location><location id="d"><name>b</name></location>
    <init ref="c"/>
    <transition><source ref="c"/><target ref="d"/><label kind="synchronisation">go?</label></transition>
  </template>
  <system>system P, Q;</system>
</nta>)";

// The same model with an unknown name in P's guard (line 9 of the file).
std::string brokenModel() {
  std::string text = MODEL;
  // The 9 characters replaced are the guard as the XML spells it, with ">" escaped; its first
  // occurrence is in P's first transition.
  text.replace(text.find("x &gt;= 1"), 9, "x &gt;= nosuch");
  return text;
}

void writeFile(const std::string& path, const std::string& text) {
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before a
  // request can make the application read the file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Gives each test its own directory, application and server on a free port, with the server
// running in a second thread and the client in the test's thread. Tests may rewrite the model
// file, since the next test starts from a new one.
class HttpApi : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place with the name it picked.
    char dir[] = "/tmp/zk-web-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    directory = dir;
    modelPath = directory + "/model.xml";
    queryPath = directory + "/model.q";
    writeFile(modelPath, MODEL);
    writeFile(queryPath, "E<> P.b and Q.b  // both move\nA[] n == 0\n");
    WebOptions options;
    options.modelPath = modelPath;
    options.queryPath = queryPath;
    options.checker.reuse = true;
    options.checker.trace = verifier::TraceKind::SOME;
    // The server keeps a reference to the application, so the application is created first and,
    // being declared first, destroyed last.
    app = std::make_unique<WebApp>(options);
    server = std::make_unique<HttpServer>(*app, "127.0.0.1");
    // Binding happens in this thread so that the port is known before the client is made; 0 avoids
    // clashes with other programs.
    port = server->bind(0);
    ASSERT_GT(port, 0);
    // run() blocks until stop(), hence the thread.
    serving = std::thread([this] { server->run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    while (!client->Get("/api/model")) std::this_thread::yield();  // until it listens
  }
  void TearDown() override {
    // The tests for null and joinable matter when SetUp ended early at a failed assertion. The
    // thread must be joined before the fixture goes, since destroying a joinable std::thread ends
    // the program.
    if (server) server->stop();
    if (serving.joinable()) serving.join();
    std::remove(modelPath.c_str());
    std::remove(queryPath.c_str());
    // rmdir removes only an empty directory, so the files have to go first.
    rmdir(directory.c_str());
  }

  // A request's status and JSON body; the body of a reply that is no JSON is null.
  struct Answer {
    int status = 0;
    json body;
  };
  Answer get(const std::string& path) { return answer(client->Get(path.c_str())); }
  Answer post(const std::string& path, const json& body) {
    return answer(client->Post(path.c_str(), body.dump(), "application/json"));
  }
  static Answer answer(const httplib::Result& result) {
    Answer a;
    // No response at all leaves status 0, which no expected status equals.
    if (!result) return a;
    a.status = result->status;
    // With exceptions switched off, text that is not JSON gives a discarded value, which is then
    // turned into null.
    a.body = json::parse(result->body, nullptr, false);
    if (a.body.is_discarded()) a.body = nullptr;
    return a;
  }
  // The location indices, one per process in system order, of the state at the cursor: [1, 1]
  // means that P and Q are both in their second location, b.
  static json locations(const json& sim) {
    return sim["steps"][sim["cursor"].get<int>()]["state"]["locations"];
  }

  std::string directory, modelPath, queryPath;
  std::unique_ptr<WebApp> app;
  std::unique_ptr<HttpServer> server;
  int port = -1;
  std::thread serving;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(HttpApi, ServesThePageAndTheModelWithItsDrawing) {
  const httplib::Result page = client->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<script src=\"app.js\"></script>"), std::string::npos);
  const httplib::Result script = client->Get("/app.js");
  ASSERT_TRUE(script);
  // Compares only the start of the header, because a charset follows the type.
  EXPECT_EQ(script->get_header_value("Content-Type").rfind("text/javascript", 0), 0u);

  const Answer model = get("/api/model");
  ASSERT_EQ(model.status, 200);
  EXPECT_EQ(model.body["problems"].size(), 0u);
  ASSERT_EQ(model.body["queries"].size(), 2u);
  EXPECT_EQ(model.body["queries"][0]["text"], "E<> P.b and Q.b");  // the comment goes
  EXPECT_EQ(model.body["queries"][1]["line"], 2);
  const json& processes = model.body["model"]["processes"];
  ASSERT_EQ(processes.size(), 2u);
  const json& p = processes[0];
  EXPECT_EQ(p["locations"][0]["x"], 10);
  EXPECT_EQ(p["locations"][0]["invariant"], "x <= 2");
  EXPECT_EQ(p["locations"][0]["invariantY"], 40);
  // Paths count elements from 1, while the JSON arrays count from 0.
  EXPECT_EQ(p["locations"][0]["path"], "/nta/template[1]/location[1]");
  EXPECT_EQ(p["edges"][0]["sync"], "go!");
  // A label's position is a pair of x and y, taken from the guard's attributes.
  EXPECT_EQ(p["edges"][0]["labels"]["guard"], json::array({60, 0}));
  EXPECT_EQ(p["edges"][1]["nails"].size(), 2u);
  // Q's locations carry no coordinates in the file, and the reply leaves the keys out rather than
  // inventing zeros.
  EXPECT_FALSE(processes[1]["locations"][0].contains("x"));
  EXPECT_EQ(processes[1]["edges"][0]["sync"], "go?");
}

TEST_F(HttpApi, SimulatesWithTheEnginesTransitions) {
  Answer sim = get("/api/simulator");
  ASSERT_EQ(sim.status, 200);
  EXPECT_EQ(locations(sim.body), json::array({0, 0}));
  // Time has already passed in the first state: x starts at 0 and may grow until the invariant
  // stops it at 2.
  EXPECT_EQ(sim.body["steps"][0]["state"]["zone"], "P.x <= 2");
  // The synchronisation on go and P's reset loop.
  const json transitions = sim.body["transitions"];
  ASSERT_EQ(transitions.size(), 2u);
  // The order of the transitions is not assumed. The synchronisation is the one with two edges, a
  // sender's and a receiver's; the loop has one, so it is the other index of the two.
  const int sync = transitions[0]["edges"].size() == 2 ? 0 : 1;
  const int loop = 1 - sync;
  // Fails if neither transition has two edges, in which case `sync` would have defaulted to 1.
  ASSERT_EQ(transitions[sync]["edges"].size(), 2u);
  // The sending edge is listed before the receiving one.
  EXPECT_EQ(transitions[sync]["edges"][0]["sync"], "go!");

  sim = post("/api/simulator/fire", {{"transition", sync}});
  ASSERT_EQ(sim.status, 200);
  EXPECT_EQ(locations(sim.body), json::array({1, 1}));
  EXPECT_EQ(sim.body["steps"][1]["edges"], transitions[sync]["edges"]);
  // The sender's assignment n = n + 1 takes n from 0 to 1.
  EXPECT_EQ(sim.body["steps"][1]["state"]["variables"], json::array({json::array({"n", 1})}));
  EXPECT_EQ(sim.body["transitions"].size(), 0u);  // nothing left to do

  EXPECT_EQ(locations(post("/api/simulator/back", json::object()).body), json::array({0, 0}));
  EXPECT_EQ(locations(post("/api/simulator/forward", json::object()).body), json::array({1, 1}));
  EXPECT_EQ(post("/api/simulator/goto", {{"step", 0}}).body["cursor"], 0);
  // Firing after going back drops the steps after the cursor.
  sim = post("/api/simulator/fire", {{"transition", loop}});
  // The initial state and the loop's target; the state reached by the synchronisation is gone.
  ASSERT_EQ(sim.body["steps"].size(), 2u);
  EXPECT_EQ(locations(sim.body), json::array({0, 0}));
  // The loop fires at x == 2 and resets x to 0, after which time may again pass up to 2.
  EXPECT_EQ(sim.body["steps"][1]["state"]["zone"], "P.x <= 2");
  EXPECT_EQ(post("/api/simulator/reset", json::object()).body["steps"].size(), 1u);
}

TEST_F(HttpApi, VerifiesAndLoadsTracesIntoTheSimulator) {
  Answer result = post("/api/check", {{"property", "E<> P.b and Q.b"}});
  ASSERT_EQ(result.status, 200);
  EXPECT_EQ(result.body["verdict"], "holds");
  EXPECT_GT(result.body["explored"].get<int>(), 0);
  ASSERT_TRUE(result.body.contains("trace"));
  const json trace = result.body["trace"];
  // A reachability witness is a finite path, so it has no cycle and reports -1.
  EXPECT_EQ(trace["cycleStart"], -1);
  const size_t steps = trace["steps"].size();
  // The last state must satisfy the property, with both processes in b.
  EXPECT_EQ(trace["steps"][steps - 1]["state"]["locations"], json::array({1, 1}));

  // The trace is named by the id that the check returned, so the client does not send the steps
  // back.
  const Answer loaded = post("/api/simulator/load", {{"trace", trace["id"]}});
  ASSERT_EQ(loaded.status, 200);
  // The loaded steps equal those of the check's reply, edges and states alike.
  EXPECT_EQ(loaded.body["steps"], trace["steps"]);
  EXPECT_EQ(loaded.body["cursor"], 0);

  // A liveness witness: P loops in a for ever.
  result = post("/api/check", {{"property", "E[] not P.b"}});
  EXPECT_EQ(result.body["verdict"], "holds");
  ASSERT_TRUE(result.body.contains("trace"));
  // A path that avoids P.b for ever has to repeat, so a step index takes the place of -1.
  EXPECT_GE(result.body["trace"]["cycleStart"].get<int>(), 0);
  EXPECT_GE(post("/api/simulator/load", {{"trace", result.body["trace"]["id"]}})
                .body["cycleStart"]
                .get<int>(),
            0);

  // A shortest trace asks for another checker: the simulator starts again.
  result = post("/api/check", {{"property", "A[] n == 0"}, {"trace", "shortest"}});
  EXPECT_EQ(result.body["verdict"], "does not hold");
  EXPECT_EQ(result.body["simulatorReset"], true);
  // The shortest counterexample is one synchronisation, which makes n equal to 1: the initial
  // state and its successor.
  EXPECT_EQ(result.body["trace"]["steps"].size(), 2u);
  // The kind asked for in one check stays the application's current kind afterwards.
  EXPECT_EQ(get("/api/model").body["traceKind"], "shortest");
}

// Sends bad requests one after another to the same server. The 400 cases have a known path with
// unusable content. For the 404 cases, "jump" fits the simulator's route pattern and is refused
// behind it, while "/api/nothing" fits no route and gets its body from the error handler.
TEST_F(HttpApi, ClientMistakesGetAJsonErrorAndTheServerGoesOn) {
  const struct {
    const char* path;
    const char* body;
    int status;
  } cases[] = {
      {"/api/check", "{\"property\": 3}", 400},
      {"/api/check", "not json", 400},
      {"/api/check", "{\"property\": \"E<> P.b\", \"trace\": \"longest\"}", 400},
      {"/api/simulator/fire", "{\"transition\": 7}", 400},
      {"/api/simulator/fire", "{\"transition\": -1}", 400},
      {"/api/simulator/fire", "{\"transition\": 4294967296}", 400},  // not 0 in 32 bits
      {"/api/simulator/goto", "{}", 400},
      {"/api/simulator/load", "{\"trace\": 99}", 400},
      {"/api/simulator/jump", "{}", 404},
      {"/api/nothing", "{}", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body);
    const Answer a = answer(client->Post(c.path, c.body, "application/json"));
    EXPECT_EQ(a.status, c.status);
    // Holds only if the body parsed as a JSON object, so a plain error page would fail here.
    EXPECT_TRUE(a.body.contains("error"));
  }
  // A property with a syntax error is a verdict of its own, with its position.
  const Answer bad = post("/api/check", {{"property", "E<> P.b and and"}});
  // The request itself was well formed, so the status is 200 and the failure is told in the
  // verdict.
  ASSERT_EQ(bad.status, 200);
  EXPECT_EQ(bad.body["verdict"], "error");
  ASSERT_FALSE(bad.body["errors"].empty());
  EXPECT_EQ(bad.body["errors"][0]["line"], 1);
  // The error lies at a later word, so a column of 1 would mean that the position was lost.
  EXPECT_GT(bad.body["errors"][0]["column"].get<int>(), 1);
  EXPECT_EQ(get("/api/simulator").status, 200);
}

// Varies one header at a time against the server's own address; the first row is the control with
// neither header set by the test.
TEST_F(HttpApi, RefusesForeignPagesAndOversizedRequests) {
  const struct {
    const char* host;    // null: the client's own
    const char* origin;  // null: none
    int status;
  } cases[] = {
      {nullptr, nullptr, 200},
      {"localhost", nullptr, 200},  // with the port added below
      {"evil.example", nullptr, 403},
      {"127.0.0.1:1", nullptr, 403},
      {nullptr, "http://evil.example", 403},
      {nullptr, "null", 403},
      {nullptr, "http://127.0.0.1", 403},  // another port is another site
      {nullptr, "http://localhost", 200},  // with the port added below
  };
  // The port is chosen at run time, so the table cannot hold it; the two localhost rows are
  // completed here.
  const std::string suffix = ":" + std::to_string(port);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host ? c.host : "-") + " " + (c.origin ? c.origin : "-"));
    httplib::Headers headers;
    if (c.host) {
      const std::string host = c.host;
      headers.emplace("Host", host == "localhost" ? host + suffix : host);
    }
    if (c.origin) {
      const std::string origin = c.origin;
      headers.emplace("Origin", origin == "http://localhost" ? origin + suffix : origin);
    }
    const Answer a =
        answer(client->Post("/api/simulator/reset", headers, "{}", "application/json"));
    EXPECT_EQ(a.status, c.status);
    if (c.status == 403) {
      EXPECT_TRUE(a.body.contains("error"));
    }
  }
  // One byte over the limit: 1,048,577 spaces. The refusal must come from the size, since a body
  // of spaces within the limit would be answered with 400.
  const Answer large = answer(
      client->Post("/api/check", std::string(HttpServer::BODY_LIMIT + 1, ' '), "application/json"));
  EXPECT_EQ(large.status, 413);
  // The refusal must not keep the same client from being served again.
  EXPECT_EQ(get("/api/model").status, 200);
}

TEST_F(HttpApi, ReloadKeepsTheInstalledModelWhileTheFileHasErrors) {
  const json transitions = get("/api/simulator").body["transitions"];
  // Fires the synchronisation, again found by its two edges, so that the simulator stands at [1,
  // 1]. That differs from a fresh start, and the later checks can tell whether it was kept.
  post("/api/simulator/fire", {{"transition", transitions[0]["edges"].size() == 2 ? 0 : 1}});
  writeFile(modelPath, brokenModel());
  Answer reloaded = post("/api/reload", json::object());
  // Errors in the model file are part of a normal reply, not a failed request.
  ASSERT_EQ(reloaded.status, 200);
  EXPECT_TRUE(reloaded.body["stale"].get<bool>());
  ASSERT_FALSE(reloaded.body["problems"].empty());
  const json& problem = reloaded.body["problems"][0];
  EXPECT_EQ(problem["severity"], "error");
  EXPECT_EQ(problem["line"], 9);
  EXPECT_EQ(problem["path"], "/nta/template[1]/transition[1]/label[1]");
  EXPECT_EQ(reloaded.body["model"]["processes"].size(), 2u);  // still the old one
  // Still simulating and verifying the model installed before.
  EXPECT_EQ(locations(get("/api/simulator").body), json::array({1, 1}));
  // Q reaches b through the synchronisation, whose guard is broken only in the file, so this
  // verdict comes from the installed model.
  EXPECT_EQ(post("/api/check", {{"property", "E<> Q.b"}}).body["verdict"], "holds");

  writeFile(modelPath, MODEL);
  reloaded = post("/api/reload", json::object());
  EXPECT_FALSE(reloaded.body["stale"].get<bool>());
  EXPECT_TRUE(reloaded.body["problems"].empty());
  // A successful reload installs a new model, so the simulator is back at its initial state.
  EXPECT_EQ(locations(get("/api/simulator").body), json::array({0, 0}));
}

// Calls the application directly, without HTTP, because it needs options other than the fixture's.
TEST_F(HttpApi, ATraceKindTheCheckerCannotMakeChangesNothing) {
  WebOptions options;
  options.modelPath = modelPath;
  options.checker.trace = verifier::TraceKind::SOME;
  options.checker.extrapolation = verifier::Extrapolation::DIFFERENCE;  // a fastest trace needs LU
  WebApp forced(options);
  // Moves the simulator to a second step, so that an unwanted reset would show in the step count
  // below.
  ASSERT_EQ(forced.simulator("fire", {{"transition", 0}}).status, 200);
  const Reply refused = forced.check({{"property", "E<> P.b"}, {"trace", "fastest"}});
  EXPECT_EQ(refused.status, 400);
  // The message has to name the extrapolation that is needed, so that the user can tell why the
  // kind was refused.
  EXPECT_NE(refused.body["error"].get<std::string>().find("LU"), std::string::npos);
  EXPECT_EQ(forced.model().body["traceKind"], "some");
  // Two steps remain, the initial state and the one fired above: the refused check did not replace
  // the simulator.
  EXPECT_EQ(forced.simulator("", json::object()).body["steps"].size(), 2u);
  // Without a "trace" key the check uses the kind still in force and works as before.
  EXPECT_EQ(forced.check({{"property", "E<> P.b"}}).body["verdict"], "holds");
}

// Starts an application on a broken file, so unlike the reload test there is no earlier model to
// fall back on.
TEST_F(HttpApi, AModelThatNeverCompiledIsDrawnFromItsDocument) {
  const std::string brokenPath = directory + "/broken.xml";
  writeFile(brokenPath, brokenModel());
  WebOptions options;
  options.modelPath = brokenPath;
  WebApp broken(options);
  const Reply model = broken.model();
  EXPECT_EQ(model.body["problems"][0]["path"], "/nta/template[1]/transition[1]/label[1]");
  const json& drawn = model.body["model"];
  // Tells the page that it is given the templates as written and not the processes of a compiled
  // system.
  EXPECT_TRUE(drawn["templatesOnly"].get<bool>());
  ASSERT_EQ(drawn["processes"].size(), 2u);
  EXPECT_EQ(drawn["processes"][0]["edges"][0]["guard"], "x >= nosuch");  // as written
  EXPECT_EQ(drawn["processes"][0]["edges"][0]["path"], "/nta/template[1]/transition[1]");
  // With nothing compiled, simulating and checking are both refused with 409, while the drawing
  // above is still served.
  EXPECT_EQ(broken.simulator("", json::object()).status, 409);
  EXPECT_EQ(broken.check({{"property", "E<> P.b"}}).status, 409);
  // TearDown removes only its own two files, and a third would keep rmdir from removing the
  // directory.
  std::remove(brokenPath.c_str());
}

}  // namespace
}  // namespace web
