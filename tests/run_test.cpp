// Whole runs: given standard input, every byte of standard output and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expect.hpp"
#include "harness.hpp"
#include "screens.hpp"

namespace {

using screens::conversion;
using screens::find_kmph;
using screens::find_mph;
using screens::no_choice;
using screens::no_speed;

// One whole run over a pipe: the bytes given to standard input, the exact standard output expected
// and the exit status; name becomes the test's name.
struct RunCase {
    std::string name;
    std::string input;
    std::string out;
    int status;
};

// Lets gtest show a case in failure messages by its input, quoted and escaped.
void PrintTo(const RunCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }
// Gives each instantiated test its case's name, which must be unique within its instantiation.
std::string case_name(const testing::TestParamInfo<RunCase>& info) { return info.param.name; }

class Run : public testing::TestWithParam<RunCase> {};

// Besides out and status, expect_run requires the run to end by itself with nothing on standard
// error.
TEST_P(Run, WritesEveryByteAndEndsWithItsStatus) {
    const auto& c = GetParam();
    expect_run(harness::run(c.input), c.out, c.status);
}

// The expected results follow mph = kmph × 0.6214 and kmph = mph × 1.60934: 100 gives 62.14, 5
// gives 3.107, 60 gives 96.5606. OneConversionOnly shows that a single conversion is made and
// "2\n7\n" goes unread.
INSTANTIATE_TEST_SUITE_P(
    Paths, Run,
    testing::ValuesIn(std::vector<RunCase>{
        {"FindMph", "1\n100\n", conversion(find_mph, "100", "62.14"), 0},
        {"FindKmph", "2\n60\n", conversion(find_kmph, "60", "96.5606"), 0},
        {"FindMphOfOne", "1\n1\n", conversion(find_mph, "1", "0.6214"), 0},
        {"FindKmphOfOne", "2\n1\n", conversion(find_kmph, "1", "1.60934"), 0},
        {"InvalidChoice", "3\n", no_choice(), 1},
        {"InvalidChoiceLeavesTheSpeedUnread", "3\n100\n", no_choice(), 1},
        {"OneConversionOnly", "1\n5\n2\n7\n", conversion(find_mph, "5", "3.107"), 0},
    }),
    case_name);

// The choice is read as a whole number from the same stream as the speed: "1.5" picks 1 and leaves
// ".5" to be read as 0.5, while "1abc" picks 1 but leaves letters where the speed should be. Any
// value other than 1 or 2, including one outside int, gives the no_choice screen and status 1.
INSTANTIATE_TEST_SUITE_P(
    ChoiceRead, Run,
    testing::ValuesIn(std::vector<RunCase>{
        {"PlusSign", "+1\n100\n", conversion(find_mph, "100", "62.14"), 0},
        {"BlanksBefore", "  2\n60\n", conversion(find_kmph, "60", "96.5606"), 0},
        {"EmptyLinesBefore", "\n\n2\n60\n", conversion(find_kmph, "60", "96.5606"), 0},
        {"LeadingZeros", "000000000001\n100\n", conversion(find_mph, "100", "62.14"), 0},
        {"LeadingZeroIsNotOctal", "010\n", no_choice(), 1},
        {"Zero", "0\n", no_choice(), 1},
        {"Negative", "-5\n", no_choice(), 1},
        {"MinusOne", "-1\n100\n", no_choice(), 1},
        {"DecimalLeavesItsFractionForTheSpeed", "1.5\n", conversion(find_mph, "0.5", "0.3107"), 0},
        {"LettersAfterLeaveNoSpeed", "1abc\n100\n", no_speed(find_mph), 1},
        {"Letters", "abc\n", no_choice(), 1},
        {"MinusAlone", "-\n", no_choice(), 1},
        {"IntMax", "2147483647\n", no_choice(), 1},
        {"BeyondIntMax", "2147483648\n", no_choice(), 1},
        {"IntMin", "-2147483648\n", no_choice(), 1},
        {"FarBeyondIntMax", "99999999999\n", no_choice(), 1},
        {"FarBeyondIntMin", "-99999999999\n", no_choice(), 1},
        // Beyond 32 bits by exactly 1 and 2: no wrapping round to a valid choice.
        {"BeyondIntRangeIsNotOne", "4294967297\n100\n", no_choice(), 1},
        {"BeyondIntRangeIsNotTwo", "4294967298\n60\n", no_choice(), 1},
        {"NoInput", "", no_choice(), 1},
        {"OnlyWhiteSpace", " \n\t\n", no_choice(), 1},
        {"ChoiceOneWithoutLineEnd", "1", no_speed(find_mph), 1},
        {"ChoiceTwoWithoutLineEnd", "2", no_speed(find_kmph), 1},
        {"ChoiceAndSpeedOnOneLine", "1 60\n", conversion(find_mph, "60", "37.284"), 0},
    }),
    case_name);

// Empty lines, \r\n ends included, are skipped before the speed, and the speed needs no line end
// after it.
INSTANTIATE_TEST_SUITE_P(
    SpeedRead, Run,
    testing::ValuesIn(std::vector<RunCase>{
        {"NoSpeedAfterTheChoiceLine", "1\n", no_speed(find_mph), 1},
        {"OnlyEmptyLines", "2\n\n\n", no_speed(find_kmph), 1},
        {"EmptyLinesBefore", "1\n\n\n42\n", conversion(find_mph, "42", "26.0988"), 0},
        {"EndsRightAfterTheNumber", "1\n12", conversion(find_mph, "12", "7.4568"), 0},
        {"CarriageReturnLineEnds", "2\r\n60\r\n", conversion(find_kmph, "60", "96.5606"), 0},
    }),
    case_name);

// A speed typed on its own line after a choice on its own line.
struct SpeedCase {
    std::string name;
    // Supplies both the text typed for the choice and the screen that belongs to it.
    screens::Choice choice;
    std::string typed;
    std::string value;   // as the value line shows it; empty for no speed
    std::string result;  // as the result line shows it
};

// The choice on its own line, then the speed on its own.
std::string typed_lines(const SpeedCase& c) { return c.choice.typed + "\n" + c.typed + "\n"; }

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << testing::PrintToString(typed_lines(c)); }
std::string speed_case_name(const testing::TestParamInfo<SpeedCase>& info) { return info.param.name; }

