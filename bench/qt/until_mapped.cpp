// until_mapped PROGRAM [ARGS...]: starts PROGRAM and ends it (SIGTERM) as soon
// as the X server maps its first top-level window; prints the program's peak
// resident set size in KiB on stdout. With no window manager on the display,
// the map request goes straight to the server, so "mapped" is the moment the
// window appears. Lets hyperfine time programs that never quit by themselves
// (the desktop calculators) the same way as ours. Exit 1 on a timeout (20 s).
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: until_mapped PROGRAM [ARGS...]\n");
    return 2;
  }
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "until_mapped: no X display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask));

  pid_t child = 0;
  if (posix_spawnp(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
    std::perror("until_mapped: spawn");
    return 2;
  }
  bool mapped = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!mapped && std::chrono::steady_clock::now() < deadline) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(x), &std::free);
    if (!event) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {  // ended without a window
        std::fprintf(stderr, "until_mapped: %s ended before mapping a window\n", argv[1]);
        return 1;
      }
      usleep(200);
      continue;
    }
    mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
  }
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  xcb_disconnect(x);
  if (!mapped) {
    std::fprintf(stderr, "until_mapped: no window from %s within 20 s\n", argv[1]);
    return 1;
  }
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}
