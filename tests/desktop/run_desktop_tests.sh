#!/usr/bin/env bash
# The installed wizard on a real X display (its own Xvfb) under a real
# window manager (openbox), driven through xdotool as a user drives it:
# Qt's own file dialogs and message boxes, the multiple-forms dialog's
# place, a drop from another program, the help window's link to the web
# site, closing with unsaved rules, and the question an include file brings. The controls are found through the
# accessibility bus (a11y_probe.py); every click and key goes through the X
# server. Each flow says PASS or FAIL with what it expected and what it saw;
# screenshots of failures go to WORK_DIR/shots.
#
#   run_desktop_tests.sh BUILD_DIR WORK_DIR DRAG_SOURCE SOURCE_DIR [FLOW]...
#
# FLOW names some of: save_as edit_save drop centred help close include
# try_offline.
set -uo pipefail

build=$(readlink -f "$1")
work=$2
drag_source=$3
source_dir=$(readlink -f "$4")
shift 4
here="$source_dir/tests/desktop"
all_flows=(save_as edit_save drop centred help close include try_offline)
flows=("${@:-${all_flows[@]}}")

rm -rf "$work"
mkdir -p "$work"/{home,run,profile,pages,logs,shots,state} || exit 1
work=$(readlink -f "$work")
chmod 700 "$work/run"
prefix="$work/prefix"
pids_file="$work/state/pids"
: >"$pids_file"

# ---- what the tests start, and ending all of it

# Notes a started process to end on exit: its id and the name of its
# program, so that an id since taken by another program is left alone.
started() { echo "$1 $(basename "$2" | cut -c1-15)" >>"$pids_file"; }

# Whether process $1 runs the program named $2 (a zombie runs nothing).
alive() {
  [ "$(cat /proc/"$1"/comm 2>/dev/null)" = "$2" ] &&
    ! sed 's/.*) //' /proc/"$1"/stat 2>/dev/null | grep -q '^Z'
}

end_process() {
  local pid=$1 name=$2
  alive "$pid" "$name" || return 0
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 30); do
    alive "$pid" "$name" || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
}

cleanup() {
  # Last started first: the programs before the display they draw on.
  tac "$pids_file" | while read -r pid name; do end_process "$pid" "$name"; done
}
trap cleanup EXIT
trap 'exit 2' INT TERM HUP PIPE

die() { echo "desktop_real: $*" >&2; exit 1; }

# Waits up to $1 seconds for the command to succeed.
eventually() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}

# ---- the installed program, its own profile, home and XDG folders

cmake --install "$build" --prefix "$prefix" >"$work/logs/install.log" 2>&1 ||
  { cat "$work/logs/install.log"; die "cmake --install $build --prefix $prefix failed"; }
program_dir=$(dirname "$(readlink -f "$prefix/bin/skelvane")")
[ -x "$program_dir/skelvane" ] || die "no installed skelvane in $program_dir"

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$work/run"
export SKELVANE_PROFILE_DIR="$work/profile"
export LC_ALL=C.UTF-8
# The desktop's own settings would change the dialogs and the look.
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
  GNOME_DESKTOP_SESSION_ID WAYLAND_DISPLAY SESSION_MANAGER XAUTHORITY \
  QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING \
  QT_FONT_DPI QT_ACCESSIBILITY DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb
# Qt's built-in theme: it offers no native dialogs, so the file dialogs and
# message boxes are Qt's own widgets, as on a desktop with no Qt platform
# theme plugin (the package depends on none). A plugin such as gtk3 or
# xdgdesktopportal would put its own dialogs in their place.
export QT_QPA_PLATFORMTHEME=generic
# Qt puts its widgets on the accessibility bus without a screen reader.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The user's browser: a script that notes the address it was given.
export BROWSER="$here/log_browser.sh"
export SKELVANE_BROWSER_LOG="$work/logs/browser.log"

