# cmake -DGENERATOR=<batch/help_from_manual.cmake> -DWORK=<folder> -P this:
# the help's options made from small manual pages, compared with the text
# expected, and pages the script cannot render refused rather than shown
# wrong.
cmake_minimum_required(VERSION 3.25)
include(${GENERATOR})

set(failures 0)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# check(name section page expected): the options part made from `page`.
function(check name section page expected)
  file(WRITE "${WORK}/${name}.1" "${page}")
  tesvon_help_from_manual("${WORK}/${name}.1" "${section}" made)
  if(NOT made STREQUAL expected)
    message(SEND_ERROR "${name}: made\n${made}\nexpected\n${expected}")
  endif()
endfunction()

# refused(name page reason): the generator fails on `page`, saying `reason`.
function(refused name page reason)
  file(WRITE "${WORK}/${name}.1" "${page}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DENGLISH_PAGE=${WORK}/${name}.1 -DJAPANESE_PAGE=${WORK}/${name}.1
            -DOUTPUT=${WORK}/${name}.h -P ${GENERATOR}
    RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_QUIET)
  # CMake wraps its messages to the width of the paths in them.
  string(REGEX REPLACE "[ \n]+" " " error "${error}")
  if(status EQUAL 0 OR EXISTS "${WORK}/${name}.h")
    message(SEND_ERROR "${name}: the page was not refused")
  elseif(NOT error MATCHES "${reason}")
    message(SEND_ERROR "${name}: refused, but not for '${reason}':\n${error}")
  endif()
endfunction()

# The macros as troff joins them: .B and .I put blanks between their
# arguments, the alternating ones none; quoted arguments keep their blanks;
# escapes resolved. The first sentence ends at a full stop before a blank,
# not at the one inside LOG.htm nor at one inside brackets. List and bracket characters of CMake pass
# through. Comments, the section's introduction and the other sections are
# left out.
check(macros OPTIONS [=[
.TH X 1
.SH DESCRIPTION
.TP
.B \-\-not\-an\-option
Described elsewhere.
.SH OPTIONS
At least one option. Not in the help.
.TP
.B \-\-asc
Write the page to
.IR LOG .htm .
Not this.
.TP
.BI \-\-width " TEXT\fR, " \-\-width= TEXT
Width: 1 to 32766 [k/N]; 50 when absent \(dqx\(dq, \(aqy\(aq\&.
.\" A comment inside an option.
Two.
.TP
.B \-o
Write (one. two) three (and (four. five) six.) seven? Eight.
.TP
.BR \-h ", " \-\-help
.B "Print a" summary
of \fIthe\fP options\ \fBnow\fR.
.TP
.B \-\-
End \e here
.SH FILES
.TP
.B \-\-nor\-this
Also elsewhere.
]=] [=[
  --asc           Write the page to LOG.htm.
  --width TEXT, --width=TEXT
                  Width: 1 to 32766 [k/N]; 50 when absent "x", 'y'.
  -o              Write (one. two) three (and (four. five) six.) seven?
  -h, --help      Print a summary of the options now.
  --              End \ here
]=])

# Lines end before column 81, broken at blanks; a tag too wide for its
# column stands on a line of its own. A word longer than a line is not cut.
check(wrapping OPTIONS [=[
.SH OPTIONS
.TP
.B \-\-fourteen\-chr
one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen.
.TP
.B \-\-fifteen\-chars
x
.TP
.B \-x
a 12345678901234567890123456789012345678901234567890123456789012345 b
]=] [=[
  --fourteen-chr  one two three four five six seven eight nine ten eleven twelve
                  thirteen fourteen fifteen.
  --fifteen-chars
                  x
  -x              a
                  12345678901234567890123456789012345678901234567890123456789012345
                  b
]=])

# Japanese: a wide character takes two columns, 31 of them fill a line;
# lines break between two of them, but not before closing punctuation or a
# small kana, nor after an opening bracket; an ASCII word stays with the
# character it touches. The first sentence ends at the ideographic full
# stop, unless brackets hold it.
string(REPEAT "あ" 30 a30)
check(japanese オプション "\
.SH オプション
.TP
.BI \\-\\-width \" 文字数\\fR, \" \\-\\-width= 文字数
${a30}あ。二つ目の文。
.TP
.B \\-\\-desc
${a30}（い）
.TP
.B \\-o
${a30}あぁ
.TP
.B \\-j
${a30}グ.htm です
.TP
.B \\-V
${a30}あい
.TP
.B \\-h
文（括弧の中の文。続き）。二つ目。
" "\
  --width 文字数, --width=文字数
                  ${a30}
                  あ。
  --desc          ${a30}
                  （い）
  -o              ${a30}
                  あぁ
  -j              ${a30}
                  グ.htm です
  -V              ${a30}あ
                  い
  -h              文（括弧の中の文。続き）。
")

refused(unknown_macro [=[
.SH OPTIONS
.TP
.B \-\-asc
Write.
.PP
More.
]=] "uses \\.PP")
refused(unknown_escape [=[
.SH OPTIONS
.TP
.B \-\-asc
Write \(em now.
]=] "escape")
refused(font_for_next_line [=[
.SH OPTIONS
.TP
.B
\-\-asc
Write.
]=] "without arguments")
refused(no_section [=[
.SH DESCRIPTION
.TP
.B \-\-asc
Write.
]=] "no section")
refused(no_option [=[
.SH OPTIONS
Text only.
.SH FILES
]=] "describes no option")
refused(no_description [=[
.SH OPTIONS
.TP
.B \-\-asc
.TP
.B \-\-desc
Write.
]=] "has no tag or no description")

file(REMOVE_RECURSE "${WORK}")
