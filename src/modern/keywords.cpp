// The keyword table: one lowercase name per keyword, looked up by the length and the ends
// of the word.
#include "modern/keywords.h"
#include "util/bytes.h"

#include <array>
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

// The entries in an open-addressed table, placed by their length and their first and last
// letters: most words of a text are no keyword, and they are told so by one or two
// comparisons of those three, kept in the slot beside the entry, without hashing or
// lowercasing the whole word nor reading the entry's name.
constexpr size_t kSlots = 512;  // a power of two, several times the number of entries

// A word's length and its first and last letters lowercased (a word holds letters, digits
// and _ alone, and of those only the letters change when the bit 0x20 is set). A word is
// never empty, so its ends are never 0, the mark of an empty slot.
constexpr uint32_t EndsOf(const char* word, size_t length) {
  const auto first = static_cast<unsigned char>(word[0] | 0x20);
  const auto last = static_cast<unsigned char>(word[length - 1] | 0x20);
  return static_cast<uint32_t>(length) | static_cast<uint32_t>(first) << 8 | static_cast<uint32_t>(last) << 16;
}

constexpr size_t SlotOf(uint32_t ends) {
  const size_t length = ends & 0xFF;
  const size_t first = (ends >> 8) & 0xFF;
  const size_t last = ends >> 16;
  return (length * 37 + first * 11 + last * 3) & (kSlots - 1);
}

struct Slot {
  uint32_t ends = 0;  // EndsOf the entry's name; 0: empty
  const Entry* entry = nullptr;
};

struct Table {
  Slot slots[kSlots] = {};
  constexpr Table() {
    for (const Entry& e : kEntries) {
      const std::string_view name = e.name;
      const uint32_t ends = EndsOf(name.data(), name.size());
      size_t slot = SlotOf(ends);
      while (slots[slot].ends != 0) slot = (slot + 1) & (kSlots - 1);
      slots[slot] = Slot{ends, &e};
    }
  }
};

constexpr Table kTable;

// keyword_table's letters: the last letters of the names of each length and first letter.
// The low five bits of a letter are the same in either case.
constexpr std::array<std::array<uint32_t, 32>, keyword_table::kLongest + 1> LastLettersOf() {
  std::array<std::array<uint32_t, 32>, keyword_table::kLongest + 1> letters = {};
  for (const Entry& e : kEntries) {
    const std::string_view name = e.name;
    if (name.size() > keyword_table::kLongest) throw "a keyword longer than kLongest";  // fails the build
    letters[name.size()][name.front() & 31] |= 1u << (name.back() & 31);
  }
  return letters;
}

// A word and a name of the same length n, apart from case. A word holds letters, digits and
// _ alone, and so does every name; of those only the letters differ in the bit 0x20 between
// their cases, so the words are compared with that bit left out. They are read as two
// numbers that overlap, none outside the word, without a choice per letter.
bool SameIgnoringCase(const char* word, const char* lowerName, size_t n) {
  if (n >= 8) {
    constexpr uint64_t kCase = 0x2020202020202020u;
    return ((Load8(word) ^ Load8(lowerName)) & ~kCase) == 0 &&
           ((Load8(word + n - 8) ^ Load8(lowerName + n - 8)) & ~kCase) == 0;
  }
  if (n >= 4) {
    constexpr uint32_t kCase = 0x20202020u;
    return ((Load4(word) ^ Load4(lowerName)) & ~kCase) == 0 &&
           ((Load4(word + n - 4) ^ Load4(lowerName + n - 4)) & ~kCase) == 0;
  }
  // Bytes 0, n / 2 and n - 1 are all of a word of one to three.
  return ((word[0] ^ lowerName[0]) & ~0x20) == 0 && ((word[n / 2] ^ lowerName[n / 2]) & ~0x20) == 0 &&
         ((word[n - 1] ^ lowerName[n - 1]) & ~0x20) == 0;
}

}  // namespace

namespace keyword_table {

constexpr std::array<std::array<uint32_t, 32>, kLongest + 1> kLastLetters = LastLettersOf();

Kw Find(std::string_view word) {
  const uint32_t ends = EndsOf(word.data(), word.size());
  for (size_t slot = SlotOf(ends); kTable.slots[slot].ends != 0; slot = (slot + 1) & (kSlots - 1)) {
    // The same ends hold the same length.
    if (kTable.slots[slot].ends == ends && SameIgnoringCase(word.data(), kTable.slots[slot].entry->name, word.size())) {
      return kTable.slots[slot].entry->kw;
    }
  }
  return Kw::None;
}

}  // namespace keyword_table

bool IsReserved(Kw kw) { return kw != Kw::None && kw <= Kw::Xor; }

}  // namespace kolvex::modern
