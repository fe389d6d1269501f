// The program kolvex: the terminal around the run.
#include "run/run_control.h"

int main() { return kolvex::RunKolvex().exitCode; }
