/*
 * Puts the web application behind an HTTP server. A request first passes an address check, then
 * goes either to an embedded file or to an API wrapper that parses the JSON body, takes the engine
 * lock and turns the application's reply into the response. Failures on the way get a JSON body
 * with an "error" text. The accepted addresses are known only once binding has fixed the port, so
 * bind() has to succeed before run() or address() is of use.
 */
#include "web/http_server.h"

#include "view/page_assets.h"

namespace web {

namespace {

void sendJson(httplib::Response& response, const Reply& reply) {
  response.status = reply.status;
  response.set_content(reply.body.dump(), "application/json");
}

void sendError(httplib::Response& response, int status, const std::string& message) {
  sendJson(response, Reply{status, json{{"error", message}}});
}

// The request's JSON body: an empty body is an empty object; anything else that is not JSON is
// a client mistake, answered by `error`.
bool parseBody(const httplib::Request& request, json& body, std::string& error) {
  // GET requests normally carry no body, so the calls behind them still receive an object in which
  // keys can be looked up.
  if (request.body.empty()) {
    body = json::object();
    return true;
  }
  // The parse error is caught here so that it becomes a 400; left to escape, it would reach the
  // exception handler and be answered with 500.
  try {
    body = json::parse(request.body);
    return true;
  } catch (const json::parse_error& e) {
    error = std::string("the request body is not JSON: ") + e.what();
    return false;
  }
}

}  // namespace

// Compares text only and resolves no name: any other spelling counts as not loopback.
bool isLoopback(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

HttpServer::HttpServer(WebApp& app, std::string host) : app(app), host(std::move(host)) {
  // A browser keeps several connections open at once, each holding a worker while it lives, so
  // there are a few workers; the engine's lock still serves the API requests in turn, and a
  // long verification makes the others wait.
  server.new_task_queue = [] { return new httplib::ThreadPool(8); };
  server.set_payload_max_length(BODY_LIMIT);
  route();
}

// Both ways of binding end in one number: a failure leaves `port` at -1 and `authorities` as it
// was. The names are built from the bound port, not the requested one, since 0 asks the system to
// choose.
int HttpServer::bind(int requested) {
  port = requested == 0 ? server.bind_to_any_port(host)
                        : (server.bind_to_port(host, requested) ? requested : -1);
  if (port <= 0) return -1;
  authorities.clear();
  const std::string suffix = ":" + std::to_string(port);
  if (isLoopback(host)) {
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) authorities.insert(name + suffix);
  } else {
    // A colon in the host marks an IPv6 literal, which needs brackets before a port: "fe80::1"
    // becomes "[fe80::1]:8080".
    authorities.insert((host.find(':') != std::string::npos ? "[" + host + "]" : host) + suffix);
  }
  return port;
}

bool HttpServer::run() { return server.listen_after_bind(); }

void HttpServer::stop() { server.stop(); }

std::string HttpServer::address() const {
  const std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return "http://" + name + ":" + std::to_string(port) + "/";
}

// Matches whole "host:port" strings. A missing Host reads as an empty string, which is not in the
// set, so it is refused; a missing Origin is accepted.
bool HttpServer::isAddressedHere(const httplib::Request& request) const {
  if (authorities.count(request.get_header_value("Host")) == 0) return false;
  if (!request.has_header("Origin")) return true;
  const std::string origin = request.get_header_value("Origin");
  return origin.rfind("http://", 0) == 0 && authorities.count(origin.substr(7)) != 0;
}

void HttpServer::route() {
  // Runs before a route is chosen, so the check covers the files as well as the API; Handled ends
  // the request there.
  server.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        if (isAddressedHere(request)) return httplib::Server::HandlerResponse::Unhandled;
        sendError(response, 403, "this server answers only requests for its own address");
        return httplib::Server::HandlerResponse::Handled;
      });
  server.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Cache-Control", "no-store");
  });

  const struct {
    const char* path;
    const char* asset;
    const char* type;
  } files[] = {{"/", "index.html", "text/html; charset=utf-8"},
               {"/index.html", "index.html", "text/html; charset=utf-8"},
               {"/style.css", "style.css", "text/css; charset=utf-8"},
               {"/app.js", "app.js", "text/javascript; charset=utf-8"}};
  for (const auto& file : files) {
    // The handler keeps a view, not a copy, so the embedded bytes must outlive the server.
    const std::string_view content = view::pageAsset(file.asset);
    const char* type = file.type;
    server.Get(file.path, [content, type](const httplib::Request&, httplib::Response& response) {
      response.set_content(content.data(), content.size(), type);
      response.set_header("Content-Security-Policy", "default-src 'self'");
    });
  }

  // Every API call runs under the engine's lock; a malformed body never reaches the app.
  auto api = [this](auto call) {
    // The closure holds its own copy of `call`, because `api` and its argument are gone once
    // route() returns.
    return [this, call](const httplib::Request& request, httplib::Response& response) {
      json body;
      std::string error;
      if (!parseBody(request, body, error)) {
        sendError(response, 400, error);
        return;
      }
      // Taken after parsing, so a slow or malformed body does not hold up the engine, and released
      // even when the call throws.
      std::lock_guard<std::mutex> lock(engine);
      sendJson(response, call(request, body));
    };
  };
  server.Get("/api/model",
             api([this](const httplib::Request&, const json&) { return app.model(); }));
  server.Post("/api/reload",
              api([this](const httplib::Request&, const json&) { return app.reload(); }));
  server.Get("/api/simulator", api([this](const httplib::Request&, const json& body) {
               return app.simulator("", body);
             }));
  server.Post(R"(/api/simulator/([a-z]+))",
              api([this](const httplib::Request& request, const json& body) {
                return app.simulator(request.matches[1].str(), body);
              }));
  server.Post("/api/check",
              api([this](const httplib::Request&, const json& body) { return app.check(body); }));

  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    // A body already written by sendError is more precise than the general texts below, so it
    // stays.
    if (!response.body.empty()) return;
    const int status = response.status;
    sendError(response, status,
              status == 413   ? "the request is larger than the limit of 1 MiB"
              : status == 404 ? "no such page"
                              : "the request cannot be served");
  });
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
        // The engine and the application throw only standard exceptions.
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& e) {
          sendError(response, 500, std::string("internal error: ") + e.what());
        }
      });
}

}  // namespace web