cli="$prefix/bin/skelvane-cli"
"$cli" set-program-folder "$program_dir/" >/dev/null || die "skelvane-cli set-program-folder failed"
sample="$program_dir/sample-order.htm"
[ -f "$sample" ] || die "no sample page $sample in the program folder"
cp "$sample" "$work/pages/sample-as-installed.htm"

# ---- the display, the window manager and the accessibility bus

# A free display number, written to fd 3 when the server is ready. Without
# -noreset the server resets when its last client leaves (the first xprop)
# and refuses the next one meanwhile.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/state/display" \
  >"$work/logs/xvfb.log" 2>&1 &
started $! Xvfb
eventually 10 test -s "$work/state/display" || die "Xvfb did not start: $(cat "$work/logs/xvfb.log")"
DISPLAY=":$(head -1 "$work/state/display")"
export DISPLAY
eventually 10 xprop -root >/dev/null 2>&1 ||
  die "the display $DISPLAY takes no connection: $(cat "$work/logs/xvfb.log")"

dbus-daemon --session --nofork --print-address=4 4>"$work/state/dbus" \
  >"$work/logs/dbus.log" 2>&1 &
started $! dbus-daemon
eventually 10 test -s "$work/state/dbus" || die "the session bus did not start: $(cat "$work/logs/dbus.log")"
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/state/dbus")
export DBUS_SESSION_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/logs/at-spi.log" 2>&1 &
started $! at-spi-bus-launcher

openbox --sm-disable --config-file "$here/openbox-rc.xml" >"$work/logs/openbox.log" 2>&1 &
started $! openbox
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
eventually 10 wm_running || die "openbox did not start: $(cat "$work/logs/openbox.log")"
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')

# ---- helpers

main_title="Ruv Ovaz Odidedera zer Oruridoro by Skelvane"
message_title="Rur Udov Ezidarevi zir Aruduzero by Skelvane"
forms_title="Mulitple Forms Found"
path_box="1. Select the HTML page containing your form:"
fields_list="The fields in your form will be listed below:"
account_box="2.  Account ID (5 digits) :"

probe() { /usr/bin/python3 "$here/a11y_probe.py" "$@"; }

flow=""
problems=()
# A check that does not hold: noted, and the flow goes on where it can.
problem() { problems+=("$*"); echo "  problem: $*"; shot "problem-${#problems[@]}"; }
# A check whose failure ends the flow.
fail() { problem "$@"; exit 1; }
shot() { import -window root "$work/shots/$flow-$1.png" 2>/dev/null; }
step() { echo "- $flow: $*"; }

# The id of the first shown window whose title matches the regular
# expression $1, waiting up to $2 seconds (default 10).
wait_window() {
  timeout "${2:-10}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1
}

# Clicks the middle of a control: click WINDOW_TITLE ROLE NAME.
click() {
  local x y
  read -r x y < <(probe --window "$1" --enabled click "$2" "$3") ||
    fail "no enabled [$2] '$3' in the window '$1' to click (see above)"
  xdotool mousemove --sync "$x" "$y" click 1
}

# Types into the control after a click on it, replacing what it holds.
type_into() {
  click "$1" "$2" "$3"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 15 -- "$4"
}

key() { xdotool key --clearmodifiers "$@"; }

# Waits up to 10 s for the window whose id is $1 to have the keyboard.
wait_focus() { eventually 10 test "$(xdotool getactivewindow 2>/dev/null)" = "$1"; }

items() { probe --window "$1" items "$2" "$3"; }
text_of() { probe --window "$1" text "$2" "$3"; }
labels() { probe --window "$1" --timeout "${2:-10}" labels | cut -f2-; }

# The frame and the inside of a window: "X Y W H" of each, on two lines.
frame_and_inside() {
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X:/{x=$4}
    /Absolute upper-left Y:/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
  echo "$x $y $w $h"
}

app_pid() { cat "$work/state/app.pid" 2>/dev/null; }
app_running() { local pid; pid=$(app_pid) && [ -n "$pid" ] && alive "$pid" skelvane; }

stop_app() {
  local pid
  pid=$(app_pid) || return 0
  [ -n "$pid" ] && end_process "$pid" skelvane
  rm -f "$work/state/app.pid"
}

