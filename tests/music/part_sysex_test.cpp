// Reading the GS and XG messages that address one part.
#include "music/part_sysex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace powapon::testing {
namespace {

using Setting = PartSysex::Setting;

// One message and what should be read from it. The body starts at the manufacturer byte, 0x41 or
// 0x43, without the 0xF0 and 0xF7 that frame a SysEx message. In the pan row, for example, 0x12
// names part 2, hence channel 1, 0x1C becomes controller 10, and 0x20 is the value, followed by
// the checksum byte.
struct PartCase {
  // Also used as the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::uint8_t> body;
  // Counted from 0. XG part bytes already count that way, so 0x0A is channel 10, while GS digits
  // need the reordering described below.
  int channel;
  Setting setting;
  // The controller number for kController. Drum and program rows expect 0 here, and that is
  // checked too.
  int number;
  int value;
};

class PartSysexTest : public ::testing::TestWithParam<PartCase> {};

// Runs once for each row of the table below.
TEST_P(PartSysexTest, ReadsThePartsChannelAndSetting) {
  const PartCase& c = GetParam();
  const std::optional<PartSysex> part = ReadPartSysex(c.body);
  // Must be an ASSERT: the lines after it dereference the optional, so the test has to stop here
  // when it is empty.
  ASSERT_TRUE(part);
  EXPECT_EQ(part->channel, c.channel);
  EXPECT_EQ(part->setting, c.setting);
  // An unmapped message still has to name its channel, which is checked above. Its number and
  // value are not compared, so the zeros in those rows only fill the fields.
  if (c.setting != Setting::kUnmapped) {
    EXPECT_EQ(part->number, c.number);
    EXPECT_EQ(part->value, c.value);
  }
}

// A GS address names the channel by the digits 1-9, 0, A-F in that order; the checksum is not
// checked, as FluidSynth does not.
INSTANTIATE_TEST_SUITE_P(
    Messages, PartSysexTest,
    ::testing::Values(
        PartCase{"GsRhythmOnPart1IsChannel0",
                 {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x01, 0x19},
                 0,
                 Setting::kDrums,
                 0,
                 1},
        PartCase{"GsPart9IsChannel8", {0x41, 0x10, 0x42, 0x12, 0x40, 0x19, 0x15, 0x02, 0x10}, 8, Setting::kDrums, 0, 2},
        PartCase{"GsPart0IsChannel9", {0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x15, 0x00, 0x1B}, 9, Setting::kDrums, 0, 0},
        PartCase{
            "GsPartAIsChannel10", {0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x01, 0x10}, 10, Setting::kDrums, 0, 1},
        PartCase{"GsPartFIsChannel15",
                 {0x41, 0x7F, 0x42, 0x12, 0x40, 0x1F, 0x19, 0x64, 0x00},
                 15,
                 Setting::kController,
                 7,
                 100},
        PartCase{"GsPartPanIsController10",
                 {0x41, 0x10, 0x42, 0x12, 0x40, 0x12, 0x1C, 0x20, 0x00},
                 1,
                 Setting::kController,
                 10,
                 0x20},
        PartCase{"GsReceiveChannelIsUnmapped",
                 {0x41, 0x10, 0x42, 0x12, 0x40, 0x12, 0x02, 0x05, 0x00},
                 1,
                 Setting::kUnmapped,
                 0,
                 0},
        PartCase{"GsTwoValuesAreUnmapped",
                 {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x01, 0x01, 0x00},
                 0,
                 Setting::kUnmapped,
                 0,
                 0},
        PartCase{"XgPartModeDrums", {0x43, 0x10, 0x4C, 0x08, 0x0A, 0x07, 0x02}, 10, Setting::kDrums, 0, 2},
        PartCase{"XgProgram", {0x43, 0x10, 0x4C, 0x08, 0x03, 0x03, 0x28}, 3, Setting::kProgram, 0, 0x28},
        PartCase{
            "XgBankMsbIsController0", {0x43, 0x10, 0x4C, 0x08, 0x00, 0x01, 0x7F}, 0, Setting::kController, 0, 0x7F},
        PartCase{"XgReverbSendIsController91",
                 {0x43, 0x10, 0x4C, 0x08, 0x0F, 0x13, 0x10},
                 15,
                 Setting::kController,
                 91,
                 0x10},
        PartCase{
            "XgPartOfASecondPortIsUnmapped", {0x43, 0x10, 0x4C, 0x08, 0x12, 0x03, 0x01}, 2, Setting::kUnmapped, 0, 0},
        PartCase{
            "XgUnknownParameterIsUnmapped", {0x43, 0x10, 0x4C, 0x08, 0x01, 0x30, 0x01}, 1, Setting::kUnmapped, 0, 0}),
    [](const ::testing::TestParamInfo<PartCase>& param) { return std::string(param.param.name); });

// Unlike an unmapped setting, these must give no result at all. The data request differs from a GS
// rhythm message in its fourth byte, 0x11 instead of 0x12, though it carries the same part
// address, so the address alone is not enough to accept a message. The short and empty bodies
// require the length to be checked before bytes are read.
TEST(PartSysexTest, MessagesForNoPartAreLeftAlone) {
  const std::vector<std::vector<std::uint8_t>> bodies = {
      {0x7E, 0x7F, 0x09, 0x01},                                // General MIDI on
      {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x7F, 0x3D},  // GS master volume
      {0x41, 0x10, 0x42, 0x11, 0x40, 0x11, 0x15, 0x00, 0x01},  // GS data request, not a data set
      {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00},              // XG system on
      {0x43, 0x10, 0x4C, 0x08},                                // cut short
      {},
  };
  // EXPECT lets the remaining bodies run after one has failed.
  for (const auto& body : bodies) EXPECT_FALSE(ReadPartSysex(body));
}

}  // namespace
}  // namespace powapon::testing
