// The keyword table: one lowercase name per keyword, looked up by the length and the first
// letter of the lowercase form of the word.
#include "modern/keywords.h"

#include <cstring>
#include <vector>

namespace kolvex::modern {

namespace {

struct Entry {
  const char* name;
  Kw kw;
};

constexpr Entry kEntries[] = {
    {"and", Kw::And}, {"array", Kw::Array}, {"as", Kw::As}, {"asm", Kw::Asm}, {"begin", Kw::Begin},
    {"bitpacked", Kw::Bitpacked}, {"case", Kw::Case}, {"class", Kw::Class}, {"const", Kw::Const},
    {"constructor", Kw::Constructor}, {"destructor", Kw::Destructor}, {"dispinterface", Kw::Dispinterface},
    {"div", Kw::Div}, {"do", Kw::Do}, {"downto", Kw::Downto}, {"else", Kw::Else}, {"end", Kw::End},
    {"except", Kw::Except}, {"exports", Kw::Exports}, {"file", Kw::File}, {"finalization", Kw::Finalization},
    {"finally", Kw::Finally}, {"for", Kw::For}, {"function", Kw::Function}, {"generic", Kw::Generic},
    {"goto", Kw::Goto}, {"if", Kw::If}, {"implementation", Kw::Implementation}, {"in", Kw::In},
    {"inherited", Kw::Inherited}, {"initialization", Kw::Initialization}, {"inline", Kw::Inline},
    {"interface", Kw::Interface}, {"is", Kw::Is}, {"label", Kw::Label}, {"library", Kw::Library},
    {"mod", Kw::Mod}, {"nil", Kw::Nil}, {"not", Kw::Not}, {"object", Kw::Object}, {"of", Kw::Of},
    {"operator", Kw::Operator}, {"or", Kw::Or}, {"packed", Kw::Packed}, {"procedure", Kw::Procedure},
    {"program", Kw::Program}, {"property", Kw::Property}, {"raise", Kw::Raise}, {"record", Kw::Record},
    {"repeat", Kw::Repeat}, {"resourcestring", Kw::Resourcestring}, {"set", Kw::Set}, {"shl", Kw::Shl},
    {"shr", Kw::Shr}, {"specialize", Kw::Specialize}, {"string", Kw::String}, {"then", Kw::Then},
    {"threadvar", Kw::Threadvar}, {"to", Kw::To}, {"try", Kw::Try}, {"type", Kw::Type}, {"unit", Kw::Unit},
    {"until", Kw::Until}, {"uses", Kw::Uses}, {"var", Kw::Var}, {"while", Kw::While}, {"with", Kw::With},
    {"xor", Kw::Xor},
    {"objcclass", Kw::Objcclass}, {"objcprotocol", Kw::Objcprotocol}, {"objccategory", Kw::Objccategory},
    {"helper", Kw::Helper}, {"private", Kw::Private}, {"protected", Kw::Protected}, {"public", Kw::Public},
    {"published", Kw::Published}, {"strict", Kw::Strict}, {"automated", Kw::Automated},
    {"otherwise", Kw::Otherwise}, {"forward", Kw::Forward}, {"external", Kw::External},
    {"package", Kw::Package}, {"requires", Kw::Requires}, {"contains", Kw::Contains},
    {"abstract", Kw::Abstract}, {"sealed", Kw::Sealed}, {"on", Kw::On}, {"name", Kw::Name},
    {"default", Kw::Default},
    // the directives that may follow the semicolon of a routine heading or a declaration
    {"assembler", Kw::Directive}, {"cdecl", Kw::Directive}, {"cppdecl", Kw::Directive},
    {"deprecated", Kw::Directive}, {"dynamic", Kw::Directive}, {"experimental", Kw::Directive},
    {"export", Kw::Directive}, {"far", Kw::Directive}, {"far16", Kw::Directive}, {"final", Kw::Directive},
    {"hardfloat", Kw::Directive}, {"interrupt", Kw::Directive}, {"iocheck", Kw::Directive},
    {"local", Kw::Directive}, {"message", Kw::Directive}, {"mwpascal", Kw::Directive}, {"near", Kw::Directive},
    {"noreturn", Kw::Directive}, {"nostackframe", Kw::Directive}, {"oldfpccall", Kw::Directive},
    {"overload", Kw::Directive}, {"override", Kw::Directive}, {"pascal", Kw::Directive},
    {"platform", Kw::Directive}, {"register", Kw::Directive}, {"reintroduce", Kw::Directive},
    {"safecall", Kw::Directive}, {"saveregisters", Kw::Directive}, {"softfloat", Kw::Directive},
    {"static", Kw::Directive}, {"stdcall", Kw::Directive}, {"syscall", Kw::Directive},
    {"unimplemented", Kw::Directive}, {"varargs", Kw::Directive}, {"vectorcall", Kw::Directive},
    {"virtual", Kw::Directive}, {"winapi", Kw::Directive}, {"compilerproc", Kw::Directive},
    {"internproc", Kw::Directive}, {"internconst", Kw::Directive}, {"rtlproc", Kw::Directive},
    {"weakexternal", Kw::Directive}, {"ms_abi_default", Kw::Directive}, {"ms_abi_cdecl", Kw::Directive},
    {"sysv_abi_default", Kw::Directive}, {"sysv_abi_cdecl", Kw::Directive}, {"enumerator", Kw::Directive},
    {"dispid", Kw::Directive}, {"alias", Kw::Directive}, {"section", Kw::Directive},
};

// The entries by length and first letter: a word is compared with the two or three names
// that could match it, without hashing it.
constexpr size_t kLongestName = 24;

struct Table {
  std::vector<Entry> buckets[kLongestName + 1][26];
  Table() {
    for (const Entry& e : kEntries) buckets[std::strlen(e.name)][e.name[0] - 'a'].push_back(e);
  }
};

const Table& Entries() {
  static const Table table;
  return table;
}

}  // namespace

Kw KeywordOf(std::string_view word) {
  char lower[kLongestName];
  if (word.empty() || word.size() > sizeof lower) return Kw::None;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (lower[0] < 'a' || lower[0] > 'z') return Kw::None;  // every name starts with a letter
  for (const Entry& e : Entries().buckets[word.size()][lower[0] - 'a']) {
    if (std::memcmp(e.name, lower, word.size()) == 0) return e.kw;
  }
  return Kw::None;
}

bool IsReserved(Kw kw) { return kw != Kw::None && kw <= Kw::Xor; }

}  // namespace kolvex::modern
