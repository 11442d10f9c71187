# Judges a run of a test program of a ThreadSanitizer build (TsanRun.sh):
#   awk -v status=N -v output=FILE -f TsanReports.awk FILE [REPORT ...]
# FILE is the program's output; each REPORT a file the sanitizer wrote (log_path).
#
# The program tells the sanitizer the order of its own hand-overs through Qt's event queue
# (platform/PostCall.h), so such a hand-over gives no report, and a race around it is reported as
# any other. Qt comes from the system and is not built with the sanitizer, which therefore cannot
# see Qt's own locks. One kind of report passes, a data race inside Qt: both accesses lie in a Qt
# library (the first frame past the sanitizer's own), at least one on a thread of Qt's own with no
# frame of the program, the other there too or on the main thread, which runs Qt's event loop and
# so always has the program's frames below Qt's. Also an object that such a Qt thread made in Qt's
# code (an event, a signal's arguments) and the main thread reads after Qt's queue handed it over,
# even in the program's code (an event filter).
# A thread of Qt's own is one that Qt started (QThread::start) and gave the name of one of its own
# workers: its global pool's "Thread (pooled)", the file dialog's file-info thread. Its creation
# stack is no guide: Qt is not built with the sanitizer, so that stack shows the program's frames
# below QThread::start for Qt's own threads as well. Every other thread is the program's, however
# it was started: std::thread, QThread::create ("QThread"), a QThread of its own (its class name),
# a pool of its own (the pool's name). The program runs none of its work on Qt's global pool and
# names every pool it owns: threads named "Thread (pooled)" could not be told from Qt's. A report
# that touches a thread of the program fails, whatever its stacks show or lost.
# Every other report fails the run: a heap-use-after-free, a lock-order inversion, a thread leak,
# any race with the program's code, the main thread or a thread of the program on one side.
# So does a failed test, a missing "[  PASSED  ]" line, an exit status other than 0 or the
# sanitizer's 66, and a child that started threads after its fork.

function reset() {
  kind = ""; text = ""; sides = 0; section = ""
  delete sideInQt; delete sideSeen; delete sideThread; delete sideProgram; delete sideAlloc; delete sideRead; delete qtStarted; delete threadName
}

# Whether thread `t` of this report is one of Qt's own workers (the sanitizer keeps a thread's name
# to 15 characters).
function qtOwn(t) {
  return qtStarted[t] && (threadName[t] == "Thread (pooled)" || threadName[t] == "QFileInfoGather")
}

# An object that a thread of Qt's own made in Qt's code (an event it posts, a signal's arguments),
# read on the main thread after Qt's event queue handed it over: the main thread's side may be the
# program's code (an event filter that reads the event's type).
function madeByQtReadOnMain(    s, made, read) {
  if (sides != 2) return 0
  for (s = 1; s <= 2; s++) {
    if (sideThread[s] != "main" && qtOwn(sideThread[s]) && !sideProgram[s] && sideInQt[s] && sideAlloc[s]) made = 1
    if (sideThread[s] == "main" && sideRead[s]) read = 1
  }
  return made && read
}

function judge(    s, inQt, onQtThread, summary) {
  inQt = sides == 2
  onQtThread = 0
  for (s = 1; s <= sides; s++) {
    # An access whose stack the sanitizer could not restore (its history ran out) counts as Qt's
    # only on a thread of Qt's own, which runs nothing of the program's.
    if (!sideSeen[s]) sideInQt[s] = qtOwn(sideThread[s])
    if (!sideInQt[s]) inQt = 0
    else if (sideThread[s] == "main") continue
    else if (qtOwn(sideThread[s]) && !sideProgram[s]) onQtThread = 1
    else inQt = 0
  }
  if (!onQtThread) inQt = 0
  reports++
  if (kind == "data race" || kind == "data race on vptr") {
    if (inQt) { insideQt++; return }
    if (madeByQtReadOnMain()) { insideQt++; madeByQt++; return }
  }
  failing++
  summary = kind
  if (match(text, /SUMMARY: ThreadSanitizer: [^\n]*/)) summary = substr(text, RSTART + 26, RLENGTH - 26)
  print "tsan: failing report: " kind ": " summary
  printf "%s\n", text
}

