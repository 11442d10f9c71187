/* Runs a command while it pings a window of the program with _NET_WM_PING, and says how long the
 * window did not answer. The toolkit answers the ping on its GUI thread, so a ping that waits is a
 * window that is frozen. One ping is out at a time; a ping that takes longer than PROMPT counts
 * whole. The measurement ends when the command has ended, the program has used no CPU for two
 * seconds and the last ping came back.
 * Usage: window-ping WINDOW PID COMMAND...   (scripts/window-answer.sh builds and runs it)
 * Prints one line: "UNANSWERED LONGEST GUI_CPU" in seconds (GUI_CPU: the CPU time of the program's
 * main thread from the command's start to the end of the measurement).
 * Exit status 2: the program ended; 3: no answer (quiet for 10 s, or after LIMIT seconds);
 * 4: the command failed. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define PROMPT 0.05   /* seconds: a ping answered later than this is time the window did not answer */
#define GAP 0.01      /* seconds between an answer and the next ping */
#define SAMPLE 0.5    /* seconds between two looks at the program's CPU time */
#define LIMIT 3600.0  /* seconds: give up */

static double now(void)
{
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

/* utime + stime in clock ticks from a /proc stat file; -1 when it is gone. */
static long ticks(const char *path)
{
  char text[2048];
  FILE *file = fopen(path, "r");
  if (!file)
    return -1;
  size_t length = fread(text, 1, sizeof text - 1, file);
  fclose(file);
  text[length] = 0;
  char *rest = strrchr(text, ')'); /* the name may hold blanks */
  if (!rest)
    return -1;
  unsigned long user = 0, system = 0;
  /* after the name: state(3) ... utime(14) stime(15) */
  if (sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
    return -1;
  return (long)(user + system);
}

/* A ping to a window that has gone is an error of the request, not of this helper. */
static int ignore(Display *display, XErrorEvent *error)
{
  (void)display;
  (void)error;
  return 0;
}

int main(int argc, char **argv)
{
  if (argc < 4) {
    fprintf(stderr, "usage: %s WINDOW PID COMMAND...\n", argv[0]);
    return 1;
  }
  Window window = strtoul(argv[1], NULL, 0);
  int pid = atoi(argv[2]);
  char process_stat[64], thread_stat[96];
  snprintf(process_stat, sizeof process_stat, "/proc/%d/stat", pid);
  snprintf(thread_stat, sizeof thread_stat, "/proc/%d/task/%d/stat", pid, pid);
  double tick = (double)sysconf(_SC_CLK_TCK);

  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "window-ping: no display\n");
    return 1;
  }
  XSetErrorHandler(ignore);
  Window root = DefaultRootWindow(display);
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  /* The toolkit sends the answer to the root window for StructureNotify and SubstructureRedirect
   * (the window manager's); any client may take the first. */
  XSelectInput(display, root, StructureNotifyMask);
  XSync(display, False);

  long gui_start = ticks(thread_stat);
  long process_last = ticks(process_stat);
  double start = now();
  pid_t command = fork();
  if (command == 0) {
    execvp(argv[3], argv + 3);
    perror(argv[3]);
    _exit(127);
  }
  int command_status = 0, command_done = 0, quiet = 0;
  long serial = 0, out = 0; /* out: the serial of the ping not yet answered, 0 when none */
  double sent = 0, next_ping = start, next_sample = start + SAMPLE, unanswered = 0, longest = 0;

  for (;;) {
    double t = now();
    if (!out && t >= next_ping) {
      XEvent event;
      memset(&event, 0, sizeof event);
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = (long)ping;
      event.xclient.data.l[1] = out = ++serial;
      event.xclient.data.l[2] = (long)window;
      XSendEvent(display, window, False, NoEventMask, &event);
      XFlush(display);
      sent = t;
    }
    if (t >= next_sample) {
      next_sample += SAMPLE;
      long process = ticks(process_stat);
      if (process < 0) {
        printf("program ended\n");
        return 2;
      }
      if (!command_done && waitpid(command, &command_status, WNOHANG) == command)
        command_done = 1;
      quiet = process - process_last <= 2 ? quiet + 1 : 0;
      process_last = process;
      if (command_done && quiet >= 4 && !out)
        break;
      /* Quiet, yet no answer: the GUI thread waits for something, or the answer was lost. */
      if (command_done && quiet >= 4 && out && t - sent > 10) {
        printf("no answer for %.0f s while the program used no CPU\n", t - sent);
        return 3;
      }
      if (t - start > LIMIT) {
        printf("no answer after %.0f s\n", LIMIT);
        return 3;
      }
    }
    double until = out ? next_sample : (next_ping < next_sample ? next_ping : next_sample);
    double wait = until - now();
    if (wait < 0)
      wait = 0;
    if (!XPending(display)) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(ConnectionNumber(display), &readable);
      struct timeval timeout = {(time_t)wait, (suseconds_t)((wait - (time_t)wait) * 1e6)};
      if (select(ConnectionNumber(display) + 1, &readable, NULL, NULL, &timeout) < 0 && errno != EINTR)
        return 1;
    }
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != ClientMessage || event.xclient.message_type != protocols ||
          (Atom)event.xclient.data.l[0] != ping || event.xclient.data.l[1] != out)
        continue;
      double latency = now() - sent;
      if (latency > PROMPT)
        unanswered += latency;
      if (latency > longest)
        longest = latency;
      out = 0;
      next_ping = now() + GAP;
    }
  }
  if (!command_done)
    waitpid(command, &command_status, 0);
  long gui_end = ticks(thread_stat);
  printf("%.2f %.2f %.2f\n", unanswered, longest, (gui_end - gui_start) / tick);
  XCloseDisplay(display);
  return WIFEXITED(command_status) && WEXITSTATUS(command_status) == 0 ? 0 : 4;
}
