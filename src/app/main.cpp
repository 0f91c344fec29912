/*
 * Prints the information text and exits with 0 when the arguments ask for it; otherwise hands over
 * to RunProgram.
 */
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (std::optional<std::string> text = vonkel::app::InformationAsked(arguments)) {
    std::fputs(text->c_str(), stdout);
    return 0;
  }
  return vonkel::app::RunProgram();
}
