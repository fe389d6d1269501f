// The keyword table: one lowercase name per keyword, each in a slot of its own that the
// length and the ends of a word tell.
#include "modern/keywords.h"
#include "util/bytes.h"

#include <iterator>
#include <string_view>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

using keyword_table::Name;

constexpr size_t kNameCount = std::size(kEntries) + 1;  // and the empty name first
static_assert(kNameCount <= keyword_table::kMostNames && kNameCount <= 256, "a slot holds a name's index in a byte");

constexpr Name NameOf(const Entry& entry) {
  const std::string_view name = entry.name;
  if (name.empty() || name.size() > keyword_table::kLongest) throw "a keyword longer than kLongest";
  Name n;
  for (size_t k = 0; k < name.size(); ++k) {
    const auto masked = static_cast<uint64_t>(static_cast<unsigned char>(name[k]) & ~0x20);
    (k < 8 ? n.low : n.high) |= masked << (8 * (k % 8));
  }
  n.kw = entry.kw;
  return n;
}

constexpr size_t LengthOf(const Entry& entry) { return std::string_view(entry.name).size(); }

// Puts every name of the table in its slot under the table's multiplier; false, with the
// slots left empty, when two names share one.
constexpr bool PlaceNames(keyword_table::Table& table) {
  const auto slotOf = [&](size_t k) {
    return keyword_table::SlotOf(table.names[k].low, LengthOf(kEntries[k - 1]), table.multiplier);
  };
  for (size_t k = 1; k < kNameCount; ++k) {
    if (table.slotNames[slotOf(k)] != 0) {
      for (size_t placed = 1; placed < k; ++placed) table.slotNames[slotOf(placed)] = 0;
      return false;
    }
    table.slotNames[slotOf(k)] = static_cast<uint8_t>(k);
  }
  return true;
}

// The table under the first of a fixed run of odd multipliers that gives every name a slot
// of its own: about one in a hundred does, with this many slots. It is chosen as the
// table is built, so that a name added to the list cannot share a slot.
constexpr keyword_table::Table BuildTable() {
  keyword_table::Table table;
  for (size_t k = 0; k + 1 < kNameCount; ++k) table.names[k + 1] = NameOf(kEntries[k]);
  uint64_t state = 0;
  for (int tries = 0; tries < 100000; ++tries) {
    // splitmix64: numbers whose bits are spread over the whole word
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    table.multiplier = (z ^ (z >> 31)) | 1;
    if (PlaceNames(table)) return table;
  }
  throw "no multiplier gives every name a slot of its own";  // fails the build
}

}  // namespace

namespace keyword_table {

constexpr Table kTable = BuildTable();

Kw KeywordInCopy(std::string_view word) {
  char bytes[kLongest] = {};
  std::memcpy(bytes, word.data(), word.size());
  return KeywordIn(bytes, word.size());
}

}  // namespace keyword_table

bool IsReserved(Kw kw) { return kw != Kw::None && kw <= Kw::Xor; }

}  // namespace kolvex::modern
