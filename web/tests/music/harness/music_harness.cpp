// The browser player alone, for the music's tests: mid_p with PlayMusic and mid_pNotify as the
// window uses them, on a window that is always visible, and the reports it delivered.
#include <emscripten.h>

#include <memory>
#include <string>

#include "music/play_music.h"
#include "web/music/web_media_player.h"

namespace {

EM_JS(void, NoteReport, (int value), { Module.reports.push({value, time : performance.now()}); });

std::unique_ptr<powapon::TMediaPlayer> mid_p;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void harness_create() {
  mid_p = powapon::CreateWebMediaPlayer();
  mid_p->OnNotify = [] {
    NoteReport(int(mid_p->NotifyValue()));
    powapon::mid_pNotify(*mid_p, true);
  };
}

// PlayMusic(name) on the files of /powapon/dat.
EMSCRIPTEN_KEEPALIVE void harness_play(const char* name) { powapon::PlayMusic(*mid_p, "/powapon", name); }

EMSCRIPTEN_KEEPALIVE void harness_end() { mid_p.reset(); }

}  // extern "C"

int main() { return 0; }
