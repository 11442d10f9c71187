# Names every place of src that breaks the thread rule of README.md, as "src/FILE:LINE: why".
# The rule: one file of src, the thread factory src/platform/Threads.cpp, makes the program's
# threads, each named before its work starts and never as Qt names its own workers (read it to
# see so). No other file names a thread or a pool: no identifier thread, jthread or async (so no
# std::thread, std::jthread or std::async, however the namespace is spelt, nor a QObject's
# thread()), none that begins with QThread (QThread, QThreadPool, ...) or pthread_, nor
# QtConcurrent, QRunnable or globalInstance, also inside a string (a type looked up by its
# name). Token pasting (##) could build any of them, so it is refused too. Only comments are
# left out; a line continued with a backslash is read whole, as the compiler reads it.
#   awk -v root=ROOT -v factory=src/platform/Threads.cpp -f ThreadRule.awk FILE...

function where(at,    name) {
  name = FILENAME
  if (index(name, root "/") == 1) name = substr(name, length(root) + 2)
  return name ":" at
}

function fault(at, why) {
  print where(at) ": " why
  faults++
}

function identifierChar(c) { return c ~ /^[A-Za-z0-9_]$/ }

# The identifier or number that ends just before position `at` of `line`.
function wordBefore(line, at,    from) {
  from = at
  while (from > 1 && identifierChar(substr(line, from - 1, 1))) from--
  return substr(line, from, at - from)
}

# Splits `line` into `kept` (the code without its comments, literals as they stand) and `bare`
# (the same with every literal's contents blanked). A block comment or a raw string may span
# lines: `state` carries over.
function lex(line,    i, n, c, end, word) {
  kept = ""; bare = ""
  i = 1; n = length(line)
  while (i <= n) {
    if (state == "block") {
      end = index(substr(line, i), "*/")
      if (!end) return
      i += end + 1
      state = ""
      kept = kept " "; bare = bare " "
      continue
    }
    if (state == "raw") {
      end = index(substr(line, i), ")" rawEnd "\"")
      if (!end) { kept = kept substr(line, i); return }
      kept = kept substr(line, i, end - 1) "\""
      bare = bare "\""
      i += end + length(rawEnd) + 1
      state = ""
      continue
    }
    c = substr(line, i, 1)
    if (c == "/" && substr(line, i + 1, 1) == "/") return
    if (c == "/" && substr(line, i + 1, 1) == "*") { state = "block"; i += 2; continue }
    if (c == "\"") {
      word = wordBefore(line, i)
      if (word ~ /^(u8|u|U|L)?R$/) {
        end = index(substr(line, i + 1), "(")
        if (end) {
          rawEnd = substr(line, i + 1, end - 1)
          kept = kept "\""; bare = bare "\""
          i += end + 1
          state = "raw"
          continue
        }
      }
      kept = kept c; bare = bare c
      for (i++; i <= n; i++) {
        c = substr(line, i, 1)
        if (c == "\\") { kept = kept substr(line, i, 2); i++; continue }
        kept = kept c
        if (c == "\"") break
      }
      bare = bare "\""
      i++
      continue
    }
    # A quote after a number is a digit separator (1'000), else it opens a character literal.
    if (c == "'" && wordBefore(line, i) !~ /^[0-9]/) {
      kept = kept c; bare = bare c
      for (i++; i <= n; i++) {
        c = substr(line, i, 1)
        if (c == "\\") { kept = kept substr(line, i, 2); i++; continue }
        kept = kept c
        if (c == "'") break
      }
      bare = bare "'"
      i++
      continue
    }
    kept = kept c; bare = bare c
    i++
  }
}

function check(text, at,    rest, name) {
  lex(text)
  if (FILENAME == root "/" factory) return
  rest = kept
  while (match(rest, /[A-Za-z_][A-Za-z0-9_]*/)) {
    name = substr(rest, RSTART, RLENGTH)
    rest = substr(rest, RSTART + RLENGTH)
    if (name ~ /^(thread|jthread|async|QtConcurrent|QRunnable|globalInstance)$/ || name ~ /^(QThread|pthread_)/) {
      fault(at, "names " name ": only the thread factory " factory " makes threads (platform/Threads.h)")
      return
    }
  }
  if (index(bare, "##")) fault(at, "token pasting (##) can spell any name, a thread's too: write names out")
}

FNR == 1 {
  if (pending != "") check(pending, pendingAt)
  pending = ""; state = ""; files++
  if (FILENAME == root "/" factory) factorySeen = 1
}

{
  # A backslash at the line's end joins the next line to it.
  if (pending == "") pendingAt = FNR
  if ($0 ~ /\\[ \t]*$/) {
    line = $0
    sub(/\\[ \t]*$/, "", line)
    pending = pending line
    next
  }
  check(pending $0, pendingAt)
  pending = ""
}

END {
  if (pending != "") check(pending, pendingAt)
  if (!files) { print "tests/ThreadRule.awk: no sources under " root "/src"; exit 1 }
  if (!factorySeen) { print root "/" factory ": the thread factory is missing"; exit 1 }
  if (faults) { print "Threads against the thread rule of README.md (above)"; exit 1 }
}
