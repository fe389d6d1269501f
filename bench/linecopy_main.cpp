// The line-copy baseline: reads a file with the system's own line reader and writes every
// line with CR LF, nothing else. The floor for formatting: what reading and writing alone
// cost, so that bench/run-benchmarks can tell how much the engine adds on top.
//
//   kolvex_linecopy INPUT OUTPUT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/exit.h"
#include "platform/text_files.h"

int main(int argc, char** argv) {
  using namespace kolvex;
  if (argc != 3) {
    std::fprintf(stderr, "usage: kolvex_linecopy INPUT OUTPUT\n");
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    std::perror(argv[1]);
    return 2;
  }
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    std::perror(argv[2]);
    return 2;
  }
  try {
    TextReader input(in, CountedString(argv[1]));
    TextWriter output(out, CountedString(argv[2]));
    while (!input.AtEnd()) output.WriteLine(input.NextLine());
    input.Close();
    output.Close();
  } catch (const RunTimeError& error) {
    std::fprintf(stderr, "%s\n", error.message.c_str());
    return error.code;
  }
  return 0;
}
