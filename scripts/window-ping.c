/* Runs a command while it pings a window of the program with _NET_WM_PING, and says how long the
 * window did not answer and what the step cost the GUI thread. The toolkit answers the ping on its
 * GUI thread, so a ping that waits is a window that is frozen. One ping is out at a time; a ping
 * that takes longer than PROMPT counts whole. The measurement ends when the command has ended, the
 * program has been quiet for two seconds (see below) and the last ping came back, so that the next
 * step starts on a quiet program.
 * The step's GUI CPU is counted only until its own work ends: the latest of the command's end, the
 * last late answer, the last BUSY span in which the GUI thread worked faster than it does idle
 * (twice IDLE_RATE, at least IDLE_RATE + FLOOR), and the last SAMPLE in which the program's other
 * threads worked: a job's workers, its turning bars and its end on the GUI thread count, the
 * probe's answers do not. The answers cost the GUI thread and the toolkit's X reader thread alone
 * (on an otherwise idle virtual machine up to a tenth of a processor, as every wake-up costs more
 * there), so "quiet" leaves those two out: the other threads idle and the GUI thread no faster
 * than idle.
 * Usage: window-ping WINDOW PID IDLE_RATE COMMAND...   (scripts/window-answer.sh builds and runs it)
 *        IDLE_RATE: the GUI thread's CPU seconds per second while idle and pinged, 0 if not known
 *   Prints one line: "UNANSWERED LONGEST GUI_CPU WORK GUI_CPU_TO_QUIET PROCESS_CPU SPAN OWN_GUI_CPU"
 *   in seconds (GUI_CPU: the CPU time of the program's main thread from the command's start to the
 *   end of the step's work, WORK seconds after the start; GUI_CPU_TO_QUIET the same until the
 *   program was quiet; PROCESS_CPU: all its threads' until quiet, SPAN seconds after the start;
 *   OWN_GUI_CPU: GUI_CPU less what the probe's answers cost over WORK at IDLE_RATE, at least 0:
 *   the step's own cost, which a long job would otherwise hide under the probe's).
 *   Exit status 2: the program ended; 3: no answer (quiet for 10 s, or after LIMIT seconds);
 *   4: the command failed.
 * Usage: window-ping WINDOW PID --idle SECONDS
 *   pings for SECONDS without a command and prints "IDLE_RATE UNANSWERED": the GUI thread's CPU
 *   seconds per second over them, and the seconds it did not answer. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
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
#define BUSY 0.25     /* seconds: the span over which the GUI thread's rate is compared with idle */
#define FLOOR 0.005   /* CPU seconds per second: the least rate above idle that counts as work */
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

/* The CPU time a thread has run, in seconds, from its schedstat (nanoseconds, finer than the clock
 * ticks of stat); -1 when it is gone. */
static double runtime(const char *path)
{
  FILE *file = fopen(path, "r");
  if (!file)
    return -1;
  unsigned long long ns = 0;
  int read = fscanf(file, "%llu", &ns);
  fclose(file);
  return read == 1 ? ns / 1e9 : -1;
}

/* The thread of `pid` named `name` (the toolkit's X reader), or 0 when it has none. */
static int thread_named(int pid, const char *name)
{
  char path[96];
  snprintf(path, sizeof path, "/proc/%d/task", pid);
  DIR *tasks = opendir(path);
  if (!tasks)
    return 0;
  int found = 0;
  struct dirent *entry;
  while (!found && (entry = readdir(tasks))) {
    if (entry->d_name[0] == '.')
      continue;
    char comm_path[400], comm[64] = "";
    snprintf(comm_path, sizeof comm_path, "%s/%s/comm", path, entry->d_name);
    FILE *file = fopen(comm_path, "r");
    if (!file)
      continue;
    if (fgets(comm, sizeof comm, file))
      comm[strcspn(comm, "\n")] = 0;
    fclose(file);
    if (strcmp(comm, name) == 0)
      found = atoi(entry->d_name);
  }
  closedir(tasks);
  return found;
}

/* The clock ticks of the threads that answer the probe (the reader's only where it has one);
 * -1 when the GUI thread is gone. */