# Starts the installed wizard with the arguments given and waits for its
# window and its controls on the accessibility bus.
start_wizard() {
  stop_app
  "$prefix/bin/skelvane" "$@" >>"$work/logs/wizard-$flow.log" 2>&1 &
  local pid=$!
  started "$pid" skelvane
  echo "$pid" >"$work/state/app.pid"
  main_window=$(wait_window "^$main_title\$" 15)
  [ -n "$main_window" ] || fail "the wizard's window did not appear within 15 s ($(app_running && echo still running || echo the program ended))"
  probe --window "$main_title" find "push button" "Continue >" >/dev/null ||
    fail "the wizard's controls are not on the accessibility bus"
}

# Opens PAGE through Select and the real open dialog: the path typed into
# the dialog's file name box, then Return.
open_through_dialog() {
  click "$main_title" "push button" "Select >>"
  local dialog
  dialog=$(wait_window '^Open$')
  [ -n "$dialog" ] || fail "no open dialog (a window titled 'Open') after Select >>"
  type_into Open text "File name:" "$1"
  key Return
}

# The list LIST holds the fields of form K of PAGE, as skelvane-cli finds them.
lists_fields() {
  local list=$1 page=$2 form=$3 want got
  want=$("$cli" fields --select "$form" "$page") || fail "skelvane-cli fields --select $form $page failed"
  eventually 10 test "$(items "$main_title" list "$list")" = "$want"
  got=$(items "$main_title" list "$list")
  [ "$got" = "$want" ] ||
    fail "the list '$list' holds the fields '$(paste -sd' ' <<<"$got")', expected form $form's '$(paste -sd' ' <<<"$want")' (skelvane-cli fields)"
}

# Page 1 shows PAGE in its path box and the fields of its form K.
page1_shows() {
  local page=$1 form=$2
  eventually 15 test "$(text_of "$main_title" text "$path_box")" = "$page" ||
    problem "page 1's path box shows '$(text_of "$main_title" text "$path_box")', expected '$page'"
  lists_fields "$fields_list" "$page" "$form"
}

# Continue from page 1 with the account ID typed; page 2 shows.
continue_to_page2() {
  type_into "$main_title" text "$account_box" "$1"
  click "$main_title" "push button" "Continue >"
  probe --window "$main_title" find list "Fields in Your Form" >/dev/null ||
    fail "page 2 did not show after Continue (messages: $(labels "$message_title" 1 2>/dev/null))"
}

# Page 2: a rule of the type named by its radio button for FIELD, with
# MESSAGE as its error message, added with Add.
add_rule() {
  local field=$1 radio=$2 message=$3
  probe --window "$main_title" find "list item" "$field" >/dev/null ||
    fail "page 2 does not list the field '$field'"
  click "$main_title" "list item" "$field"
  click "$main_title" "radio button" "$radio"
  type_into "$main_title" text "Error message" "$message"
  click "$main_title" "push button" "Add >>"
  eventually 5 test -n "$(items "$main_title" list "Fields you want to Validate")" ||
    fail "Add put no rule into the list of fields to validate"
}

# Save As on page 3 with Return on the name offered, Yes when asked to
# replace; sets offered and saved (the file the wizard says it wrote).
save_with_return() {
  offered="" saved=""
  click "$main_title" "push button" "Save As..."
  local dialog
  dialog=$(wait_window '^Save As$')
  [ -n "$dialog" ] || fail "no save dialog (a window titled 'Save As') after Save As..."
  wait_focus "$dialog" || fail "the save dialog did not get the keyboard"
  offered=$(text_of "Save As" text "File name:")
  step "the save dialog offers '$offered'; Return"
  key Return
  local end=$((SECONDS + 15)) shown
  while [ $SECONDS -lt $end ]; do
    shown=$(probe --timeout 0 labels 2>/dev/null)
    if grep -q $'^Save As\t.*already exists' <<<"$shown"; then
      step "asked: $(grep $'^Save As\t.*already exists' <<<"$shown" | cut -f2 | head -1); Yes"
      click "Save As" "push button" "Yes"
    elif grep -q "^$message_title"$'\t'"Your HTML page has been saved to file" <<<"$shown"; then
      saved=$(grep "^$message_title" <<<"$shown" | sed -n 's/.*saved to file \(.*\)\. You can click .*/\1/p')
      key Return
      eventually 5 test -z "$(wait_window "^$message_title\$" 0.2)" ||
        fail "the saved message did not close on Return"
      return 0
    elif grep -q "^$message_title" <<<"$shown"; then
      fail "saving showed: $(grep "^$message_title" <<<"$shown" | cut -f2)"
    fi
    sleep 0.2
  done
  fail "nothing was saved within 15 s of Return in the save dialog (it offered '$offered'); shown: $(probe --timeout 0 windows | tr '\n' ';')"
}

