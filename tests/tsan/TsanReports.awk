# Judges a run of a test program of a ThreadSanitizer build (TsanRun.sh):
#   awk -v status=N -v output=FILE -v origins=ORIGINS -f TsanReports.awk FILE [REPORT ...]
# FILE is the program's output; each REPORT a file the sanitizer wrote (log_path, REPORT.PID);
# ORIGINS the native creation stack of every thread (tests/tsan/ThreadOrigins.cpp).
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
# A thread of Qt's own is one of Qt's own workers, named so: a pool's "Thread (pooled)", the file
# dialog's file-info thread; whoever started it, what it runs decides. The sanitizer's stacks are no
# guide: Qt is not built with the sanitizer, so they lack Qt's frames. ORIGINS tells, for every
# thread: its object is of Qt's worker class for that name (QThreadPoolThread, QFileInfoGatherer)
# and the run it enters lies in a Qt library; for a pooled thread, every task it took was handed
# over by Qt's code (the caller of the pool's start lies in a Qt library) and the run of its
# runnable lies in a Qt library too. Every other thread is the program's, however it was started
# or named: std::thread, QThread::create, a QThread of its own or QThread's bare event loop (which
# runs whatever is posted to it), also one started through Qt's own calls (a queued start(), a
# timer's), a pool's thread that ever took a task of the program's, on a pool of its own or of Qt's.
# A report's thread is the one the sanitizer names (T5), not the one of its system id: the system
# gives an ended thread's id to a later one (a long run wraps them), and the sanitizer its numbers
# too, but at any moment a number is the thread's that last started under it. ORIGINS tells each thread's number as it started and, after each
# report, the number and id of every thread the report names: the thread that last started under
# that number before the report, if it has that id, is the report's; any other is unknown, and
# so the program's.
# A report that touches a thread of the program fails, whatever its stacks show or lost. The
# program makes its threads in one place, each named as Qt never names its own (tests/ThreadRule.sh).
# Every other report fails the run: a heap-use-after-free, a lock-order inversion, a thread leak,
# any race with the program's code, the main thread or a thread of the program on one side.
# So does a failed test, a missing "[  PASSED  ]" line, an exit status other than 0 or the
# sanitizer's 66, a child that started threads after its fork, and a report the sanitizer printed
# that its report file lacks.

function reset() {
  reportNumber = 0; kind = ""; text = ""; sides = 0; section = ""
  delete sideInQt; delete sideSeen; delete sideThread; delete sideProgram; delete sideAlloc; delete sideRead; delete threadTid; delete threadName
  delete ownDecided; delete qtRuns; delete notQt
}

