# Names every place of src that breaks the thread rule of README.md, as "src/FILE:LINE: why".
# The thread-sanitizer judge (tests/tsan/TsanReports.awk) knows Qt's own threads by the names Qt
# gives them ("Thread (pooled)", "QFileInfoGatherer"), so the program runs nothing on Qt's global
# pool or QtConcurrent, names every pool and QThread it makes, and never with one of those names.
# A pool or thread counts as named when its variable is given a name (VAR.setObjectName or
# VAR->setObjectName) in the file that makes it or in the file of the same name beside it (a
# member made in the .cpp, named in the .h, or the other way round); a QThread class of its own
# when it has Q_OBJECT (Qt names its threads after the class).
#   awk -v root=ROOT -f ThreadRule.awk pass=1 FILE... pass=2 FILE...
# Every FILE lies under ROOT/src; the files are read twice: first for the names given, then
# for the rule.

function base(file) {
  sub(/\.[A-Za-z]*$/, "", file)
  return file
}

function where(    name) {
  name = FILENAME
  if (index(name, root "/") == 1) name = substr(name, length(root) + 2)
  return name ":" FNR
}

function fault(why) {
  print where() ": " why
  faults++
}

# The line without its comments (a block comment may span lines).
function code(line,    out, at) {
  out = ""
  while (line != "") {
    if (inBlock) {
      at = index(line, "*/")
      if (!at) return out
      line = substr(line, at + 2)
      inBlock = 0
      continue
    }
    if (match(line, /\/\/|\/\*/)) {
      out = out substr(line, 1, RSTART - 1)
      if (substr(line, RSTART, 2) == "//") return out
      inBlock = 1
      line = substr(line, RSTART + 2)
      continue
    }
    return out line
  }
  return out
}

# The variable that the object made at `at` goes to: "pool" in "auto* pool = new QThreadPool",
# "pool_" in "pool_(new QThreadPool)" or "pool_ = std::make_unique<QThreadPool>()", "" when the
# line shows none (an object handed on as it is made).
function target(line, at,    before) {
  before = substr(line, 1, at - 1)
  sub(/(new[ \t]+|(std::)?make_(unique|shared)[ \t]*<[ \t]*)$/, "", before)
  if (!match(before, /[A-Za-z_][A-Za-z0-9_]*[ \t]*[=({][ \t]*$/)) return ""
  before = substr(before, RSTART, RLENGTH)
  sub(/[ \t]*[=({].*$/, "", before)
  return before
}

# Whether a pool or thread made at `at` of `line` (a variable `declared` when the line declares
# one) is named in its file or the file beside it.
function named(line, at, declared,    variable) {
  variable = declared != "" ? declared : target(line, at)
  if (variable == "" || variable == "return") return 0
  return (base(FILENAME) SUBSEP variable) in names
}

# The objects of class `kind` ("QThread" or "QThreadPool") that `line` makes or derives from.
function made(line, kind,    rest, at, declared, offset, why, before, after) {
  why = kind == "QThread" ? "a QThread without a name of the program's (setObjectName): Qt names it \"QThread\"" \
                          : "a QThreadPool without a name (setObjectName): Qt names its threads \"Thread (pooled)\", as those of its own pools"
  rest = line
  offset = 0
  while (match(rest, "(^|[^A-Za-z0-9_:])" kind "([^A-Za-z0-9_]|$)")) {
    at = offset + RSTART + (substr(rest, RSTART, 1) == substr(kind, 1, 1) ? 0 : 1)
    offset += RSTART + RLENGTH - 2
    rest = substr(rest, RSTART + RLENGTH - 1)
    after = substr(line, at + length(kind))
    before = substr(line, 1, at - 1)
    declared = ""
    if (before ~ /(public|protected|private|:)[ \t]*(virtual[ \t]+)?$/ && line ~ /^[ \t]*(class|struct)[ \t]/) {
      # A thread class of its own is named after the class when it has Q_OBJECT; the pools of a
      # pool class would be named where they are made, which the check cannot follow.
      if (kind == "QThreadPool") fault("a QThreadPool class of its own: own a named QThreadPool instead")
      else if (!(base(FILENAME) in qObjects)) fault(why)
      continue
    }
    if (kind == "QThread" && after ~ /^::create[ \t]*[(<]/) {
    } else if (before ~ /new[ \t]+$/ || before ~ /make_(unique|shared)[ \t]*<[ \t]*$/) {
    } else if (match(after, /^[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*[;({=]/) && before !~ /(<|,[ \t]*|\(|\*|&)[ \t]*$/) {
      declared = substr(after, 1, RLENGTH)
      sub(/^[ \t]+/, "", declared)
      sub(/[ \t]*[;({=]$/, "", declared)
    } else {
      continue
    }
    if (!named(line, at, declared)) fault(why)
  }
}

pass == 1 {
  line = code($0)
  if (line ~ /Q_OBJECT/) qObjects[base(FILENAME)] = 1
  rest = line
  while (match(rest, /[A-Za-z_][A-Za-z0-9_]*[ \t]*(\.|->)[ \t]*setObjectName[ \t]*\(/)) {
    variable = substr(rest, RSTART, RLENGTH)
    sub(/[ \t]*(\.|->).*$/, "", variable)
    names[base(FILENAME), variable] = 1
    rest = substr(rest, RSTART + RLENGTH)
  }
  next
}

FNR == 1 { inBlock = 0; files++ }

{
  line = code($0)
  if (line ~ /QThreadPool[ \t]*::[ \t]*globalInstance/)
    fault("Qt's global pool: the program's work runs on pools of its own, each named")
  if (line ~ /QtConcurrent/) fault("QtConcurrent runs the program's work on Qt's global pool")
  if (match(line, /setObjectName[ \t]*\([^"]*"(Thread \(pooled\)|QFileInfoGather|QThread")/) || line ~ /setObjectName[ \t]*\([^"]*""/)
    fault("a thread named as Qt names its own (\"Thread (pooled)\", \"QFileInfoGatherer\", \"QThread\") or left without a name")
  made(line, "QThreadPool")
  made(line, "QThread")
}

END {
  if (!files) { print "tests/ThreadRule.awk: no sources under " root "/src"; exit 1 }
  if (faults) { print "Threads against the thread rule of README.md (above)"; exit 1 }
}