# Where two files first differ, and how many of their lines end in CR LF.
difference() {
  local at
  at=$(cmp "$1" "$2" 2>&1 | sed -n 's/.* differ: /first difference at /p; s/^cmp: //p')
  echo "$at;" \
    "$(grep -c $'\r$' "$1") of $(wc -l <"$1") lines end in CR LF in $(basename "$1")," \
    "$(grep -c $'\r$' "$2") of $(wc -l <"$2") in $(basename "$2")"
}

# Runs one flow in a subshell; its exit status says whether it held.
results=()
run_flow() {
  flow=$1
  echo "== $flow"
  local start=$SECONDS
  (
    problems=()
    "flow_$flow"
    [ ${#problems[@]} -eq 0 ] || exit 1
  )
  local status=$?
  if [ $status -eq 0 ]; then
    results+=("PASS $flow ($((SECONDS - start)) s)")
  else
    results+=("FAIL $flow ($((SECONDS - start)) s)")
    # What the wizard wrote to its standard error, for the report.
    [ -s "$work/logs/wizard-$flow.log" ] && sed 's/^/  wizard: /' "$work/logs/wizard-$flow.log" | tail -5
  fi
}

# ---- the flows

account=23456        # typed on page 1; form number left at the wizard's 1
rule_message="Please give an e-mail address we can answer."
rule="email^1^0^$rule_message"

# 1. The sample page (two forms) through the real open dialog, form 2, a
# rule, page 3, Save As with Return on the name offered: the page's own
# name in its folder, and skelvane-cli build's bytes for the same choices.
flow_save_as() {
  start_wizard
  step "Select, type $sample, Return"
  open_through_dialog "$sample"
  wait_window "^$forms_title\$" >/dev/null || fail "no multiple-forms dialog for a page with two forms"
  click "$forms_title" "radio button" "Second Form:"
  click "$forms_title" "push button" "Continue"
  page1_shows "$sample" 2
  step "account $account, Continue; email rule, Add; Continue"
  continue_to_page2 "$account"
  add_rule email "The field must contain a valid  E-mail address" "$rule_message"
  click "$main_title" "push button" "Continue >"
  probe --window "$main_title" --enabled --timeout 30 find "push button" "Save As..." >/dev/null ||
    fail "page 3's Save As... did not come on within 30 s of Continue"
  save_with_return
  echo "$saved" >"$work/state/saved_first"
  cp -- "$saved" "$work/state/saved_first.bytes" 2>/dev/null

  "$cli" build "$work/pages/sample-as-installed.htm" --account "$account" --form-number 1 \
    --select 2 --rule "$rule" -o "$work/state/expected.htm" ||
    fail "skelvane-cli build for the same choices failed"
  [ "$offered" = "sample-order.htm" ] ||
    problem "the save dialog offered the name '$offered', expected the page's own 'sample-order.htm'"
  [ "$saved" = "$sample" ] ||
    problem "the wizard saved to '$saved', expected the page's own file '$sample'"
  local strays
  strays=$(cd "$program_dir" && ls -d sample-order.htm?* 2>/dev/null | paste -sd' ')
  [ -z "$strays" ] || problem "the program folder holds a file named '$strays' beside sample-order.htm"
  if [ -f "$saved" ]; then
    cmp -s "$saved" "$work/state/expected.htm" ||
      problem "the saved page differs from skelvane-cli build --account $account --form-number 1 --select 2 --rule '$rule': $(difference "$work/state/expected.htm" "$saved")"
  else
    problem "the wizard said it saved '$saved', but there is no such file"
  fi
  if [ "$saved" != "$sample" ]; then
    cmp -s "$sample" "$work/pages/sample-as-installed.htm" ||
      problem "sample-order.htm changed although the wizard said it saved to '$saved'"
  fi
}

# 2. A character typed into the result box, saved again: only that
# character differs from the first save; every line keeps its line end.
flow_edit_save() {
  [ -s "$work/state/saved_first.bytes" ] || fail "not run: the first save wrote no page to edit"
  app_running || fail "not run: the wizard of the first save is gone"
  step "ctrl+Home in the result box, type Q, Save As, Return"
  click "$main_title" text "Updated HTML Code"
  key ctrl+Home
  xdotool type -- Q
  save_with_return
  { printf Q; cat "$work/state/saved_first.bytes"; } >"$work/state/expected-edit.htm"
  [ -f "$saved" ] || fail "the wizard said it saved '$saved', but there is no such file"
  cmp -s "$saved" "$work/state/expected-edit.htm" ||
    fail "the page saved after typing Q at its start is not the first save with Q in front: $(difference "$work/state/expected-edit.htm" "$saved")"
}

# 3. A drop from another program onto page 1: a file URL, as a file
# manager gives it, moved with the mouse button held.
flow_drop() {
  local page="$work/pages/drop page.htm"
  printf '<html><head><title>Drop</title></head>\n<body><form action="send.php">\n<input name="first_name"> <input name="city">\n</form></body></html>\n' >"$page"
  start_wizard
  "$drag_source" "$page" >"$work/logs/drag.out" 2>"$work/logs/drag.err" &
  local drag_pid=$! drag_name
  drag_name=$(basename "$drag_source" | cut -c1-15)
  started "$drag_pid" "$drag_name"
  # shellcheck disable=SC2064  # the locals are gone when the flow ends
  trap "end_process $drag_pid $drag_name" EXIT
  local source
  source=$(wait_window '^Skelvane drag source$')
  [ -n "$source" ] || fail "the drag source's window did not appear"
  local sx sy sw sh tx ty tw th
  read -r sx sy sw sh < <(frame_and_inside "$source" | tail -1)
  read -r tx ty tw th < <(probe --window "$main_title" find list "$fields_list") ||
    fail "no field list on page 1 to drop on"
  local x0=$((sx + sw / 2)) y0=$((sy + sh / 2)) x1=$((tx + tw / 2)) y1=$((ty + th / 2))
  step "drag from the drag source ($x0,$y0) onto page 1's field list ($x1,$y1)"
  xdotool mousemove --sync "$x0" "$y0" mousedown 1
  sleep 0.3
  for i in $(seq 1 20); do
    xdotool mousemove "$((x0 + (x1 - x0) * i / 20))" "$((y0 + (y1 - y0) * i / 20))"
    sleep 0.05
  done
  sleep 0.5
  xdotool mouseup 1
  eventually 10 test -s "$work/logs/drag.out" ||
    problem "the drag did not end within 10 s of releasing the button"
  local outcome
  outcome=$(cat "$work/logs/drag.out")
  [ "$outcome" = dropped ] || problem "the drag source says the drop was '${outcome:-not finished}', expected 'dropped'"
  page1_shows "$page" 1
}

# 4. The embedded start on a page with two forms: the multiple-forms
# dialog has its designed size, centred on the main window (on the screen
# when that is not shown yet).
flow_centred() {
  local page="$work/pages/two forms.htm"
  cp "$work/pages/sample-as-installed.htm" "$page"
  local designed
  # The dialog's own minimumSize, the first in the file.
  designed=$(sed -n '/<property name="minimumSize">/,/<\/size>/p' "$source_dir/app/tform5.ui" |
    tr -d ' \n' | sed -n 's/^<propertyname="minimumSize"><size><width>\([0-9]*\)<\/width><height>\([0-9]*\)<\/height><\/size>.*/\1x\2/p')
  [ -n "$designed" ] || fail "cannot read the dialog's designed size from app/tform5.ui"
  start_wizard "tn-$page"
  local dialog
  dialog=$(wait_window "^$forms_title\$" 15)
  [ -n "$dialog" ] || fail "no multiple-forms dialog for the embedded start on a page with two forms"
  local main_shown=no
  xwininfo -id "$main_window" | grep -q 'Map State: IsViewable' && main_shown=yes
  # Placed once shown: the geometry read twice alike.
  local before now=""
  for _ in $(seq 1 20); do
    before=$now
    sleep 0.2
    now=$(frame_and_inside "$dialog" | tr '\n' ' ')
    [ "$now" = "$before" ] && break
  done
  local fx fy fw fh iw ih mx my mw mh
  read -r fx fy fw fh _ _ iw ih <<<"$now"
  read -r mx my mw mh < <(frame_and_inside "$main_window" | head -1)
  shot placed
  local cx=$((2 * fx + fw)) cy=$((2 * fy + fh)) ox oy over
  if [ "$main_shown" = yes ]; then
    ox=$((2 * mx + mw)) oy=$((2 * my + mh)) over="the main window (frame ${mw}x${mh} at $mx,$my)"
    # A main window centred on the screen could not tell the two apart.
    local sdx=$((ox - screen_w)) sdy=$((oy - screen_h))
    [ $((sdx * sdx + sdy * sdy)) -gt $((2 * 60 * 2 * 60)) ] ||
      fail "the main window is centred on the screen, so the dialog's centring cannot be judged (openbox-rc.xml places it at 24,24)"
  else
    ox=$screen_w oy=$screen_h over="the screen (${screen_w}x${screen_h}; the main window is not shown)"
  fi
  # Centres in half pixels; 2 px of rounding allowed.
  local dx=$(((cx - ox) / 2)) dy=$(((cy - oy) / 2))
  step "dialog frame ${fw}x${fh} at $fx,$fy (inside ${iw}x${ih}); centre off by $dx,$dy from $over"
  [ "${iw}x${ih}" = "$designed" ] ||
    problem "the multiple-forms dialog is ${iw}x${ih}, expected its designed ${designed} (app/tform5.ui)"
  [ ${dx#-} -le 2 ] && [ ${dy#-} -le 2 ] ||
    problem "the multiple-forms dialog's frame (${fw}x${fh} at $fx,$fy) is centred $dx,$dy px off the centre of $over"
  click "$forms_title" "push button" "Continue"
  # An embedded start works on page 2.
  lists_fields "Fields in Your Form" "$page" 1
}

# 5. The help window's link to the web site: the user's browser gets the
# address, and the help window keeps showing its topic.
flow_help() {
  start_wizard
  click "$main_title" list "$fields_list"
  step "F1 on page 1"
  key F1
  local help
  help=$(wait_window '^Skelvane Help$')
  [ -n "$help" ] || fail "no help window (titled 'Skelvane Help') after F1 on page 1"
  local topic
  topic=$(probe --window "Skelvane Help" text label "")
  [ -n "$topic" ] || fail "the help window shows no topic"
  # The topic's first www.skelvane.com is its link to the site.
  local xy=() out status
  for _ in $(seq 1 60); do
    out=$(probe --window "Skelvane Help" at label "" "www.skelvane.com")
    status=$?
    read -r -a xy <<<"$out"
    [ $status -eq 3 ] || break
    # Outside the shown area: the wheel over the topic, as a user scrolls.
    local bx by bw bh
    read -r bx by bw bh < <(probe --window "Skelvane Help" find label "")
    xdotool mousemove --sync $((bx + bw / 2)) $((by + bh / 2)) \
      click --repeat 3 "$([ "${xy[0]}" = above ] && echo 4 || echo 5)"
  done
  [ $status -eq 0 ] || fail "cannot bring the topic's link www.skelvane.com into view"
  step "click www.skelvane.com at ${xy[0]},${xy[1]}"
  xdotool mousemove --sync "${xy[0]}" "${xy[1]}" click 1
  eventually 10 grep -q 'www\.skelvane\.com' "$SKELVANE_BROWSER_LOG" 2>/dev/null ||
    problem "the browser (\$BROWSER) was not given www.skelvane.com within 10 s of the click (it got: '$(cat "$SKELVANE_BROWSER_LOG" 2>/dev/null)')"
  sleep 0.5
  [ -n "$(wait_window '^Skelvane Help$' 1)" ] || fail "the help window closed on the click"
  local after
  after=$(probe --window "Skelvane Help" --timeout 2 text label "" 2>/dev/null)
  [ "$after" = "$topic" ] ||
    problem "after the click the help window no longer shows its topic '$(head -1 <<<"$topic")'; it shows '$(head -c 80 <<<"$after")'"
}

# 6. Closing with a rule not saved: the window manager's close asks first;
# Cancel keeps the wizard, Close without Saving ends it.
flow_close() {
  local page="$work/pages/close page.htm"
  printf '<html><head><title>Close</title></head>\n<body><form action="send.php">\n<input name="email">\n</form></body></html>\n' >"$page"
  start_wizard
  open_through_dialog "$page"
  page1_shows "$page" 1
  continue_to_page2 "$account"
  add_rule email "The field must contain a valid  E-mail address" "$rule_message"
  step "Alt+F4 through the window manager"
  xdotool windowactivate --sync "$main_window"
  key alt+F4
  local question="You have added or changed validation rules"
  labels "$message_title" 5 | grep -q "$question" ||
    fail "no question after Alt+F4 with an unsaved rule ($(app_running && echo the wizard is still there || echo the wizard ended without asking))"
  step "Escape: Cancel"
  key Escape
  sleep 1
  app_running || fail "the wizard ended on Escape (Cancel) in the question"
  [ -n "$(wait_window "^$main_title\$" 1)" ] || fail "the wizard's window is gone after Cancel"
  step "Alt+F4 again, Close without Saving"
  xdotool windowactivate --sync "$main_window"
  key alt+F4
  labels "$message_title" 5 | grep -q "$question" || fail "no question on the second Alt+F4"
  click "$message_title" "push button" "Close without Saving"
  local pid status
  pid=$(app_pid)
  eventually 10 bash -c "! grep -qs '^[0-9]* (skelvane) [^Z]' /proc/$pid/stat" ||
    fail "the wizard is still running 10 s after Close without Saving"
  wait "$pid"
  status=$?
  [ $status -eq 0 ] || fail "the wizard ended with status $status after Close without Saving"
}

# 7. An include file (a form, no head or body): Continue on page 2 asks
# where the script goes; the answer builds the page with the script just
# before the form, as skelvane-cli build --script-before-form does.
flow_include() {
  local page="$work/pages/contact-form.inc.htm"
  printf '<form action="send.php">\r\n<input name="email">\r\n<input type="submit">\r\n</form>\r\n' >"$page"
  cp -- "$page" "$page.orig"
  start_wizard
  open_through_dialog "$page"
  page1_shows "$page" 1
  continue_to_page2 "$account"
  add_rule email "The field must contain a valid  E-mail address" "$rule_message"
  click "$main_title" "push button" "Continue >"
  local question="Put the script just before the form"
  probe --window "$message_title" --timeout 30 find "push button" "$question" >/dev/null ||
    fail "no question with '$question' after Continue on a page without head or body (shown: $(labels "$message_title" 1 2>/dev/null))"
  shot question
  step "asked: $(labels "$message_title" 1 | head -1 | cut -c1-80)...; $question"
  click "$message_title" "push button" "$question"
  probe --window "$main_title" --enabled --timeout 30 find "push button" "Save As..." >/dev/null ||
    fail "page 3's Save As... did not come on within 30 s of the answer"
  save_with_return
  "$cli" build "$page.orig" --account "$account" --form-number 1 --rule "$rule" --script-before-form \
    -o "$work/state/expected-include.htm" 2>/dev/null ||
    fail "skelvane-cli build --script-before-form for the same choices failed"
  [ "$saved" = "$page" ] || problem "the wizard saved to '$saved', expected the page's own file '$page'"
  cmp -s "$page" "$work/state/expected-include.htm" ||
    problem "the saved page differs from skelvane-cli build --script-before-form: $(difference "$work/state/expected-include.htm" "$page")"
}

# 8. Try Offline on page 3: the browser ($BROWSER, through the preview
# companion as for Test) is given the stand-in's address on 127.0.0.1; the
# page served there posts to the stand-in, and a post shows in the list.
flow_try_offline() {
  local page="$work/pages/try page.htm"
  printf '<html><head><title>Try</title></head>\n<body><form action="send.php">\n<input name="email">\n</form></body></html>\n' >"$page"
  cp -- "$page" "$page.orig"
  start_wizard
  open_through_dialog "$page"
  page1_shows "$page" 1
  continue_to_page2 "$account"
  add_rule email "The field must contain a valid  E-mail address" "$rule_message"
  click "$main_title" "push button" "Continue >"
  probe --window "$main_title" --enabled --timeout 30 find "push button" "Try Offline" >/dev/null ||
    fail "page 3's Try Offline did not come on within 30 s of Continue"
  : >"$SKELVANE_BROWSER_LOG"
  click "$main_title" "push button" "Try Offline"
  eventually 10 grep -q '^http://127\.0\.0\.1:[0-9]*/' "$SKELVANE_BROWSER_LOG" ||
    fail "the browser was not given a 127.0.0.1 address within 10 s of Try Offline (it got: '$(cat "$SKELVANE_BROWSER_LOG")')"
  local address
  address=$(grep -m1 '^http://127' "$SKELVANE_BROWSER_LOG")
  step "the browser got $address"
  local got
  got=$(/usr/bin/python3 - "$address" "$account" <<'PY'
import re, sys, urllib.request
address, account = sys.argv[1], sys.argv[2]
page = urllib.request.urlopen(address, timeout=10).read().decode("latin-1")
action = re.search(r'action="([^"]*)"', page).group(1)
submit = urllib.parse.urljoin(address, action)
body = ("email=kim%40example.org&skelvane=" + account + "-1").encode()
report = urllib.request.urlopen(urllib.request.Request(submit, data=body, method="POST",
    headers={"Content-Type": "application/x-www-form-urlencoded"}), timeout=10).read().decode("latin-1")
print(action)
print("report" if "What the processor would receive" in report else "no report")
PY
  ) || fail "the served page or its stand-in did not answer: $got"
  step "the form posts to $(head -1 <<<"$got"); $(tail -1 <<<"$got")"
  grep -q '/submit$' <<<"$(head -1 <<<"$got")" || problem "the served page's form posts to '$(head -1 <<<"$got")', not the stand-in"
  [ "$(tail -1 <<<"$got")" = report ] || problem "the stand-in did not answer the post with its report"
  local list="Submissions received (the latest first):"
  local listed="" end=$((SECONDS + 10))
  while [ $SECONDS -lt $end ] && ! grep -q POST <<<"$listed"; do
    listed=$(items "$main_title" list "$list")
    sleep 0.2
  done
  grep -q POST <<<"$listed" ||
    problem "the list '$list' shows no POST after the post (it holds '$(items "$main_title" list "$list" | paste -sd'|')')"
  shot listed
  cmp -s "$page" "$page.orig" || problem "the page file changed although nothing was saved"
}

# ---- run

for f in "${flows[@]}"; do
  declare -F "flow_$f" >/dev/null || die "no flow '$f' (flows: ${all_flows[*]})"
  run_flow "$f"
done
stop_app

echo "== results"
printf '%s\n' "${results[@]}"
! printf '%s\n' "${results[@]}" | grep -q '^FAIL'
