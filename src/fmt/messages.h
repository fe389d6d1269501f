// The batch formatter's messages. Like every text of the system they are written in the
// Kamenický code page (kam() checks each at compile time) and leave the program in UTF-8,
// in the "FILE:LINE: text" form that editors and CI jump to.
#pragma once

#include <cstdint>
#include <string>

#include "util/counted_string.h"
#include "util/kamenicky.h"

namespace kolvex {

// What became of a file that was refused: it is never written.
inline constexpr auto kFileUnchanged = kam("soubor zůstal beze změny");

inline constexpr auto kUnbalancedEndText = kam("Někde chybí BEGIN nebo je navíc END");
inline constexpr auto kLineTooLongText = kam("řádek je delší než 255 znaků a nelze ho zpracovat bez ztráty textu");
inline constexpr auto kTextAfterEndText =
    kam("za znakem konce textu (Ctrl-Z) následuje další text, který by se ztratil");
inline constexpr auto kBackupExistsText = kam("záloha už existuje:");
inline constexpr auto kBackupIsSourceText = kam("záloha by měla stejné jméno jako soubor sám");
inline constexpr auto kWithoutBackupHint = kam("bez zálohy: bez --backup");
inline constexpr auto kSharedBackupText = kam("stejnou zálohu by měl i soubor");
inline constexpr auto kChangedMeanwhileText =
    kam("soubor se během formátování změnil; nechán, jak je, formátovaný text nebyl zapsán");
inline constexpr auto kOutputIsInputText = kam("výstup -o je vstupní soubor; na místě upravuje -i");
inline constexpr auto kNoSuchPathText = kam("soubor ani adresář neexistuje");
inline constexpr auto kNotARegularFileText = kam("není obyčejný soubor (zařízení, roura nebo soket); nebyl čten");
inline constexpr auto kCannotOpenText = kam("nelze otevřít:");
inline constexpr auto kCannotReadDirectoryText = kam("adresář nelze projít:");
inline constexpr auto kCannotWriteText = kam("nelze zapsat:");
inline constexpr auto kCannotWriteOutputText = kam("standardní výstup nelze zapsat:");
inline constexpr auto kUndecodableText = kam("text nelze přečíst v kódování");
inline constexpr auto kByteText = kam("bajt");
inline constexpr auto kUnavailableText = kam("systém neumí převádět kódování");
inline constexpr auto kCharacterText = kam("znak");
inline constexpr auto kNotConvertibleText = kam("nelze převést do kódování");
inline constexpr auto kEngineWorksInText = kam(", v němž formátovač pracuje");
inline constexpr auto kWordsFileText = kam("soubor se slovy");
inline constexpr auto kSeparatorsFileText = kam("soubor se znaky");

// The refusals of the modern engine.
inline constexpr auto kWithoutText = kam(" bez ");
inline constexpr auto kAnyBlockText = kam("otevřeného bloku");
inline constexpr auto kButText = kam(", ale ");
inline constexpr auto kFromLineText = kam(" z řádku ");
inline constexpr auto kNotClosedText = kam(" není uzavřen");
inline constexpr auto kTooDeepText = kam("bloky jsou vnořeny do více než ");
inline constexpr auto kLevelsText = kam(" úrovní");
inline constexpr auto kTokensChangedText =
    kam("formátování by změnilo text programu, nejen mezery a velikost písmen");

// "file:line: text" and "file: text", each a whole line with its LF.
std::string FileMessage(const std::string& file, uint32_t line, const std::string& text);
std::string FileMessage(const std::string& file, const std::string& text);

// A refusal: the reason, then that the file stayed as it was.
std::string RefusalText(const CountedString& reason);

// The Czech name of a DOS error number ("chyba zápisu na disk"), in UTF-8.
std::string DosErrorName(int code);
// The same for a host errno, through its DOS error number.
std::string HostErrorName(int error);

}  // namespace kolvex
