// The program's entry: picks the start mode and runs it.
#include <cstdio>

#include "app/diag.h"
#include "app/paths.h"

int main(int argc, char** argv) {
  (void)app::exePath();
  app::startLogFile();
  app::logf(app::kInfo, "Lumastrider starting");
  return 0;
}