class Speed : public testing::TestWithParam<SpeedCase> {};

// An empty value means no number could be read: the no_speed screen and status 1 are then
// expected, otherwise the conversion screen and status 0.
TEST_P(Speed, ShowsTheValueReadAndItsConversion) {
    const auto& c = GetParam();
    const auto run = harness::run(typed_lines(c));
    if (c.value.empty()) {
        expect_run(run, no_speed(c.choice), 1);
    } else {
        expect_run(run, conversion(c.choice, c.value, c.result), 0);
    }
}

// Every case here yields no speed: infinities and NaN are refused like letters, and so is 1e39,
// which lies beyond the largest float, about 3.40282e38.
INSTANTIATE_TEST_SUITE_P(
    NoNumber, Speed,
    testing::ValuesIn(std::vector<SpeedCase>{
        {"Letters", find_mph, "abc", "", ""},
        {"LettersOnChoiceTwo", find_kmph, "abc", "", ""},
        {"MinusAlone", find_mph, "-", "", ""},
        {"PointAlone", find_mph, ".", "", ""},
        {"ExponentWithoutDigits", find_mph, "1e", "", ""},
        {"ExponentSignWithoutDigits", find_kmph, "1e+", "", ""},
        {"PointThenExponent", find_mph, ".e5", "", ""},
        {"ExponentAlone", find_mph, "e5", "", ""},
        {"Infinity", find_mph, "inf", "", ""},
        {"NegativeInfinity", find_kmph, "-inf", "", ""},
        {"NotANumber", find_mph, "nan", "", ""},
        {"BeyondFloatRange", find_mph, "1e39", "", ""},
        {"BeyondFloatRangeNegative", find_kmph, "-1e39", "", ""},
    }),
    speed_case_name);

