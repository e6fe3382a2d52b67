#!/usr/bin/env bash
# The window program for Windows, run under Wine in an X server of its own
# and driven by real keystrokes (xdotool), as a user drives it; what the
# window shows is read by window_probe.exe, a second Windows program.
#   window_under_wine.sh TESVON_EXE PROBE_EXE WINE_RUNNER LINUX_TOOL WORK SHOTS
# The walk: the window appears with its caption, its controls where the form
# puts them, the focus on the first button; Enter presses that button
# (nothing loaded); Alt+F, O opens the open dialog, where a log with a
# Japanese name in a folder with blanks is pasted in as a user would; the
# three buttons, reached with Tab, Shift+Tab, Enter and Space, write both
# pages and the reverse text, byte for byte what the Linux build writes
# (the page's title aside, which holds the Windows path); a width the page
# refuses is refused with its message; Ctrl+O in the number field opens the
# dialog, Esc cancels it; the help (from the menu and with F1) and version
# boxes show their texts; the menu's exit ends the program with status 0.
# Screenshots of the window and of a message box are saved in SHOTS. Every
# wait has a time limit.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/x_display.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../support/wine.sh"

window=$(realpath -m "$1")
probe=$(realpath -m "$2")
runner=$(realpath -m "$3")
linux=$(realpath -m "$4")
work=$(realpath -m "$5")
shots=$(realpath -m "$6")
need_wine_prefix

need_tools Xvfb xdotool xclip xwd convert timeout iconv
[ -f "$window" ] || fail "no program at $window"
[ -x "$linux" ] || fail "no Linux build of tesvon-batch at $linux: build the release preset first"

rm -rf "$work"
mkdir -p "$work" "$shots" || fail "cannot create $work and $shots"
rm -f "$shots/tesvon-windows-window.png" "$shots/tesvon-windows-message.png"

start_x_display 1024x768
wine_server_for_display

probe() { timeout 60 "$runner" "$probe" "$@"; }
# Waits for a message box titled $1 and checks its icon ("icon" or "no
# icon") and its text; then closes it with the key $4 (Enter by default).
expect_box() {
  local title=$1 icon=$2 text=$3 key=${4:-Return} shown
  shown=$(probe message "$title") || fail "no message box titled $title (expected: $text)"
  [ "$shown" = "$icon"$'\n'"$text" ] ||
    fail "message box $title shows \"$shown\", expected \"$icon\"$'\n'\"$text\""
  xdotool key "$key"
  probe gone "$title" || fail "the message box $title stays after $key"
}
# Waits until the window is active again and checks the focused control.
expect_focus() {
  local shown
  shown=$(probe focus) || fail "the window is not active with a focused control (expected $1)"
  [ "$shown" = "$1" ] || fail "the focus is on \"$shown\", expected \"$1\""
}

# The log: three documents in Shift_JIS with CR LF, markup, half-width
# katakana, a long body line and a byte that is no Shift_JIS at all.
folder="$work/ログ の フォルダ"
name="過去ログ 1999年.txt"
log="$folder/$name"
mkdir -p "$folder" "$work/linux"
{
  {
    echo "ログの前書き <B>太字</B> & ＆"
    printf '%s   ABC 1234 567/89 %6s %s\n' 001 " 00120" "最初の話題 表示とソフト"
    echo "  12/03 10:00 検索キー：はじめ"
    echo "一行目の本文 ﾊﾝｶｸ ｶﾀｶﾅ あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ"
    printf '%s   ABC 1234 567/89 %6s %s\n' 002 " 00345" "二番目の話題 <I>&amp;</I>"
    echo "検索キー：長い長い長い長い長い長い長い長い長い長い長い長い行"
    printf '%s   ABC 1234 567/89 %6s %s\n' 003 "   7.5" "三番目"
    echo "検索キー："
  } | iconv -f UTF-8 -t CP932 | sed 's/$/\r/'
  printf 'raw \x80\xfd and the end\r\n'
} >"$log"

