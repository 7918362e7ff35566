// kartuvo: keeps the catalogue of a collection of MSX cartridge ROM images.
#include <string>

#include "run.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return kartuvo::runProgram(tail);
}
