// The command line through CLI11, with the help in Czech. Every value is checked here, so
// a run never starts with a setting the engine does not know (the ranges are those of the
// interactive program's questions), and every refusal ends with exit code 2.
#include "fmt/fmt_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>

#include "fmt/messages.h"

#ifndef KOLVEX_VERSION
#define KOLVEX_VERSION "0"
#endif

namespace kolvex {

namespace {

constexpr int kExitRefused = 2;
constexpr int kClassicMaxLine = 137;  // the interactive program's limit
constexpr int kModernMaxLine = 1000;

// A whole number low..high written in decimal digits only, as the interactive program's
// number prompts accept it (060 is 60).
CLI::Validator NumberInRange(int low, int high) {
  const std::string range = std::to_string(low) + ".." + std::to_string(high);
  return CLI::Validator(
      [low, high, range](std::string& text) -> std::string {
        int value = -1;
        const bool digits = !text.empty() && text.size() <= 4 &&
                            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) std::from_chars(text.data(), text.data() + text.size(), value);
        if (digits && value >= low && value <= high) {
          text = std::to_string(value);  // CLI11 would read a leading 0 as octal
          return {};
        }
        return Utf8(kam("hodnota ")) + text + Utf8(kam(" není celé číslo z rozsahu ")) + range;
      },
      range);
}

CLI::Validator LineEndName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text == "keep" || text == "crlf" || text == "lf") return {};
        return Utf8(kam("hodnota ")) + text + Utf8(kam(" není keep, crlf ani lf"));
      },
      "");
}

CLI::Validator LineRangeText() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (ParseLineRange(text)) return {};
        return Utf8(kam("hodnota ")) + text + Utf8(kam(" není rozsah řádků A:B s 1 <= A <= B"));
      },
      "");
}

CLI::Validator EncodingName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (EncodingFromName(text)) return {};
        return Utf8(kam("hodnota ")) + text + Utf8(kam(" není utf-8, kamenicky, cp1250, cp852 ani latin1"));
      },
      "");
}

CLI::Validator DialectName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text == "classic" || text == "modern") return {};
        return Utf8(kam("hodnota ")) + text + Utf8(kam(" není classic ani modern"));
      },
      "");
}

LineEnds LineEndsFromName(const std::string& name) {
  if (name == "crlf") return LineEnds::CrLf;
  if (name == "lf") return LineEnds::Lf;
  return LineEnds::Keep;
}

void NameTheLabelsInCzech(CLI::App& app) {
  auto formatter = std::make_shared<CLI::Formatter>();
  formatter->label("Usage", Utf8(kam("Použití")));
  formatter->label("OPTIONS", Utf8(kam("VOLBY")));
  formatter->label("Positionals", Utf8(kam("Argumenty")));
  formatter->label("Excludes", Utf8(kam("Vylučuje")));
  formatter->label("Needs", Utf8(kam("Vyžaduje")));
  formatter->column_width(26);
  app.formatter(formatter);
}

// The combinations that make no sense; CLI11 would name them in English.
std::string CombinationProblem(const FmtOptions& options) {
  if (options.inPlace && (!options.outputPath.empty() || options.check || options.diff)) {
    return Utf8(kam("-i nelze spojit s -o, --check ani --diff"));
  }
  if (!options.outputPath.empty() && (options.check || options.diff)) {
    return Utf8(kam("-o nelze spojit s --check ani --diff"));
  }
  if (options.backup && options.noBackup) return Utf8(kam("--backup nelze spojit s --no-backup"));
  if (options.backup && !options.inPlace) return Utf8(kam("--backup platí jen s -i"));
  // Without --dialect, the dialect may yet come from a configuration file, which checks.
  if (options.given.dialect && options.dialect == Dialect::Classic && options.maxLineLength > kClassicMaxLine) {
    return "--max-line: " + Utf8(kam("hodnota ")) + std::to_string(options.maxLineLength) +
           Utf8(kam(" je nad 137, což umí jen --dialect modern"));
  }
  if (options.noBackup && !options.inPlace) return Utf8(kam("--no-backup platí jen s -i"));
  if (options.configPath && options.noConfig) return Utf8(kam("--config nelze spojit s --no-config"));
  const bool standardInput =
      options.paths.empty() || (options.paths.size() == 1 && options.paths.front() == "-");
  if (options.stdinFilepath && !standardInput) {
    return Utf8(kam("--stdin-filepath platí jen pro standardní vstup (bez PATH nebo s -)"));
  }
  if (options.printConfigPath && (!options.paths.empty() || options.inPlace || options.check || options.diff ||
                                  !options.outputPath.empty())) {
    return Utf8(kam("--print-config nic neformátuje; nelze ho spojit s PATH, -i, -o, --check ani --diff"));
  }
  if (options.inPlace && (options.paths.empty() ||
                          std::find(options.paths.begin(), options.paths.end(), "-") != options.paths.end())) {
    return Utf8(kam("standardní vstup nelze upravit na místě; -i potřebuje soubory"));
  }
  if (!options.lines.empty() && options.paths.size() > 1) {
    return Utf8(kam("--lines platí jen pro jeden soubor"));
  }
  if (options.lsp && (options.inPlace || options.check || options.diff || !options.outputPath.empty() ||
                      !options.paths.empty() || !options.lines.empty())) {
    return Utf8(kam("--lsp nelze spojit s PATH, -i, -o, --check, --diff ani --lines"));
  }
  return {};
}