# The module and symbol of a frame of ORIGINS: "libQt6Core.so.6(_ZN7QThread5startENS_8PriorityE)".
function originModule(frame) { sub(/\(.*$/, "", frame); return frame }
function originSymbol(frame) { sub(/^[^(]*\(/, "", frame); sub(/\)$/, "", frame); return frame }
function inQtLibrary(frame) { return originModule(frame) ~ /^libQt6[A-Za-z]*\.so/ }

# Why a task of ORIGINS ("CLASS RUN FRAME ...", the frames of its hand-over) is not Qt's, or "".
function taskNotQts(task,    parts, n) {
  n = split(task, parts, " ")
  if (n < 3) return "a task with no hand-over recorded"
  if (!inQtLibrary(parts[3])) return "it took a task handed over from " originModule(parts[3])
  if (!inQtLibrary(parts[2])) return "it took a task whose run lies in " originModule(parts[2])
  return ""
}

# Whether thread `t` (T5) of this report runs only Qt's work: it is of Qt's worker class `worker`
# (mangled; "" for either), its run lies in a Qt library, and every task it took was Qt's. Sets
# `ranBy` to why not.
function runsQts(t, worker,    key, parts) {
  key = reportThread[reportPid " " reportNumber " " t]
  if (key == "" || !(key in threadRun)) { ranBy = "no creation recorded"; return 0 }
  if (threadTidOf[key] != threadTid[t]) { ranBy = "the thread that started as " t " had another id"; return 0 }
  split(threadRun[key], parts, " ")
  if (parts[1] == "-") { ranBy = "no QThread: it runs what its creator gave it"; return 0 }
  if (parts[1] != "17QThreadPoolThread" && parts[1] != "17QFileInfoGatherer") { ranBy = "a thread of class " parts[1]; return 0 }
  if (worker != "" && parts[1] != worker) { ranBy = "a thread of class " parts[1]; return 0 }
  if (!inQtLibrary(parts[2])) { ranBy = "its run lies in " originModule(parts[2]); return 0 }
  if (taskFault[key] != "") { ranBy = taskFault[key]; return 0 }
  return 1
}

# Whether thread `t` of this report is one of Qt's own workers (the sanitizer keeps a thread's name
# to 15 characters). A report may name a thread that has ended without its name (the sanitizer
# lost it): such a thread is judged by what it ran alone.
function qtOwn(t,    nameless, worker) {
  if (t == "main") return 0
  nameless = !(t in threadName) || threadName[t] == ""
  if (!nameless && threadName[t] != "Thread (pooled)" && threadName[t] != "QFileInfoGather") return 0
  worker = nameless ? "" : threadName[t] == "Thread (pooled)" ? "17QThreadPoolThread" : "17QFileInfoGatherer"
  if (!(t in ownDecided)) {
    ownDecided[t] = 1
    qtRuns[t] = runsQts(t, worker)
    if (!qtRuns[t]) notQt[t] = "tsan: thread " t " '" threadName[t] "' is the program's: " ranBy
  }
  return qtRuns[t]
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
  for (t in notQt) print notQt[t]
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

BEGIN {
  reports = insideQt = madeByQt = failing = 0; inReport = 0; reset()
  # In the order they happened (tests/tsan/ThreadOrigins.cpp): "PID TID checker TN" and then
  # "PID TID thread CLASS RUN FRAME ..." as a thread starts, "PID TID task CLASS RUN FRAME ..." as
  # it takes a task, "PID TID report K TN" for each thread report K names. Each start is a thread
  # of its own (#1, #2 ...), whatever ids it shares with others; a task is the running thread's
  # of that id, which no other thread has while it runs.
  started = 0
  while (origins != "" && (getline line < origins) > 0) {
    fields = split(line, field, " ")
    if (fields < 4) continue
    idKey = field[1] " " field[2]
    rest = line
    sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", rest)
    if (field[3] == "checker") numberAtStart[idKey] = field[4]
    else if (field[3] == "thread") {
      key = "#" ++started
      threadRun[key] = rest; taskFault[key] = ""; threadTidOf[key] = field[2]; runningAs[idKey] = key
      if (idKey in numberAtStart) { numbered[field[1] " " numberAtStart[idKey]] = key; delete numberAtStart[idKey] }
    } else if (field[3] == "task" && (idKey in runningAs)) {
      key = runningAs[idKey]
      if (taskFault[key] == "") taskFault[key] = taskNotQts(rest)
    } else if (field[3] == "report" && fields >= 5) {
      reportThread[field[1] " " field[4] " " field[5]] = numbered[field[1] " " field[5]]
    }
  }
}

# The sanitizer's report file of process PID is REPORT.PID; the process's threads are its own.
FNR == 1 && FILENAME != output { reportPid = FILENAME; sub(/^.*\./, "", reportPid); reportsOfFile = 0 }

# At its end the sanitizer counts the reports it printed. One the file lacks could not be written
# (a test's file-size limit stops every file of the process growing), and the reports after it no
# longer match the threads the records name for them.
FILENAME != output && /^ThreadSanitizer: reported [0-9]+ warnings$/ {
  printed = $3
  if (printed + 0 != reportsOfFile) {
    print "tsan: process " reportPid " printed " printed " reports, its report file holds " reportsOfFile
    lostReports = 1
  }
  next
}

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
  reportNumber = ++reportsOfFile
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
    if (match($0, /\(tid=[0-9]+/)) threadTid[created] = substr($0, RSTART + 5, RLENGTH - 5)
    section = "creation"
    next
  }
  if ($0 ~ /^  [A-Z]/) { section = "other"; next }
  if ($0 !~ /^ *#[0-9]+ /) next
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
  if (lostReports) { print "tsan: reports were lost: the run cannot be judged"; bad = 1 }
  if (forkFault) { print "tsan: a child process started threads after its fork"; bad = 1 }
  exit bad ? 1 : 0
}
