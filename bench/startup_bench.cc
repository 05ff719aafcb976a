// Start-up time to the first shown window: starts a program again and
// again on the X display and waits for the X server to map its first
// top-level window. Run it under xvfb-run, where no window manager stands
// in between.
//
//   skelvane_startup_bench RUNS PROGRAM [ARGUMENTS...]
//
// Prints the best and the median of RUNS runs (after one run that fills
// the file cache) in milliseconds.

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Milliseconds from the start of the program to its first mapped window,
// or a negative number when none came within 20 s.
double OneRun(Display* display, char** program) {
  while (XPending(display) > 0) {
    XEvent skipped;
    XNextEvent(display, &skipped);
  }
  const double start = NowMs();
  pid_t pid = 0;
  if (posix_spawn(&pid, program[0], nullptr, nullptr, program, environ) != 0) return -1;
  double mapped = -1;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  while (mapped < 0 && NowMs() - start < 20000) {
    if (XPending(display) == 0 && poll(&connection, 1, 100) <= 0) continue;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && mapped < 0) mapped = NowMs() - start;
    }
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return mapped;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: skelvane_startup_bench RUNS PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "skelvane_startup_bench: no X display (run it under xvfb-run)\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  OneRun(display, argv + 2);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double ms = OneRun(display, argv + 2);
    if (ms < 0) {
      std::fprintf(stderr, "skelvane_startup_bench: %s showed no window\n", argv[2]);
      return 1;
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  std::printf("%s: best %.0f ms, median %.0f ms over %d runs\n", argv[2], times.front(),
              times[times.size() / 2], runs);
  XCloseDisplay(display);
  return 0;
}
