# Turns the passages of README.md marked for a manual page into that page (roff, section 1), so
# that the README's text and tables are the one source of the page. A passage starts with the line
# "<!-- man PAGE -->" and ends with "<!-- end man -->"; a page may have several. In them:
# indented lines are code (the first code block is the synopsis, written before the text that
# comes earlier; "build/" is taken off),
# "### " lines are subsection titles, "| a | b |" rows are a list of terms (the first row is the
# header), "- " lines are list items, image lines are left out, and `code` and **bold** are
# bold. Everything else is running text, a paragraph for each group of lines.
#
#   awk -v page=parlovex-base -v summary="..." -v version=1.0 -f man_page.awk README.md
#
# With -v mode=words it writes instead, one a line, the options ("--name") named in the page's
# passages and the commands that its synopsis lines give ("parlovex-base WORD BASE_FOLDER"), so
# that a test can hold them against the program's --help.

# The synopsis and the description are gathered apart and written at the end.
function out(s) {
  if (insynopsis) syn = syn s "\n"
  else desc = desc s "\n"
}

function flush_text() {
  if (text != "") out(lead "\n" text)
  text = ""
  lead = ".PP"
}

function end_code() {
  if (incode) out(".fi\n.RE")
  incode = 0
  insynopsis = 0
}

# Text between two marks `mark` (` or **) in bold.
function bold(s, mark,    res, i, j, n) {
  n = length(mark)
  res = ""
  while ((i = index(s, mark)) > 0) {
    j = index(substr(s, i + n), mark)
    if (j == 0) break
    res = res substr(s, 1, i - 1) "\\fB" substr(s, i + n, j - 1) "\\fR"
    s = substr(s, i + n + j - 1 + n)
  }
  return res s
}

# Roff's special characters, then the inline marks of the README.
function inline(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  s = bold(bold(s, "`"), "**")
  if (s ~ /^[.']/) s = "\\&" s
  return s
}

function trim(s) {
  sub(/^[ \t]+/, "", s)
  sub(/[ \t]+$/, "", s)
  return s
}

function words(line,    s, m) {
  s = line
  while (match(s, /--[a-z][a-z-]*/)) {
    print substr(s, RSTART, RLENGTH)
    s = substr(s, RSTART + RLENGTH)
  }
  if (match(line, page " [a-z]+ +BASE_FOLDER")) {
    m = substr(line, RSTART + length(page) + 1, RLENGTH)
    sub(/ .*/, "", m)
    print m
  }
}

BEGIN {
  lead = ".PP"
  if (mode != "words") {
    print ".\\\" -*- coding: UTF-8 -*-"
    print ".\\\" Made from README.md by cmake/man_page.awk; edit the README, not this page."
    print ".TH " toupper(page) " 1 \"\" \"Parlovex " version "\" \"Parlovex\""
    print ".SH NAME"
    print inline(page) " \\- " inline(summary)
  }
}

/^<!-- man / { if ($3 == page) { inpart = 1; blank = 1 } next }
/^<!-- end man -->/ {
  if (inpart && mode != "words") { flush_text(); end_code() }
  inpart = 0
  next
}
!inpart { next }
mode == "words" { words($0); next }

# Code: an indented line after an empty line or another code line.
/^    / && (incode || blank) {
  line = $0
  sub(/^    /, "", line)
  if (!incode) {
    flush_text()
    if (!synopsis) { synopsis = 1; insynopsis = 1 }
    else out(".PP")
    out(".RS\n.nf")
    incode = 1
    shift = (line ~ /^build\//) ? 6 : 0
  }
  if (line ~ /^build\//) line = substr(line, 7)
  else if (shift && line ~ /^      /) line = substr(line, shift + 1)
  out(inline(line))
  blank = 0
  next
}
{ end_code() }
/^[ \t]*$/ { flush_text(); blank = 1; intable = 0; next }
{ blank = 0 }
/^!\[/ { next }
/^### / { flush_text(); out(".SS \"" inline(substr($0, 5)) "\""); next }
/^\|/ {
  flush_text()
  if (!intable) { intable = 1; next }  # the header row
  if ($0 ~ /^\|[-| :]+\|$/) next       # the row under the header
  row = $0
  gsub(/\\\|/, "\001", row)            # an escaped bar inside a cell
  n = split(row, cells, "|")
  gsub(/\001/, "|", cells[2]); gsub(/\001/, "|", cells[3])
  out(".TP\n" inline(trim(cells[2])) "\n" inline(trim(cells[3])))
  next
}
/^- / { flush_text(); lead = ".IP \\(bu 2"; text = inline(substr($0, 3)); next }
{
  line = trim($0)
  text = (text == "") ? inline(line) : text "\n" inline(line)
}

END {
  if (mode != "words") {
    flush_text(); end_code()
    if (syn != "") printf ".SH SYNOPSIS\n%s", syn
    printf ".SH DESCRIPTION\n%s", desc
    print ".SH \"SEE ALSO\""
    sep = ""
    split("parlovex parlovex-import parlovex-base", all, " ")
    for (k = 1; k <= 3; k++) {
      if (all[k] == page) continue
      printf "%s\\fB%s\\fR(1)", sep, inline(all[k])
      sep = ",\n"
    }
    print ""
  }
}
