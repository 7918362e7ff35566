// The names titles give: the three steps and the cleaning, the cut to 48
// bytes, and the candidates for a taken name.
#include "title_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kartuvo {
namespace {

struct TitleCase {
  std::string title;  // UTF-8
  std::string name;   // the stored form, code page 437
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.title); }

class TitleToName : public ::testing::TestWithParam<TitleCase> {};
TEST_P(TitleToName, IsCleanedAndFitsANameField) {
  EXPECT_EQ(titleNameCandidate(GetParam().title, "", 0), GetParam().name);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleToName,
    ::testing::Values(
        TitleCase{"Hydlide II (Shine of Darkness)", "Hydlide_II~Shine_of_Darkness~"},
        TitleCase{"Knightmare", "Knightmare"},
        // Every blank before a "(" or "[" goes; other blanks become "_".
        TitleCase{"Vampire  Killer   [Akumajo]", "Vampire__Killer~Akumajo~"},
        TitleCase{"[Alpha] (Beta)", "~Alpha~~Beta~"},
        TitleCase{"Gall Force (", "Gall_Force~"},
        // Code page 437's letters become its bytes; a character it lacks,
        // and an invisible one (the soft hyphen), "_".
        TitleCase{"Emilio Butrague\xC3\xB1o F\xC3\xBAtbol", "Emilio_Butrague\xA4o_F\xA3tbol"},
        TitleCase{"Arqu\xC3\xAD\xC2\xAD" "medes XXI", "Arqu\xA1_medes_XXI"},
        TitleCase{"Ninja \xE5\xBF\x8D\xE8\x80\x85 Kun", "Ninja____Kun"},
        TitleCase{"Caf\xC3\xA9\xE2\x82\xAC", "Caf\x82_"},
        // The forbidden characters of typed names; "~", "_", "-", "'", "!" stay.
        TitleCase{"A,B;C.D:E*F/G\\H+I{J}K|L?M\"N\"", "A_B_C_D_E_F_G_H_I_J_K_L_M_N_"},
        TitleCase{"Rock'n Roll - Part_1 ~Demo~!", "Rock'n_Roll_-_Part_1_~Demo~!"},
        // Longer than 48 bytes: cut at the end.
        TitleCase{"The Legend of a Very Long Title That Goes On and On Forever",
                  "The_Legend_of_a_Very_Long_Title_That_Goes_On_and"},
        // The opening "~" that the cut leaves at the end goes.
        TitleCase{"The Castle of the Long Name and Its Forty Rooms (Part Two)",
                  "The_Castle_of_the_Long_Name_and_Its_Forty_Rooms"},
        TitleCase{"Forty Characters Of Title Then A Bracket (Shine of Darkness)",
                  "Forty_Characters_Of_Title_Then_A_Bracket~Shine_o"}));

struct CandidateCase {
  std::string title;
  std::string remark;
  unsigned index;
  std::string name;
};
void PrintTo(const CandidateCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.title) << " " << ::testing::PrintToString(c.remark) << " #" << c.index;
}

class TitleCandidates : public ::testing::TestWithParam<CandidateCase> {};
TEST_P(TitleCandidates, TitleRemarkThenNumbers) {
  const CandidateCase& c = GetParam();
  EXPECT_EQ(titleNameCandidate(c.title, c.remark, c.index), c.name);
}
const std::string kLong47 = "Forty Seven Bytes Of Title For The Cut Of Names";  // 47 bytes
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleCandidates,
    ::testing::Values(
        CandidateCase{"Knightmare", "", 0, "Knightmare"},
        CandidateCase{"Knightmare", "", 1, "Knightmare_2"},
        CandidateCase{"Knightmare", "", 2, "Knightmare_3"},
        CandidateCase{"Knightmare", "", 9, "Knightmare_10"},
        CandidateCase{"Knightmare", "Translated", 0, "Knightmare"},
        CandidateCase{"Knightmare", "Translated", 1, "Knightmare~Translated~"},
        CandidateCase{"Knightmare", "Translated", 2, "Knightmare_2"},
        CandidateCase{"Knightmare", "[b] crashes", 1, "Knightmare~~b~_crashes~"},
        // The title is cut so that the remark or the number fits.
        CandidateCase{"Hydlide II (Shine of Darkness)", "Retranslation [Woomb]", 1,
                      "Hydlide_II~Shine_of_Darkne~Retranslation~Woomb~~"},
        CandidateCase{kLong47, "Translated into English", 1, "Forty_Seven_Bytes_Of_Ti~Translated_into_English~"},
        CandidateCase{kLong47 + "XY", "", 1, "Forty_Seven_Bytes_Of_Title_For_The_Cut_Of_Name_2"},
        CandidateCase{kLong47 + "XY", "", 9, "Forty_Seven_Bytes_Of_Title_For_The_Cut_Of_Nam_10"},
        // A remark that leaves the title 16 bytes is offered; one that
        // leaves fewer is not, and the numbers follow the title at once.
        CandidateCase{kLong47, "Translated into English by Wom", 1, "Forty_Seven_Byte~Translated_into_English_by_Wom~"},
        CandidateCase{kLong47, "Translated into English by Woom", 1, "Forty_Seven_Bytes_Of_Title_For_The_Cut_Of_Name_2"},
        CandidateCase{kLong47, "Translated into English by Woom", 2, "Forty_Seven_Bytes_Of_Title_For_The_Cut_Of_Name_3"}));

TEST(FreeTitleName, TheFirstCandidateNotTaken) {
  std::set<std::string> taken = {"Knightmare", "Knightmare~Translated~", "Knightmare_2"};
  auto isTaken = [&](const std::string& name) { return taken.count(name) != 0; };
  EXPECT_EQ(freeTitleName("Knightmare", "Translated", isTaken), "Knightmare_3");
  EXPECT_EQ(freeTitleName("Knightmare", "Crack", isTaken), "Knightmare~Crack~");
  EXPECT_EQ(freeTitleName("Knightmare II", "Translated", isTaken), "Knightmare_II");
  // An empty title is no name: its numbers are the first candidates.
  EXPECT_EQ(freeTitleName("", "", isTaken), "_2");
}

TEST(CleanTitle, Cp437TextTakesTheSameSteps) {
  EXPECT_EQ(cleanCp437Title("A\xA4o (Nuevo) [x]"), "A\xA4o~Nuevo~~x~");
  EXPECT_EQ(cleanTitle("A\xC3\xB1o (Nuevo) [x]"), "A\xA4o~Nuevo~~x~");
}

}  // namespace
}  // namespace kartuvo
