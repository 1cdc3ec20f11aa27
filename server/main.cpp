// zelkova-server: the verification server, driven by a client over standard input and output.

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "server/channel.h"
#include "server/server.h"

int main() {
  // The random search order draws from the C library's generator.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  server::Channel channel(stdin, stdout);
  server::Server zelkova(channel);
  return zelkova.run();
}
