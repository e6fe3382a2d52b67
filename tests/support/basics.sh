# shellcheck shell=bash
# Sourced by the shell tests: failing, the tools a test needs, what is
# cleaned up when the test ends however it ends, and waiting with a time
# limit instead of sleeping a fixed time.
# The test sets its own shell options; everything here works with set -u
# and with or without set -e.
[ -n "${tesvon_basics_loaded:-}" ] && return 0
tesvon_basics_loaded=1
end_status=

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# need_tools TOOL...: fails unless every TOOL is installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
  done
}

# Clean-up. at_exit CODE: CODE runs when the test ends, the latest given
# first, so that what was started last stops first (a program before the
# display it runs on). Then every background process is waited for, and only
# then the paths given to remove_at_exit go, so that nothing still writes
# into them.
tesvon_exit_actions=()
tesvon_exit_removals=()
at_exit() { tesvon_exit_actions+=("$1"); }
remove_at_exit() { tesvon_exit_removals+=("$1"); }
tesvon_run_exit_actions() {
  local i
  for ((i = ${#tesvon_exit_actions[@]} - 1; i >= 0; i--)); do
    eval "${tesvon_exit_actions[i]}" || true
  done
  wait 2>/dev/null || true
  for ((i = ${#tesvon_exit_removals[@]} - 1; i >= 0; i--)); do
    rm -rf "${tesvon_exit_removals[i]}"
  done
}
trap tesvon_run_exit_actions EXIT

# run_in_background NAME COMMAND...: starts COMMAND in the background, with
# the redirections given to this call, and keeps its pid in the variable
# NAME. If the test ends while NAME still holds it, the process is killed;
# await_end empties NAME once the process has ended.
run_in_background() {
  local name=$1
  shift
  "$@" &
  printf -v "$name" '%s' "$!"
  at_exit "[ -z \"\${$name}\" ] || kill \"\${$name}\" 2>/dev/null"
}

# wait_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it
# succeeds (status 0) or SECONDS have passed since the first try (status 1).
# The limit is in time, not in tries, whatever each try costs.
wait_until() {
  local limit=$1 now
  shift
  now=${EPOCHREALTIME//[!0-9]/}
  local end=$((now + limit * 1000000))
  while :; do
    "$@" && return 0
    now=${EPOCHREALTIME//[!0-9]/}
    ((now < end)) || return 1
    sleep 0.1
  done
}

# ended PID: the process has ended (or was never there).
ended() { ! kill -0 "$1" 2>/dev/null; }

# await_end NAME SECONDS: waits up to SECONDS for the background process
# whose pid the variable NAME holds; status 1 if it still runs then.
# Otherwise its exit status goes into end_status and NAME is emptied, so
# that no other process that gets the number later is killed at exit.
await_end() {
  local name=$1
  wait_until "$2" ended "${!name}" || return 1
  end_status=0
  wait "${!name}" || end_status=$?
  printf -v "$name" '%s' ''
}
