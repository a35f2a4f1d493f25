// The browser player alone, for the music's tests: mid_p with PlayMusic and mid_pNotify as the
// window uses them, on a window the test shows or hides, and the reports it delivered.
#include <emscripten.h>

#include <memory>
#include <string>

#include "music/play_music.h"
#include "web/music/web_media_player.h"

namespace {

EM_JS(void, NoteReport, (int value), { Module.reports.push({value, time : performance.now()}); });

std::unique_ptr<powapon::TMediaPlayer> mid_p;
bool visible = true;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void harness_create() {
  mid_p = powapon::CreateWebMediaPlayer();
  mid_p->OnNotify = [] {
    NoteReport(int(mid_p->NotifyValue()));
    powapon::mid_pNotify(*mid_p, visible);
  };
}

// PlayMusic(name) on the files of /powapon/dat.
EMSCRIPTEN_KEEPALIVE void harness_play(const char* name) { powapon::PlayMusic(*mid_p, "/powapon", name); }

// Whether the window is visible for mid_pNotify: a hidden one repeats no tune.
EMSCRIPTEN_KEEPALIVE void harness_visible(int shown) { visible = shown != 0; }

EMSCRIPTEN_KEEPALIVE void harness_end() { mid_p.reset(); }

}  // extern "C"

int main() { return 0; }
