// A dump's facts as the one line the console shows: which parts appear, in
// which order and brackets, the bad-dump mark, and the text made fit for
// one row of code page 437.
#include "software_facts.h"

#include <gtest/gtest.h>

namespace kartuvo {
namespace {

// The language belongs to the case because the bad-dump mark is the one part of the line whose
// words depend on it.
struct FactsCase {
  const char* what;
  SoftwareEntry entry;
  Language language;
  std::string line;
};

// `bad` is set by hand here, while the parser would derive it from the file, so a case can pair it
// with any remark. The SHA-1 and `original` keep their defaults, as softwareFacts reads neither.
SoftwareEntry dump(std::string title, std::string company, std::string year, std::string country,
                   std::string mapper, std::string remark, bool bad = false) {
  SoftwareEntry entry;
  entry.title = std::move(title);
  entry.company = std::move(company);
  entry.year = std::move(year);
  entry.country = std::move(country);
  entry.mapper = std::move(mapper);
  entry.remark = std::move(remark);
  entry.bad = bad;
  return entry;
}

TEST(SoftwareFacts, OneLineOfTheDump) {
  // With "[b1]" the remark already says the dump is bad and no mark follows; "Hack" does not, so
  // the mark comes after it. In "  first\r\n release  " the leading blanks are dropped, the middle
  // run becomes one blank and the trailing run is never written. The literals are split before "a"
  // because a hex escape would take that letter as another digit.
  const FactsCase cases[] = {
      {"every part", dump("Knightmare", "Konami", "1986", "Japan", "ASCII8", "Translated"), Language::English,
       "Knightmare (Konami, 1986, Japan, ASCII8) [Translated]"},
      {"only the title", dump("Knightmare", "", "", "", "", ""), Language::English, "Knightmare"},
      {"missing parts leave no empty places", dump("Gamma", "", "1985", "", "Konami", ""), Language::English,
       "Gamma (1985, Konami)"},
      {"a remark in brackets of its own", dump("Alpha", "Ascii", "", "", "", "[b1]", true), Language::English,
       "Alpha (Ascii) [b1]"},
      {"a bad dump the remark does not call one", dump("Alpha", "Ascii", "", "", "", "", true), Language::English,
       "Alpha (Ascii) [bad dump]"},
      {"the same in Spanish", dump("Alpha", "Ascii", "", "", "", "Hack", true), Language::Spanish,
       "Alpha (Ascii) [Hack] [volcado defectuoso]"},
      {"line ends, tabs and runs of blanks are one blank",
       dump("Two\n  Lines", "A\tB", "", "", "", "  first\r\n release  "), Language::English,
       "Two Lines (A B) [first release]"},
      {"code page 437, and ? for what it lacks", dump("Espa\xc3\xb1" "a \xe2\x98\x83", "", "", "", "", ""),
       Language::English, "Espa\xa4" "a ?"},
  };
  for (const FactsCase& c : cases) {
    Console screen;
    // The run serves here only to give the language that picks the mark's words.
    RunState run{screen, c.language};
    EXPECT_EQ(softwareFacts(run, c.entry), c.line) << c.what;
  }
}

}  // namespace
}  // namespace kartuvo