# What the Linux build writes for it, width 50 as the window starts with.
cp "$log" "$work/linux/$name"
(
  cd "$work/linux" || exit 1
  "$linux" --desc "$name" >/dev/null && mv "$name.htm" "$name.desc.htm" &&
    "$linux" --asc --text "$name" >"$work/linux/out.txt"
) || fail "the Linux build failed on the log"
summary=$(head -n1 "$work/linux/out.txt")
summary=${summary#"$name: "}

run_in_background program_pid "$runner" "$window" >"$work/program.log" 2>&1
id=$(find_window トルメア 60)
[ -n "$id" ] || fail "no window titled トルメア within 60 s: $(cat "$work/program.log")"

# The form at 96 dots per inch: the client area, then the controls in the
# order Tab walks them (the label, which takes no focus, last).
expected_layout="231 118
Button	降順テキスト作成	8 0 217 25
Button	降順ＨＴＭＬ作成	8 32 217 25
Button	昇順HTML作成	8 64 217 25
Edit	50	136 96 89 25
Static	１行の文字数を指定	8 96 113 17"
layout=$(probe layout) || fail "cannot read the window's layout"
[ "$layout" = "$expected_layout" ] || fail "the window's layout differs:
$layout
expected:
$expected_layout"
expect_focus "降順テキスト作成"
sleep 0.5 # the first paint, for the picture
screenshot "$id" "$shots/tesvon-windows-window.png" ||
  fail "cannot take the window's screenshot"

# Enter right after the start presses the focused button: nothing loaded.
xdotool key Return
expect_box Tesvon "no icon" "$(probe text nothing-loaded)"
expect_focus "降順テキスト作成"

# Alt+F, O: the open dialog; the path is pasted, as typing cannot give
# Japanese here.
xdotool key alt+f o
probe open-dialog >/dev/null || fail "Alt+F, O opened no open dialog"
windows_path "$log" >"$work/clipboard"
offer_clipboard "$work/clipboard"
xdotool key ctrl+v Return
expect_box Tesvon "no icon" "$summary"
withdraw_clipboard
expect_focus "降順テキスト作成"

written() { printf '%sを作成しました' "$(windows_path "$1")"; }
# The page in file order: Tab, Tab, Enter.
xdotool key Tab Tab
expect_focus "昇順HTML作成"
xdotool key Return
expect_box Tesvon "no icon" "$(written "$log.htm")"
mv "$log.htm" "$log.asc.htm"
# The page in reverse order: Shift+Tab, Enter.
xdotool key shift+Tab
expect_focus "降順ＨＴＭＬ作成"
xdotool key Return
expect_box Tesvon "no icon" "$(written "$log.htm")"
mv "$log.htm" "$log.desc.htm"
# The reverse text: Shift+Tab, Space.
xdotool key shift+Tab
expect_focus "降順テキスト作成"
xdotool key space
expect_box Tesvon "no icon" "$(written "$log.R")"

untitled() { sed 4d "$1"; }
cmp -s "$work/linux/$name.R" "$log.R" || fail "the reverse text differs from the Linux build's"
for page in asc desc; do
  linux_page="$work/linux/$name.$page.htm"
  [ "$page" = asc ] && linux_page="$work/linux/$name.htm"
  [ "$(sed -n 4p "$log.$page.htm" | cut -c1-7)" = "<TITLE>" ] || fail "$page page: no title line"
  cmp -s <(untitled "$linux_page") <(untitled "$log.$page.htm") ||
    fail "the $page page differs from the Linux build's beyond its title"
done

# A width the page refuses: typed into the field (Tab from the first
# button walks the others to it), then the page in file order asked for.
xdotool key Tab Tab Tab
expect_focus "50"
xdotool key End BackSpace BackSpace 0
expect_focus "0"
xdotool key shift+Tab Return
expect_box Tesvon "icon" "$(probe text width-refused)"
[ ! -e "$log.htm" ] || fail "a refused width still wrote $log.htm"

# Ctrl+O with the focus in the field; Esc cancels, and nothing is shown.
xdotool key Tab
expect_focus "0"
xdotool key ctrl+o
probe open-dialog >/dev/null || fail "Ctrl+O in the number field opened no open dialog"
xdotool key Escape
expect_focus "0"

# Help, under the window's caption, with the information icon: from the
# menu, and with F1 wherever the focus is.
xdotool key alt+h c
expect_box トルメア "icon" "$(probe text help)"
expect_focus "0"
# F1, whichever control has the focus, shows the same help: in the field,
# then on a button.
xdotool key F1
expect_box トルメア "icon" "$(probe text help)"
expect_focus "0"
xdotool key shift+Tab F1
expect_box トルメア "icon" "$(probe text help)"
expect_focus "昇順HTML作成"
xdotool key Tab
expect_focus "0"

# Version, under the program's title, with no icon; its picture is taken.
xdotool key alt+h a
shown=$(probe message Tesvon) || fail "no version box"
[ "$shown" = "no icon"$'\n'"$(probe text version)" ] || fail "the version box shows \"$shown\""
box=$(find_window Tesvon 20)
[ -n "$box" ] || fail "the version box is not seen on the display"
screenshot "$box" "$shots/tesvon-windows-message.png" ||
  fail "cannot take the message box's screenshot"
xdotool key Return
probe gone Tesvon || fail "the version box stays after Enter"
expect_focus "0"

# Exit from the menu ends the program, at once and with status 0.
xdotool key alt+f x
await_end program_pid 20 || fail "the program still runs 20 s after ﾌｧｲﾙ → 終了"
[ "$end_status" -eq 0 ] || fail "the program ended with status $end_status: $(cat "$work/program.log")"
echo "window walk passed; screenshots in $shots"