// Reading stops at the first character that cannot continue the number and keeps what came before:
// "1,5" gives 1, "0x10" gives 0, "1.2.3" gives 1.2, "1e5e3" gives 100000.
INSTANTIATE_TEST_SUITE_P(
    PartlyRead, Speed,
    testing::ValuesIn(std::vector<SpeedCase>{
        {"LettersAfterDigits", find_mph, "12abc", "12", "7.4568"},
        {"CommaIsNoDecimalPoint", find_mph, "1,5", "1", "0.6214"},
        {"NoHexadecimal", find_mph, "0x10", "0", "0"},
        {"SecondExponent", find_mph, "1e5e3", "100000", "62140"},
        {"SecondPoint", find_mph, "1.2.3", "1.2", "0.74568"},
        {"BlanksBefore", find_mph, "  7.5", "7.5", "4.6605"},
        {"Exponent", find_mph, "1e3", "1000", "621.4"},
        {"CapitalExponent", find_kmph, "1E3", "1000", "1609.34"},
        {"PointFirst", find_mph, ".5", "0.5", "0.3107"},
        {"PointLast", find_mph, "5.", "5", "3.107"},
        {"PlusSign", find_mph, "+5", "5", "3.107"},
        {"LeadingZeros", find_mph, "007", "7", "4.3498"},
    }),
    speed_case_name);

// Values and results are shown to six significant digits, in exponent form for large or tiny ones:
// 62.14159 shows as 62.1416, 1000000 as 1e+06, 0.00001 as 1e-05, while 0.0001 stays fixed. At the
// top of the range, 2.11445e38 × 1.60934 ≈ 3.40287e38 lies beyond the largest float, so the result
// is inf, while 2.1144e38 gives about 3.40279e38 and stays finite.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Speed,
    testing::ValuesIn(std::vector<SpeedCase>{
        {"Mph100", find_mph, "100", "100", "62.14"},
        {"Mph60", find_mph, "60", "60", "37.284"},
        {"MphHalf", find_mph, "0.5", "0.5", "0.3107"},
        {"Mph120", find_mph, "120", "120", "74.568"},
        // The product is formed in double: in float it would end in 8.
        {"Mph2275", find_mph, "2275", "2275", "1413.69"},
        {"MphMillion", find_mph, "1000000", "1e+06", "621400"},
        {"MphNegative", find_mph, "-100", "-100", "-62.14"},
        {"MphZero", find_mph, "0", "0", "0"},
        {"MphNegativeZero", find_mph, "-0", "-0", "-0"},
        {"MphUnderflowToZero", find_mph, "1e-50", "0", "0"},
        {"MphUnderflowKeepsSign", find_mph, "-1e-50", "-0", "-0"},
        {"MphSubnormal", find_mph, "1e-40", "9.99995e-41", "6.21392e-41"},
        {"MphSmallest", find_mph, "1e-45", "1.4013e-45", "1.4013e-45"},
        {"MphLargestFloat", find_mph, "3.4028235e38", "3.40282e+38", "2.11451e+38"},
        {"MphRoundsUpToSevenDigits", find_mph, "999999.5", "1e+06", "621400"},
        {"MphTieToEven", find_mph, "999998.5", "999998", "621399"},
        {"MphNoDigitGrouping", find_mph, "123456.7", "123457", "76716"},
        {"MphSevenDigits", find_mph, "1234567", "1.23457e+06", "767160"},
        {"MphTenth", find_mph, "0.1", "0.1", "0.06214"},
        {"MphSixDigits", find_mph, "62.14159", "62.1416", "38.6148"},
        {"MphFixedDown", find_mph, "0.0001", "0.0001", "6.214e-05"},
        {"MphExponentBelow", find_mph, "0.00001", "1e-05", "6.214e-06"},
        {"Kmph60", find_kmph, "60", "60", "96.5606"},
        {"Kmph100", find_kmph, "100", "100", "160.934"},
        // The two factors are not inverse to each other.
        {"Kmph6214", find_kmph, "62.14", "62.14", "100.005"},
        // The product is formed in double: in float it would end in 2.
        {"Kmph1532", find_kmph, "1532", "1532", "2465.51"},
        {"KmphMillion", find_kmph, "1000000", "1e+06", "1.60934e+06"},
        {"KmphNegative", find_kmph, "-60", "-60", "-96.5606"},
        {"KmphNegativeZero", find_kmph, "-0", "-0", "-0"},
        {"KmphJustFinite", find_kmph, "2.1144e+38", "2.1144e+38", "3.4028e+38"},
        {"KmphOverflows", find_kmph, "2.11445e+38", "2.11445e+38", "inf"},
        {"KmphOverflowsNegative", find_kmph, "-3.40282e+38", "-3.40282e+38", "-inf"},
        {"KmphSmallest", find_kmph, "1e-45", "1.4013e-45", "2.8026e-45"},
    }),
    speed_case_name);

}  // namespace
