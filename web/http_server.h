// The HTTP side of zelkova-web: serves the embedded page and routes the JSON API to the web
// application, one request at a time (the engine runs on one thread). It answers only requests
// addressed to itself: a Host header other than the address it listens on, or an Origin header
// of another site, is refused, so that a page elsewhere cannot drive the local server (nor
// reach it through a name that merely resolves to this machine).
#pragma once

#include <httplib.h>

#include <mutex>
#include <set>
#include <string>

#include "web/web_app.h"

namespace web {

class HttpServer {
public:
  // Request bodies larger than this are refused with 413.
  static constexpr size_t BODY_LIMIT = 1u << 20;

  // `app` (not owned) must outlive the server.
  HttpServer(WebApp& app, std::string host);

  // Binds the host and `port` (0: any free port); the port bound, or -1 when it cannot.
  int bind(int port);
  // Serves until stop() is called (from another thread); false when serving failed.
  bool run();
  void stop();

  // The address to open in a browser, once bound.
  std::string address() const;

private:
  // Whether the request's Host and Origin name this server.
  bool isAddressedHere(const httplib::Request& request) const;
  void route();

  WebApp& app;
  std::string host;
  int port = -1;
  std::set<std::string> authorities;  // "host:port" forms that name this server
  std::mutex engine;                  // the engine is not reentrant
  httplib::Server server;
};

// Whether a --host value listens on the loopback interface only.
bool isLoopback(const std::string& host);

}  // namespace web