static long answering_ticks(const char *gui, const char *reader)
{
  long answering = ticks(gui);
  if (answering < 0)
    return -1;
  long reading = reader[0] ? ticks(reader) : 0;
  return answering + (reading > 0 ? reading : 0);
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
  int idle_mode = argc == 5 && strcmp(argv[3], "--idle") == 0;
  if (argc < 5) {
    fprintf(stderr, "usage: %s WINDOW PID IDLE_RATE COMMAND...\n       %s WINDOW PID --idle SECONDS\n", argv[0],
            argv[0]);
    return 1;
  }
  Window window = strtoul(argv[1], NULL, 0);
  int pid = atoi(argv[2]);
  double idle_rate = idle_mode ? 0 : atof(argv[3]);
  double idle_seconds = idle_mode ? atof(argv[4]) : 0;
  /* A span is the step's work when the GUI thread ran faster than this. */
  double busy_rate = 2 * idle_rate > idle_rate + FLOOR ? 2 * idle_rate : idle_rate + FLOOR;
  char process_stat[64], thread_stat[96];
  snprintf(process_stat, sizeof process_stat, "/proc/%d/stat", pid);
  snprintf(thread_stat, sizeof thread_stat, "/proc/%d/task/%d/schedstat", pid, pid);
  /* The two threads that answer the probe: the GUI thread and the toolkit's X reader. */
  char gui_ticks[96], reader_ticks[96] = "";
  snprintf(gui_ticks, sizeof gui_ticks, "/proc/%d/task/%d/stat", pid, pid);
  int reader = thread_named(pid, "QXcbEventQueue");
  if (reader)
    snprintf(reader_ticks, sizeof reader_ticks, "/proc/%d/task/%d/stat", pid, reader);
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

  double gui_start = runtime(thread_stat);
  long process_start = ticks(process_stat);
  long process_last = process_start;
  long answering_last = answering_ticks(gui_ticks, reader_ticks);
  double gui_sample_last = gui_start, sample_last = 0;
  if (gui_start < 0 || process_start < 0) {
    printf("program ended\n");
    return 2;
  }
  double start = now();
  sample_last = start;
  pid_t command = -1;
  if (!idle_mode) {
    command = fork();
    if (command == 0) {
      execvp(argv[4], argv + 4);
      perror(argv[4]);
      _exit(127);
    }
  }
  int command_status = 0, command_done = idle_mode, quiet = 0;
  long serial = 0, out = 0; /* out: the serial of the ping not yet answered, 0 when none */
  double sent = 0, next_ping = start, next_sample = start + SAMPLE, unanswered = 0, longest = 0;
  /* The end of the step's work so far, and the GUI thread's CPU time then. */
  double work_end = start, gui_at_work_end = gui_start;
  double next_busy = start + BUSY, gui_busy_last = gui_start;

  for (;;) {
    double t = now();
    if (!command_done && waitpid(command, &command_status, WNOHANG) == command) {
      command_done = 1;
      double gui = runtime(thread_stat);
      if (gui >= 0) {
        work_end = t;
        gui_at_work_end = gui;
      }
    }
    if (idle_mode && t - start >= idle_seconds && !out)
      break;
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
    if (t >= next_busy) {
      /* A span of the GUI thread's own work: the step's work lasts at least until its end. */
      double gui = runtime(thread_stat);
      double span = t - (next_busy - BUSY);
      if (gui >= 0 && gui - gui_busy_last > busy_rate * span) {
        work_end = t;
        gui_at_work_end = gui;
      }
      if (gui >= 0)
        gui_busy_last = gui;
      next_busy = t + BUSY;
    }
    if (t >= next_sample) {
      next_sample += SAMPLE;
      long process = ticks(process_stat);
      long answering = answering_ticks(gui_ticks, reader_ticks);
      double gui = runtime(thread_stat);
      if (process < 0 || answering < 0 || gui < 0) {
        printf("program ended\n");
        return 2;
      }
      /* The threads that do not answer the probe: a job's workers, a let-go, a load. */
      int others_work = (process - process_last) - (answering - answering_last) > 1;
      if (others_work) {
        work_end = t;
        gui_at_work_end = gui;
      }
      int gui_idle = idle_mode || gui - gui_sample_last <= busy_rate * (t - sample_last);
      quiet = !others_work && gui_idle ? quiet + 1 : 0;
      process_last = process;
      answering_last = answering;
      gui_sample_last = gui;
      sample_last = t;
      if (!idle_mode && command_done && quiet >= 4 && !out)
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
    if (next_busy < until)
      until = next_busy;
    if (!command_done && t + GAP < until)
      until = t + GAP; /* the command's end is looked for that often */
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
      double answered = now();
      double latency = answered - sent;
      if (latency > PROMPT) {
        unanswered += latency;
        /* A late answer: the GUI thread was at work until it came. */
        double gui = runtime(thread_stat);
        if (gui >= 0) {
          work_end = answered;
          gui_at_work_end = gui;
        }
      }
      if (latency > longest)
        longest = latency;
      out = 0;
      next_ping = answered + GAP;
    }
  }
  double end = now();
  double gui_end = runtime(thread_stat);
  long process_end = ticks(process_stat);
  XCloseDisplay(display);
  if (gui_end < 0 || process_end < 0) {
    printf("program ended\n");
    return 2;
  }
  if (idle_mode) {
    printf("%.4f %.2f\n", (gui_end - gui_start) / (end - start), unanswered);
    return 0;
  }
  double own = gui_at_work_end - gui_start - idle_rate * (work_end - start);
  printf("%.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", unanswered, longest, gui_at_work_end - gui_start,
         work_end - start, gui_end - gui_start, (process_end - process_start) / tick, end - start,
         own > 0 ? own : 0);
  return WIFEXITED(command_status) && WEXITSTATUS(command_status) == 0 ? 0 : 4;
}
