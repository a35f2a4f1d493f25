/*
 * Fills the test's own program folder with data files and builds the real window on that folder
 * with the fixture's random numbers and boxes.
 */
#include "program_fixture.h"

#include <fstream>

namespace powapon::testing {

void ProgramTest::WriteFile(const std::string& literal, const std::string& bytes) const {
  std::ofstream(PathOf(literal), std::ios::binary | std::ios::trunc) << bytes;
}

void ProgramTest::CopyShippedDataFiles() const {
  for (const char* name : {"my.dat", "name.dat"}) {
    std::filesystem::copy_file(std::string(POWAPON_APP_DIR) + "/dat/" + name, folder.Path() / "dat" / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

#ifndef __EMSCRIPTEN__
TForm1& ProgramTest::MakeForm() {
  auto player = std::make_unique<FakeMediaPlayer>();
  // The address is taken first, because the move below leaves player null.
  formPlayer = player.get();
  form = std::make_unique<TForm1>(FormParts{folder.ProgramFolder(), &random, &boxes, std::move(player)});
  return *form;
}
#endif

}  // namespace powapon::testing
