# The options part of tesvon-batch --help, made from the OPTIONS section of
# the manual pages, so that the two can never tell different stories:
#
#   cmake -DENGLISH_PAGE=<page> -DJAPANESE_PAGE=<page> -DOUTPUT=<header>
#         -P help_from_manual.cmake
#
# Each option of the section (.TP, a tag line, description lines) becomes
# one entry of the help: the tag as the reader sees it in the page, then the
# first sentence of the description, wrapped to the help's columns. A page
# that uses what this script cannot render fails the build instead of
# giving a help that reads wrong: it knows the font macros (.B .I .R and the
# alternating ones), comments, .TP and the escapes listed in
# tesvon_troff_text. Text before the first .TP (the section's introduction)
# is the page's alone.
#
# Column counts: an ASCII or two-byte UTF-8 character is one column, any
# longer one (kana, kanji, full-width forms) two. Lines break at blanks, and
# between two such wide characters unless the break would start a line with
# closing punctuation or end one with an opening bracket.

cmake_minimum_required(VERSION 3.25)

# Characters that troff or CMake lists treat specially are carried as
# control characters while the text is taken apart, and put back at the end.
string(ASCII 1 TESVON_SEMICOLON)
string(ASCII 2 TESVON_LEFT_BRACKET)
string(ASCII 3 TESVON_RIGHT_BRACKET)
string(ASCII 4 TESVON_BACKSLASH)
string(ASCII 5 TESVON_FIELD)
string(ASCII 128 _tesvon_continuation_first)
string(ASCII 191 _tesvon_continuation_last)
string(ASCII 192 _tesvon_lead_first)
string(ASCII 224 _tesvon_lead_three_first)
string(ASCII 255 _tesvon_lead_last)
# One UTF-8 character: a lead byte and its continuation bytes, or one byte.
set(TESVON_CHARACTER
    "[${_tesvon_lead_first}-${_tesvon_lead_last}][${_tesvon_continuation_first}-${_tesvon_continuation_last}]*|[^${_tesvon_continuation_first}-${_tesvon_continuation_last}]")
set(TESVON_WIDE_LEAD "[${_tesvon_lead_three_first}-${_tesvon_lead_last}]")
# No line starts with these (closing punctuation, small kana, the long vowel
# mark), and none ends with the opening brackets.
set(TESVON_CLOSING "、。，．）」』】〕〉》・：；！？ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶー")
set(TESVON_OPENING "（「『【〔〈《")

# The help's layout: the option column starts at 2, the descriptions at 18;
# no line is wider than 80 columns.
set(TESVON_HELP_INDENT "  ")
set(TESVON_HELP_DESCRIPTION_COLUMN 18)
set(TESVON_HELP_WIDTH 80)

function(tesvon_help_fail page message)
  message(FATAL_ERROR "${page}: ${message}")
endfunction()