# The module a frame lies in: "    #3 f() file.cpp:12 (vnt_tests_ui+0x1a2b)" lies in vnt_tests_ui.
function module(frame) {
  if (!match(frame, /\([^()]*\+0x[0-9a-f]+\)$/)) return ""
  frame = substr(frame, RSTART + 1, RLENGTH - 2)
  sub(/\+0x[0-9a-f]+$/, "", frame)
  sub(/^.*\//, "", frame)
  return frame
}

BEGIN { reports = insideQt = madeByQt = failing = 0; inReport = 0; reset() }

FILENAME == output {
  if ($0 ~ /^\[  PASSED  \] [0-9]+ tests?\./) passed = 1
  if ($0 ~ /^\[  FAILED  \]/) testFailed = 1
  if ($0 ~ /starting new threads after multi-threaded fork/) forkFault = 1
  next
}

# A report ends with a line of "=" (the line before its WARNING line opened it).
/==================$/ {
  if (inReport) judge()
  inReport = 0
  reset()
  next
}

/^WARNING: ThreadSanitizer: / {
  if (inReport) judge()
  reset()
  inReport = 1
  text = $0 "\n"
  kind = $0
  sub(/^WARNING: ThreadSanitizer: /, "", kind)
  sub(/ \(pid=[0-9]+\).*$/, "", kind)
  next
}

!inReport { next }

{
  text = text $0 "\n"
  # The accesses: "  Write of size 8 at 0x... by thread T5:", "  Previous read ... by main thread:".
  if ($0 ~ /^  (Atomic |Previous |Previous atomic )?([Rr]ead|[Ww]rite) of size [0-9]+ at /) {
    sides++
    thread = $0
    sub(/^.* by /, "", thread)
    sub(/^main thread.*$/, "main", thread)
    sub(/^thread /, "", thread)
    sub(/[: ].*$/, "", thread)
    sideThread[sides] = thread
    sideRead[sides] = $0 ~ /^  (Atomic |Previous |Previous atomic )?[Rr]ead /
    section = "access"
    next
  }
  # "  Thread T5 'Thread (pooled)' (tid=..., running) created by main thread at:"
  if ($0 ~ /^  Thread T[0-9]+ .*created by /) {
    created = $0
    sub(/^  Thread /, "", created)
    sub(/ .*$/, "", created)
    if (match($0, /^  Thread T[0-9]+ '.*' \(tid=/)) {
      threadName[created] = substr($0, RSTART, RLENGTH - 7)
      sub(/^  Thread T[0-9]+ '/, "", threadName[created])
    }
    section = "creation"
    next
  }
  if ($0 ~ /^  [A-Z]/) { section = "other"; next }
  if ($0 !~ /^ *#[0-9]+ /) next
  if (section == "creation" && $0 ~ /^ *#1 QThread::start\(/ && module($0) ~ /^libQt6Core\.so/) qtStarted[created] = 1
  if (section != "access") next
  frameModule = module($0)
  if ($0 ~ /^ *#0 (operator new|malloc|calloc|realloc)[ (]/ && frameModule ~ /^libtsan\.so/) sideAlloc[sides] = 1
  # The first frame past the sanitizer's own (its interceptors of memmove, new, delete ...) made
  # the access.
  if (!sideSeen[sides] && frameModule !~ /^libtsan\.so/) {
    sideSeen[sides] = 1
    sideInQt[sides] = frameModule ~ /^libQt6[A-Za-z]*\.so/
  }
  # Every frame outside a shared library is the program's (a frame of unknown place too).
  if (frameModule !~ /^(lib[^\/]*|ld-linux[^\/]*)\.so/) sideProgram[sides] = 1
}

END {
  if (inReport) judge()
  print "tsan: " reports " reports: " insideQt " inside Qt (" madeByQt " of them an object a Qt thread made, read on the main thread), " failing " failing"
  bad = failing > 0
  if (status != 0 && status != 66) { print "tsan: the program ended with status " status; bad = 1 }
  if (testFailed) { print "tsan: a test failed"; bad = 1 }
  if (!passed) { print "tsan: the program did not run to its end (no \"[  PASSED  ]\" line)"; bad = 1 }
  if (forkFault) { print "tsan: a child process started threads after its fork"; bad = 1 }
  exit bad ? 1 : 0
}
