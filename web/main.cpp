// zelkova-web: serves a page that draws a model's automata, runs the symbolic simulator and
// verifies properties, for one model and query file given on the command line. Listens on the
// loopback interface unless --host says otherwise; Ctrl-C stops it.

#include <CLI/CLI.hpp>

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <map>
#include <thread>

#include "base/version.h"
#include "cli/verify_options.h"
#include "web/http_server.h"
#include "web/web_app.h"

int main(int argc, char** argv) {
  web::WebOptions options;
  options.checker = cli::defaultVerifyOptions().checker;
  options.checker.trace = verifier::TraceKind::SOME;
  int port = 8080;
  std::string host = "127.0.0.1";

  CLI::App app{"Serves a page that draws the model's automata, simulates it and verifies its "
               "properties; open the address it prints in a browser.",
               "zelkova-web"};
  app.set_version_flag("--version", std::string("zelkova-web ") + ZK_VERSION);
  app.add_option("model", options.modelPath, "the model (an XML document)")->required();
  app.add_option("queries", options.queryPath, "the query file, one property per line");
  app.add_option("--port", port, "the port to listen on (0: any free port)")
      ->check(CLI::Range(0, 65535));
  app.add_option("--host", host,
                 "the address to listen on; the default, 127.0.0.1, serves this machine only");
  app.add_option("--trace", options.checker.trace,
                 "the diagnostic trace to find: some, shortest or fastest")
      ->transform(CLI::CheckedTransformer(
          std::map<std::string, verifier::TraceKind>{{"some", verifier::TraceKind::SOME},
                                                     {"shortest", verifier::TraceKind::SHORTEST},
                                                     {"fastest", verifier::TraceKind::FASTEST}}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 3;
  }

  // Ctrl-C and termination are taken by a thread of their own, which stops the server; every
  // thread started later inherits the blocked signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  web::WebApp webApp(options);
  web::HttpServer server(webApp, host);
  if (server.bind(port) < 0) {
    std::cerr << "zelkova-web: cannot listen on " << host << " port " << port
              << " (is it in use? --port 0 takes any free port)\n";
    return 3;
  }
  std::cout << "zelkova-web: serving " << options.modelPath << " at " << server.address()
            << " (Ctrl-C stops)" << std::endl;
  if (!web::isLoopback(host)) {
    std::cerr << "zelkova-web: listening on " << host
              << ": anyone who can reach this address can run verifications\n";
  }

  std::atomic<bool> signalled{false};
  std::thread stopper([&server, &stopSignals, &signalled] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    signalled = true;
    server.stop();
  });
  const bool served = server.run();
  // When serving ended by itself, the waiting thread is woken by a signal of our own.
  if (!signalled) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return served ? 0 : 1;
}
