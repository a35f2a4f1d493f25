// launch_timed PROGRAM [ARGS...]: starts the program and prints "PID MILLISECONDS" as soon as a
// top-level window is mapped on the X server, the time counted from just before the start. Then
// waits for the program and exits with its code. Prints "PID -1" when no window came in 30 s.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: launch_timed PROGRAM [ARGS...]\n");
    return 2;
  }
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "launch_timed: no X display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // A round trip makes sure the server watches the root before the program starts.
  free(xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask)));

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    close(xcb_get_file_descriptor(x));
    execvp(argv[1], argv + 1);
    _exit(127);
  }

  double shown = -1;
  const Clock::time_point deadline = start + std::chrono::seconds(30);
  pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
  while (shown < 0 && Clock::now() < deadline) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                          !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
      free(event);
      if (mapped && shown < 0) shown = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    if (shown < 0) poll(&fd, 1, 100);
  }
  std::printf("%d %.1f\n", int(pid), shown);
  std::fflush(stdout);
  xcb_disconnect(x);

  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
