// deskloop-scenario [FILE]: runs a scenario on the simulated platform and
// prints its trace. Without FILE the scenario is read from standard input.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/scenario/scenario_runner.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: deskloop-scenario [FILE]\n";
    return 2;
  }
  std::string text;
  if (argc == 2) {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::cerr << "deskloop-scenario: cannot read " << argv[1] << '\n';
      return 2;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  return deskloop::scenario::RunScenarioText(text, std::cout, std::cerr);
}