# The text with CMake's list characters and troff's escape character
# replaced by the stand-ins above.
function(tesvon_protect text out)
  string(REPLACE "\\" "${TESVON_BACKSLASH}" text "${text}")
  string(REPLACE ";" "${TESVON_SEMICOLON}" text "${text}")
  string(REPLACE "[" "${TESVON_LEFT_BRACKET}" text "${text}")
  string(REPLACE "]" "${TESVON_RIGHT_BRACKET}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(tesvon_unprotect text out)
  string(REPLACE "${TESVON_BACKSLASH}" "\\" text "${text}")
  string(REPLACE "${TESVON_SEMICOLON}" ";" text "${text}")
  string(REPLACE "${TESVON_LEFT_BRACKET}" "[" text "${text}")
  string(REPLACE "${TESVON_RIGHT_BRACKET}" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A line of troff text as the reader sees it: fonts dropped, escapes
# resolved.
function(tesvon_troff_text page text out)
  set(e "${TESVON_BACKSLASH}")
  string(REGEX REPLACE "${e}f[BIRP]" "" text "${text}")
  string(REPLACE "${e}-" "-" text "${text}")
  string(REPLACE "${e}(dq" "\"" text "${text}")
  string(REPLACE "${e}(aq" "'" text "${text}")
  string(REPLACE "${e} " " " text "${text}")
  string(REPLACE "${e}~" " " text "${text}")
  string(REPLACE "${e}&" "" text "${text}")
  string(REPLACE "${e}e" "${e}${e}" text "${text}")
  # What is left of the escape character is a written backslash (from \e)
  # or an escape this script does not know.
  string(REPLACE "${e}${e}" "" rest "${text}")
  string(FIND "${rest}" "${e}" unknown)
  if(NOT unknown EQUAL -1)
    string(SUBSTRING "${rest}" ${unknown} 3 escape)
    tesvon_unprotect("${escape}" escape)
    tesvon_help_fail("${page}" "the escape ${escape}... cannot be put into the help")
  endif()
  string(REPLACE "${e}${e}" "${e}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One line of the section, a text line or a font macro, as the reader sees
# it. .B, .I and .R join their arguments with blanks; .BR, .IR and the other
# alternating macros join them with none, as troff sets them.
function(tesvon_troff_line page line out)
  if(NOT line MATCHES "^\\.")
    tesvon_troff_text("${page}" "${line}" text)
    set(${out} "${text}" PARENT_SCOPE)
    return()
  endif()
  if(NOT line MATCHES "^\\.([A-Z]+)( +(.*))?$")
    tesvon_unprotect("${line}" line)
    tesvon_help_fail("${page}" "the OPTIONS section has the line '${line}', which the help cannot show")
  endif()
  set(macro "${CMAKE_MATCH_1}")
  set(arguments "${CMAKE_MATCH_3}")
  if(macro MATCHES "^[BIR]$")
    set(glue " ")
  elseif(macro MATCHES "^(BR|BI|IR|IB|RB|RI)$")
    set(glue "")
  else()
    tesvon_help_fail("${page}" "the OPTIONS section uses .${macro}, which the help cannot show")
  endif()
  if(arguments STREQUAL "")
    tesvon_help_fail("${page}" ".${macro} without arguments (a font for the next line) cannot be put into the help")
  endif()
  # Arguments are separated by blanks; one in double quotes may hold blanks.
  string(REGEX MATCHALL "\"[^\"]*\"|[^ \"]+" words "${arguments}")
  set(text "")
  set(first TRUE)
  foreach(word IN LISTS words)
    if(word MATCHES "^\"(.*)\"$")
      set(word "${CMAKE_MATCH_1}")
    endif()
    if(first)
      set(first FALSE)
    else()
      string(APPEND text "${glue}")
    endif()
    string(APPEND text "${word}")
  endforeach()
  tesvon_troff_text("${page}" "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The first sentence of a description: up to a full stop before a blank or
# at the end, or up to an ideographic full stop; one inside brackets ends a
# sentence of the aside, not the description's.
function(tesvon_first_sentence text out)
  string(REGEX MATCHALL "${TESVON_CHARACTER}" characters "${text}")
  list(LENGTH characters count)
  set(sentence "")
  set(depth 0)
  set(index 0)
  foreach(character IN LISTS characters)
    math(EXPR index "${index} + 1")
    string(APPEND sentence "${character}")
    if(character STREQUAL "(" OR character STREQUAL "（")
      math(EXPR depth "${depth} + 1")
    elseif((character STREQUAL ")" OR character STREQUAL "）") AND depth GREATER 0)
      math(EXPR depth "${depth} - 1")
    elseif(depth EQUAL 0)
      if(character MATCHES "^(。|？|！)$")
        break()
      elseif(character MATCHES "^[.?!]$")
        if(index EQUAL count)
          break()
        endif()
        list(GET characters ${index} next)
        if(next STREQUAL " ")
          break()
        endif()
      endif()
    endif()
  endforeach()
  set(${out} "${sentence}" PARENT_SCOPE)
endfunction()

# The options of the page's section named `section`: a list of entries,
# each its tag and its first sentence joined by TESVON_FIELD.
function(tesvon_manual_options page section out)
  if(NOT EXISTS "${page}")
    tesvon_help_fail("${page}" "no such manual page")
  endif()
  file(READ "${page}" content)
  tesvon_protect("${content}" content)
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(state before)
  set(entries "")
  set(tag "")
  set(description "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\.${TESVON_BACKSLASH}\"")
      continue()
    endif()
    if(state STREQUAL "before")
      if(line MATCHES "^\\.SH +\"?${section}\"?$")
        set(state introduction)
      endif()
      continue()
    endif()
    if(line MATCHES "^\\.SH( |$)")
      break()
    endif()
    if(line MATCHES "^\\.TP( |$)")
      if(state STREQUAL "description")
        list(APPEND entries "${tag}${TESVON_FIELD}${description}")
      endif()
      set(state tag)
      set(description "")
      continue()
    endif()
    if(state STREQUAL "introduction")
      continue()
    endif()
    tesvon_troff_line("${page}" "${line}" text)
    if(state STREQUAL "tag")
      set(tag "${text}")
      set(state description)
    elseif(description STREQUAL "")
      set(description "${text}")
    else()
      # troff turns the end of an input line into a blank.
      string(APPEND description " ${text}")
    endif()
  endforeach()
  if(state STREQUAL "before")
    tesvon_help_fail("${page}" "no section '.SH ${section}'")
  endif()
  if(state STREQUAL "description")
    list(APPEND entries "${tag}${TESVON_FIELD}${description}")
  endif()
  if(entries STREQUAL "")
    tesvon_help_fail("${page}" "the section ${section} describes no option (.TP)")
  endif()
  set(result "")
  foreach(entry IN LISTS entries)
    string(FIND "${entry}" "${TESVON_FIELD}" at)
    string(SUBSTRING "${entry}" 0 ${at} tag)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 description)
    string(REGEX REPLACE "  +" " " description "${description}")
    string(STRIP "${description}" description)
    string(STRIP "${tag}" tag)
    if(tag STREQUAL "" OR description STREQUAL "")
      tesvon_unprotect("${tag}" tag)
      tesvon_help_fail("${page}" "the option '${tag}' has no tag or no description")
    endif()
    tesvon_first_sentence("${description}" sentence)
    list(APPEND result "${tag}${TESVON_FIELD}${sentence}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The columns a character takes on a terminal.
function(tesvon_character_width character out)
  if(character MATCHES "^${TESVON_WIDE_LEAD}")
    set(${out} 2 PARENT_SCOPE)
  else()
    set(${out} 1 PARENT_SCOPE)
  endif()
endfunction()

function(tesvon_text_width text out)
  string(REGEX MATCHALL "${TESVON_CHARACTER}" characters "${text}")
  set(width 0)
  foreach(character IN LISTS characters)
    tesvon_character_width("${character}" w)
    math(EXPR width "${width} + ${w}")
  endforeach()
  set(${out} ${width} PARENT_SCOPE)
endfunction()

# `text` in lines of at most `width` columns: a list of lines.
function(tesvon_wrap text width out)
  string(REGEX MATCHALL "${TESVON_CHARACTER}" characters "${text}")
  # The pieces no line break may enter, each with what joins it to the one
  # before: a blank, or nothing.
  set(pieces "")
  set(piece "")
  set(joint "")
  set(previous "")
  set(blank FALSE)
  foreach(character IN LISTS characters)
    if(character STREQUAL " ")
      set(blank TRUE)
      continue()
    endif()
    set(breaks FALSE)
    if(blank)
      set(breaks TRUE)
    elseif(NOT previous STREQUAL "" AND previous MATCHES "^${TESVON_WIDE_LEAD}"
           AND character MATCHES "^${TESVON_WIDE_LEAD}")
      string(FIND "${TESVON_CLOSING}" "${character}" closing)
      string(FIND "${TESVON_OPENING}" "${previous}" opening)
      if(closing EQUAL -1 AND opening EQUAL -1)
        set(breaks TRUE)
      endif()
    endif()
    if(breaks AND NOT piece STREQUAL "")
      list(APPEND pieces "${joint}${TESVON_FIELD}${piece}")
      set(piece "")
      if(blank)
        set(joint " ")
      else()
        set(joint "")
      endif()
    endif()
    set(blank FALSE)
    string(APPEND piece "${character}")
    set(previous "${character}")
  endforeach()
  if(NOT piece STREQUAL "")
    list(APPEND pieces "${joint}${TESVON_FIELD}${piece}")
  endif()

  set(lines "")
  set(line "")
  set(lineWidth 0)
  foreach(entry IN LISTS pieces)
    string(FIND "${entry}" "${TESVON_FIELD}" at)
    string(SUBSTRING "${entry}" 0 ${at} joint)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 piece)
    tesvon_text_width("${piece}" pieceWidth)
    string(LENGTH "${joint}" jointWidth)
    math(EXPR total "${lineWidth} + ${jointWidth} + ${pieceWidth}")
    if(line STREQUAL "")
      set(line "${piece}")
      set(lineWidth ${pieceWidth})
    elseif(total GREATER width)
      list(APPEND lines "${line}")
      set(line "${piece}")
      set(lineWidth ${pieceWidth})
    else()
      string(APPEND line "${joint}${piece}")
      set(lineWidth ${total})
    endif()
  endforeach()
  if(NOT line STREQUAL "")
    list(APPEND lines "${line}")
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The help's lines for the entries of tesvon_manual_options: the tag, and
# the description beside it where the tag leaves room, else under it.
function(tesvon_help_block entries out)
  string(REPEAT " " ${TESVON_HELP_DESCRIPTION_COLUMN} hanging)
  string(LENGTH "${TESVON_HELP_INDENT}" indentWidth)
  math(EXPR descriptionWidth "${TESVON_HELP_WIDTH} - ${TESVON_HELP_DESCRIPTION_COLUMN}")
  math(EXPR tagRoom "${TESVON_HELP_DESCRIPTION_COLUMN} - ${indentWidth} - 2")
  set(block "")
  foreach(entry IN LISTS entries)
    string(FIND "${entry}" "${TESVON_FIELD}" at)
    string(SUBSTRING "${entry}" 0 ${at} tag)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 description)
    tesvon_text_width("${tag}" tagWidth)
    tesvon_wrap("${description}" ${descriptionWidth} lines)
    if(tagWidth GREATER tagRoom)
      string(APPEND block "${TESVON_HELP_INDENT}${tag}\n")
      set(start "${hanging}")
    else()
      math(EXPR pad "${TESVON_HELP_DESCRIPTION_COLUMN} - ${indentWidth} - ${tagWidth}")
      string(REPEAT " " ${pad} padding)
      set(start "${TESVON_HELP_INDENT}${tag}${padding}")
    endif()
    foreach(line IN LISTS lines)
      string(APPEND block "${start}${line}\n")
      set(start "${hanging}")
    endforeach()
  endforeach()
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

# The help's options part of `page` as text.
function(tesvon_help_from_manual page section out)
  tesvon_manual_options("${page}" "${section}" entries)
  tesvon_help_block("${entries}" block)
  tesvon_unprotect("${block}" block)
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OUTPUT)
  foreach(variable ENGLISH_PAGE JAPANESE_PAGE)
    if(NOT DEFINED ${variable})
      message(FATAL_ERROR "help_from_manual.cmake needs -D${variable}=<manual page>")
    endif()
  endforeach()
  tesvon_help_from_manual("${ENGLISH_PAGE}" "OPTIONS" english)
  tesvon_help_from_manual("${JAPANESE_PAGE}" "オプション" japanese)
  set(delimiter "tesvon_help")
  foreach(block english japanese)
    string(FIND "${${block}}" ")${delimiter}\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "the ${block} help ends its C++ string early: it holds )${delimiter}\"")
    endif()
  endforeach()
  string(CONFIGURE [=[
#pragma once
// Made at build time by batch/help_from_manual.cmake from the OPTIONS
// sections of packaging/man/tesvon-batch.1 and packaging/man/ja/tesvon-batch.1:
// change the manual pages, not this file.

#include <string_view>

namespace tesvon::batch::help {

// One entry per option: its spellings, then the first sentence of what the
// manual page says about it.
inline constexpr std::string_view EnglishOptions = R"@delimiter@(@english@)@delimiter@";
inline constexpr std::string_view JapaneseOptions = R"@delimiter@(@japanese@)@delimiter@";

}  // namespace tesvon::batch::help
]=] header @ONLY)
  file(WRITE "${OUTPUT}" "${header}")
endif()
