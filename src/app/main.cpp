#include "app/program.h"

int main() {
  return vonkel::app::RunProgram();
}
