// The command line of kolvex. Everything the run needs comes from its dialogs and kolvex.cfg,
// so the command line only asks for the help or the version; a program that silently
// started full screen over an argument it did not understand would leave the user guessing.
#include "run/program_arguments.h"

#include "util/kamenicky.h"

#ifndef KOLVEX_VERSION
#define KOLVEX_VERSION "0"
#endif

namespace kolvex {

namespace {

constexpr int kExitRefused = 2;

// The help as the user reads it, line by line (each line a text of the code page).
std::string HelpText() {
  static constexpr CountedString kLines[] = {
      kam("kolvex - interaktivní formátovač zdrojových textů v Pascalu"),
      kam("Použití: kolvex [--help | --version]"),
      kam(""),
      kam("Program se ovládá klávesnicí na celé obrazovce terminálu, který musí mít"),
      kam("alespoň 80 x 25 znaků a umět umístit kurzor. Vstupní a výstupní soubor,"),
      kam("soubor se slovy, soubor se znaky a volby formátování zadáte v úvodních"),
      kam("dialozích. Soubor kolvex.cfg v adresáři, ze kterého program spustíte,"),
      kam("může na 1. řádku uvést soubor se slovy a na 2. řádku soubor se znaky."),
      kam("Dávkové formátování bez obrazovky nabízí kolvexfmt."),
      kam(""),
      kam("Volby:"),
      kam("  -h, --help   vypíše tuto nápovědu"),
      kam("  --version    vypíše verzi"),
      kam(""),
      kam("Návod a podrobnosti: man kolvex"),
  };
  std::string text;
  for (const CountedString& line : kLines) text += Utf8(line) + "\n";
  return text;
}

// The argument as it can stand in one line on the terminal: control bytes would break the
// line or move the cursor, so they show as "?".
std::string Printable(const std::string& argument) {
  std::string text;
  for (char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return text;
}

}  // namespace

std::string KolvexVersionText() { return std::string("kolvex ") + KOLVEX_VERSION; }

ProgramArguments ReadProgramArguments(const std::vector<std::string>& args) {
  ProgramArguments result;
  if (args.empty()) {
    result.run = true;
    return result;
  }
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    result.out = HelpText();
    return result;
  }
  if (args.size() == 1 && args[0] == "--version") {
    result.out = KolvexVersionText() + "\n";
    return result;
  }
  const std::string& refused = args[0] == "--help" || args[0] == "-h" || args[0] == "--version" ? args[1] : args[0];
  result.exitCode = kExitRefused;
  result.err = "kolvex: " + Utf8(kam("nečekaný argument")) + " '" + Printable(refused) + "'; " +
               Utf8(kam("použití: kolvex [--help | --version]")) + "\n";
  return result;
}

}  // namespace kolvex
