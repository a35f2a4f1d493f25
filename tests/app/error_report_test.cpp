/*
 * Checks when ErrorReportText ends a message with an added dot, which turns on the last character;
 * an empty message stays empty.
 */
#include "app/error_report.h"

#include <gtest/gtest.h>

namespace powapon::testing {
namespace {

struct ReportCase {
  std::string message;
  std::string shown;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its message.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.message; }

class ErrorReportTextTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReportTextTest, AppendsADotOnlyAfterACharacterAboveTheDot) {
  EXPECT_EQ(ErrorReportText(GetParam().message), GetParam().shown);
}

// The ASCII endings lie on both sides of the dot, 0x2E: "!" (0x21) and "-" (0x2D) get none, "/"
// (0x2F) and "0" (0x30) get one. The Japanese endings are UTF-8 bytes above 0x7F, which must count
// as above the dot although a signed char would make them negative.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorReportTextTest,
                         ::testing::Values(ReportCase{"ﾌｧｲﾙが見つかりません", "ﾌｧｲﾙが見つかりません."},
                                           ReportCase{"ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です", "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です."},
                                           ReportCase{"ends with a dot.", "ends with a dot."},
                                           ReportCase{"I/O ｴﾗｰ (1234)", "I/O ｴﾗｰ (1234)"},  // ")" sorts before "."
                                           ReportCase{"wow!", "wow!"}, ReportCase{"dash-", "dash-"},
                                           ReportCase{"slash/", "slash/."}, ReportCase{"digit 0", "digit 0."},
                                           ReportCase{"", ""}));

}  // namespace
}  // namespace powapon::testing
