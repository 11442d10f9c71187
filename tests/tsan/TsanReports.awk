# Judges a run of a test program of a ThreadSanitizer build (TsanRun.sh):
#   awk -v status=N -v output=FILE -f TsanReports.awk FILE [REPORT ...]
# FILE is the program's output; each REPORT a file the sanitizer wrote (log_path).
#
# Qt comes from the system and is not built with the sanitizer, which therefore cannot see Qt's own
# locks. A report passes only when it is a data race of one of these two kinds:
#  - a hand-over through Qt's event queue: one side posts a call or an event
#    (QMetaObject::invokeMethod, QCoreApplication::postEvent) or runs from its delivery (a queued
#    call run by QObject::event, a QMetaCallEvent, sendPostedEvents);
#  - inside Qt: both accesses are made by Qt's own code (its event list, its thread pool, the file
#    dialog's file-info thread). A thread that Qt started (QThread::start) runs Qt's code only:
#    this program hands no work to Qt's threads.
# Every other report fails the run: a heap-use-after-free, a lock-order inversion, a thread leak,
# a race in which this program's own code accesses the memory on both sides or on one side outside
# a hand-over. So does a failed test, a missing "[  PASSED  ]" line, an exit status other than 0
# or the sanitizer's 66, and a child that started threads after its fork.

function reset() {
  kind = ""; text = ""; sides = 0; section = ""; previousFrame = ""
  delete sideQueue; delete sideInQt; delete sideSeen; delete sideThread; delete qtThread
}

function judge(    s, queue, inQt, summary) {
  queue = 0
  inQt = sides == 2
  for (s = 1; s <= sides; s++) {
    if (sideQueue[s]) queue = 1
    if (!sideInQt[s] && !qtThread[sideThread[s]]) inQt = 0
  }
  reports++
  if (kind == "data race" || kind == "data race on vptr") {
    if (queue) { handOvers++; return }
    if (inQt) { insideQt++; return }
  }
  failing++
  summary = kind
  if (match(text, /SUMMARY: ThreadSanitizer: [^\n]*/)) summary = substr(text, RSTART + 26, RLENGTH - 26)
  print "tsan: failing report: " kind ": " summary
  printf "%s\n", text
}

BEGIN { reports = handOvers = insideQt = failing = 0; inReport = 0; reset() }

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
    section = "access"
    previousFrame = ""
    next
  }
  # "  Thread T5 'Thread (pooled)' (tid=..., running) created by main thread at:"
  if ($0 ~ /^  Thread T[0-9]+ .*created by /) {
    created = $0
    sub(/^  Thread /, "", created)
    sub(/ .*$/, "", created)
    section = "creation"
    next
  }
  if ($0 ~ /^  [A-Z]/) { section = "other"; next }
  if (section == "creation" && $0 ~ /^ *#1 QThread::start\(/) qtThread[created] = 1
  if (section != "access" || $0 !~ /^ *#[0-9]+ /) next
  name = $0
  sub(/^ *#[0-9]+ /, "", name)
  # The first frame past the sanitizer's own (its interceptors of memmove, new, delete ...) made
  # the access.
  if (!sideSeen[sides] && $0 !~ /\(libtsan\.so[^)]*\)$/) {
    sideSeen[sides] = 1
    sideInQt[sides] = $0 ~ /\(libQt6[A-Za-z]*\.so[^)]*\)$/
  }
  if (name ~ /invokeMethod|QCoreApplication::postEvent|QMetaCallEvent::|QCoreApplicationPrivate::sendPostedEvents/)
    sideQueue[sides] = 1
  # A queued call: QObject::event runs its slot object.
  if (name ~ /^QObject::event\(QEvent\*\)/ && previousFrame ~ /^impl( |\(|$)|SlotObject|CallableObject/)
    sideQueue[sides] = 1
  previousFrame = name
}

END {
  if (inReport) judge()
  print "tsan: " reports " reports: " handOvers " hand-overs through Qt's event queue, " insideQt \
        " inside Qt, " failing " failing"
  bad = failing > 0
  if (status != 0 && status != 66) { print "tsan: the program ended with status " status; bad = 1 }
  if (testFailed) { print "tsan: a test failed"; bad = 1 }
  if (!passed) { print "tsan: the program did not run to its end (no \"[  PASSED  ]\" line)"; bad = 1 }
  if (forkFault) { print "tsan: a child process started threads after its fork"; bad = 1 }
  exit bad ? 1 : 0
}
