// The batch formatter's message lines and the Czech names of the DOS error numbers.
#include "fmt/messages.h"

#include "platform/dos_files.h"
#include "platform/exit.h"

namespace kolvex {

std::string FileMessage(const std::string& file, uint32_t line, const std::string& text) {
  return file + ":" + std::to_string(line) + ": " + text + "\n";
}

std::string FileMessage(const std::string& file, const std::string& text) {
  return file + ": " + text + "\n";
}

std::string RefusalText(const CountedString& reason) {
  return Utf8(reason) + "; " + Utf8(kFileUnchanged);
}

std::string DosErrorName(int code) {
  switch (code) {
    case kFileNotFound: return Utf8(kam("soubor nenalezen"));
    case kPathNotFound: return Utf8(kam("cesta nenalezena"));
    case kTooManyOpenFiles: return Utf8(kam("příliš mnoho otevřených souborů"));
    case kFileAccessDenied: return Utf8(kam("přístup odepřen"));
    case kInvalidDrive: return Utf8(kam("neplatná jednotka"));
    case kDiskReadError: return Utf8(kam("chyba čtení z disku"));
    case kDiskWriteError: return Utf8(kam("chyba zápisu na disk"));
    case kFileNotOpen: return Utf8(kam("soubor není otevřen"));
    case kHeapOverflow: return Utf8(kam("nedostatek paměti"));
    default: return Utf8(kam("chyba ")) + std::to_string(code);
  }
}

std::string HostErrorName(int error) { return DosErrorName(DosErrorFromErrno(error)); }

}  // namespace kolvex