std::string RefusalLine(const std::string& problem) {
  return "kolvexfmt: " + problem + "\n" + Utf8(kam("Nápověda: kolvexfmt --help")) + "\n";
}

}  // namespace

std::string VersionText() { return std::string("kolvexfmt ") + KOLVEX_VERSION; }

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  FmtOptions& options = result.options;
  int tabSize = options.tabSize;
  int maxLineLength = options.maxLineLength;
  std::string lineEnds = "keep";
  std::string dialect = "modern";
  std::string wordsPath, separatorsPath;
  std::vector<std::string> lineRanges;

  CLI::App app(Utf8(kam("kolvexfmt - dávkový formátovač zdrojových textů v Pascalu (KOLVEX bez obrazovky)")),
               "kolvexfmt");
  NameTheLabelsInCzech(app);
  app.allow_extras();
  app.option_defaults()->group(Utf8(kam("Volby")));
  app.set_help_flag("-h,--help", Utf8(kam("vypíše tuto nápovědu")));
  app.set_version_flag("--version", VersionText(), Utf8(kam("vypíše verzi")));

  app.add_option("PATH", options.paths,
                 Utf8(kam("soubor, nebo adresář prohledaný do hloubky (.pas .pp .inc .dpr .lpr .dpk); "
                          "bez PATH nebo s - čte standardní vstup a píše na standardní výstup")))
      ->type_name("")
      ->group(Utf8(kam("Argumenty")));
  app.add_flag("-i,--in-place", options.inPlace,
               Utf8(kam("upraví soubory na místě (bez zálohy, jako ve správě verzí)")));
  app.add_flag("--backup", options.backup,
               Utf8(kam("s -i ponechá původní text v záloze s příponou bak (test.pas -> test.bak)")));
  app.add_flag("--no-backup", options.noBackup, Utf8(kam("s -i nevytváří zálohu (výchozí)")));
  app.add_option("-o,--output", options.outputPath,
                 Utf8(kam("zapíše výsledek do souboru FILE místo na standardní výstup")))
      ->type_name("FILE");
  app.add_flag("--check", options.check,
               Utf8(kam("nic nezapisuje; vypíše soubory, které by se formátováním změnily (pak kód 1)")));
  app.add_flag("--diff", options.diff, Utf8(kam("nic nezapisuje; vypíše změny jako unifikovaný diff")));
  app.add_option("--line-ends", lineEnds,
                 Utf8(kam("konce řádků: keep (jako na vstupu, bez nich CR LF), crlf, lf; výchozí keep")))
      ->type_name("keep|crlf|lf")
      ->check(LineEndName());
  app.add_option("-j,--jobs", options.jobs,
                 Utf8(kam("počet souběžně formátovaných souborů (výchozí: počet jader)")))
      ->type_name("N")
      ->transform(NumberInRange(1, 1024));
  app.add_option("--tab-size", tabSize, Utf8(kam("mezer na úroveň odsazení (výchozí 2)")))
      ->type_name("N")
      ->transform(NumberInRange(0, 5));
  CLI::Option* dialectOption = app.add_option("--dialect", dialect,
                 Utf8(kam("formátovač: classic (jako interaktivní program, Pascal jeho doby) nebo "
                          "modern (dnešní Free Pascal a Delphi); výchozí modern")))
      ->type_name("classic|modern")
      ->check(DialectName());
  app.add_option("--max-line", maxLineLength,
                 Utf8(kam("nejdelší výstupní řádek (výchozí 78; classic do 137, modern do 1000)")))
      ->type_name("N")
      ->transform(NumberInRange(60, kModernMaxLine));
  app.add_flag("--hard-spaces", options.hardSpaces,
               Utf8(kam("mezery kolem znaků přesně podle souboru se znaky "
                        "(jinak zůstanou stávající a chybějící se doplní)")));
  CLI::Option* words = app.add_option(
      "--words", wordsPath,
      Utf8(kam("soubor se slovy (výchozí: z kolvexfmt.toml, jinak 1. řádek kolvex.cfg, jinak žádná slova)")));
  words->type_name("FILE");
  CLI::Option* separators = app.add_option(
      "--separators", separatorsPath,
      Utf8(kam("soubor se znaky (výchozí: z kolvexfmt.toml, jinak 2. řádek kolvex.cfg, jinak žádné znaky)")));
  separators->type_name("FILE");
  app.add_option("--lines", lineRanges,
                 Utf8(kam("změní jen řádky A až B (počítáno od 1), s odsazením podle okolí; "
                          "lze opakovat")))
      ->type_name("A:B")
      ->check(LineRangeText())
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  std::string encoding;
  CLI::Option* encodingOption =
      app.add_option("--encoding", encoding,
                     Utf8(kam("kódování zdrojových textů: utf-8, kamenicky, cp1250, cp852, latin1 "
                              "(výchozí: classic kamenicky, modern utf-8; se značkou BOM utf-8); soubor se "
                              "zapíše zpět v kódování, v němž byl přečten")))
          ->type_name("NAME")
          ->check(EncodingName());
  std::string configPath, printConfigPath, stdinFilepath;
  CLI::Option* config = app.add_option(
      "--config", configPath,
      Utf8(kam("jediný konfigurační soubor běhu (jinak kolvexfmt.toml nejblíž nad každým souborem)")));
  config->type_name("FILE");
  app.add_flag("--no-config", options.noConfig, Utf8(kam("nečte kolvexfmt.toml ani kolvex.cfg")));
  CLI::Option* printConfig = app.add_option(
      "--print-config", printConfigPath,
      Utf8(kam("vypíše nastavení pro soubor PATH a odkud které pochází; nic neformátuje")));
  printConfig->type_name("PATH");
  CLI::Option* stdinPath = app.add_option(
      "--stdin-filepath", stdinFilepath,
      Utf8(kam("jméno textu na standardním vstupu: podle něj se hledá konfigurace a jím se hlásí chyby")));
  stdinPath->type_name("PATH");
  CLI::Option* tabSizeOption = app.get_option("--tab-size");
  CLI::Option* maxLineOption = app.get_option("--max-line");
  CLI::Option* hardSpacesOption = app.get_option("--hard-spaces");
  CLI::Option* lineEndsOption = app.get_option("--line-ends");
  app.add_flag("--lsp", options.lsp,
               Utf8(kam("jazykový server (Language Server Protocol) na standardním vstupu a výstupu")));
  app.footer(Utf8(kam("Návratové kódy: 0 vše zformátováno, 1 --check našel změny, "
                      "2 některý soubor nešlo zpracovat (ostatní ano) nebo chybný příkaz.")));

  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    result.out = app.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    result.out = VersionText() + "\n";
    return result;
  } catch (const CLI::ArgumentMismatch& error) {
    // "--jobs: 1 required N missing" is the commonest slip; other mismatches keep CLI11's words.
    const std::string what = error.what();
    const size_t colon = what.find(':');
    const bool missing = colon != std::string::npos && what.find("missing") != std::string::npos;
    result.exitCode = kExitRefused;
    result.err = RefusalLine(missing ? what.substr(0, colon) + ": " + Utf8(kam("chybí hodnota")) : what);
    return result;
  } catch (const CLI::ParseError& error) {
    result.exitCode = kExitRefused;
    result.err = RefusalLine(error.what());
    return result;
  }

  // Unknown options are left over rather than refused by CLI11, so that the refusal is in Czech.
  if (!app.remaining().empty()) {
    result.exitCode = kExitRefused;
    result.err = RefusalLine(app.remaining().front() + ": " + Utf8(kam("neznámá volba")));
    return result;
  }
  options.tabSize = static_cast<uint8_t>(tabSize);
  options.maxLineLength = static_cast<uint16_t>(maxLineLength);
  options.dialect = dialect == "modern" ? Dialect::Modern : Dialect::Classic;
  options.lineEnds = LineEndsFromName(lineEnds);
  for (const std::string& range : lineRanges) options.lines.push_back(*ParseLineRange(range));
  if (words->count() > 0) options.wordsPath = wordsPath;
  if (separators->count() > 0) options.separatorsPath = separatorsPath;
  if (encodingOption->count() > 0) options.encoding = EncodingFromName(encoding);
  if (config->count() > 0) options.configPath = configPath;
  if (printConfig->count() > 0) options.printConfigPath = printConfigPath;
  if (stdinPath->count() > 0) options.stdinFilepath = stdinFilepath;
  options.given = {tabSizeOption->count() > 0, maxLineOption->count() > 0, hardSpacesOption->count() > 0,
                   lineEndsOption->count() > 0, dialectOption->count() > 0};
  if (const std::string problem = CombinationProblem(options); !problem.empty()) {
    result.exitCode = kExitRefused;
    result.err = RefusalLine(problem);
    return result;
  }
  result.run = true;
  return result;
}

}  // namespace kolvex
