// readme_screenshot FILE.png: writes a screenshot of the real program, with the real pictures, as a
// user sees it after five presses: the window in its frame, the story's first caption on the stage.
// Runs the built program from a copy of its app folder on an X server of its own with openbox.
#include <cstdio>
#include <filesystem>
#include <thread>

#include "support/temp_folder.h"
#include "support/x_session.h"

using namespace powapon::testing;
namespace fs = std::filesystem;

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: readme_screenshot FILE.png\n");
    return 2;
  }
  const fs::path output = fs::absolute(argv[1]);
  try {
    XSession x(true);
    TempFolder app;
    fs::copy(POWAPON_APP_DIR, app.Path(), fs::copy_options::recursive);
    Process program({(app.Path() / "powapon").string()}, x.Environment(), "", "/");
    const auto window = WaitForWindow(x, "ヌカペム");
    if (!window) {
      std::fprintf(stderr, "readme_screenshot: no window appeared\n");
      return 1;
    }
    x.Tool({"xdotool", "windowactivate", "--sync", *window});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Step 5 shows the first caption; the shake of step 1 is long over when the picture is taken.
    x.Tool({"xdotool", "key", "--delay", "150", "space", "space", "space", "space", "space"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const bool taken = x.Tool({"import", "-frame", "-window", *window, output.string()}).has_value();
    program.Stop();
    if (!taken) {
      std::fprintf(stderr, "readme_screenshot: the screenshot failed\n");
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "readme_screenshot: %s\n", error.what());
    return 1;
  }
  std::printf("%s\n", output.c_str());
  return 0;
}
