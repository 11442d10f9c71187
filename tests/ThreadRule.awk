# Names every place of src that breaks the thread rule of README.md, as "src/FILE:LINE: why".
# The rule: one file of src, the thread factory src/platform/Threads.cpp, makes the program's
# threads, each named before its work starts and never as Qt names its own workers (read it to
# see so). No other file names a thread or a pool: no identifier thread, jthread or async (so no
# std::thread, std::jthread or std::async, however the namespace is spelt, nor a QObject's
# thread()), none that begins with QThread (QThread, QThreadPool, ...), pthread_ or thrd_ (C11),
# nor QtConcurrent, QRunnable, globalInstance or Async (a continuation launched on Qt's pool,
# QtFuture::Launch::Async), also inside a string (a type looked up by its name). Token pasting
# (## or its digraph %:%:) could build any of them, so it is refused too. Only comments are
# left out; a line continued with a backslash is read whole, as the compiler reads it, whether
# the file's lines end in LF or CR LF.
#   awk -v root=ROOT -v factory=src/platform/Threads.cpp -f ThreadRule.awk FILE...

function where(at,    name) {
  name = file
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
    # A number is read whole, its digit separators (0xFFFF'FFFF) with it: a quote left after it
    # opens a character literal.
    if ((c ~ /[0-9]/ || (c == "." && substr(line, i + 1, 1) ~ /[0-9]/)) && wordBefore(line, i) == "") {
      end = i + 1
      while (end <= n) {
        c = substr(line, end, 1)
        if (c ~ /[eEpP]/ && substr(line, end + 1, 1) ~ /[-+]/) end += 2
        else if (identifierChar(c) || c == ".") end++
        else if (c == "'" && identifierChar(substr(line, end + 1, 1))) end += 2
        else break
      }
      kept = kept substr(line, i, end - i); bare = bare substr(line, i, end - i)
      i = end
      continue
    }
    if (c == "'") {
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
  if (file == root "/" factory) return
  rest = kept
  while (match(rest, /[A-Za-z_][A-Za-z0-9_]*/)) {
    name = substr(rest, RSTART, RLENGTH)
    rest = substr(rest, RSTART + RLENGTH)
    if (name ~ /^(thread|jthread|async|QtConcurrent|QRunnable|globalInstance|Async)$/ || name ~ /^(QThread|pthread_|thrd_)/) {
      fault(at, "names " name ": only the thread factory " factory " makes threads (platform/Threads.h)")
      return
    }
  }
  if (index(bare, "##") || index(bare, "%:%:")) fault(at, "token pasting (## or %:%:) can spell any name, a thread's too: write names out")
}

# `file` is the file whose text is checked: a line still pending at a file's end is that file's.
FNR == 1 {
  if (pending != "") check(pending, pendingAt)
  file = FILENAME
  pending = ""; state = ""; files++
  if (FILENAME == root "/" factory) factorySeen = 1
}

{
  # A CR LF line end is a line end: the backslash before it joins the next line too.
  sub(/\r$/, "")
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
