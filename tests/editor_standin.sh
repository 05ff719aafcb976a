#!/usr/bin/env bash
# Stands in for the sibling HTML editor: installs Skelvane into a scratch
# prefix, starts the installed wizard with "tn-" and a page, presses
# Continue on page 2 and OK on the message, then reads the page and
# tindral.ini as the editor would. Runs under xvfb-run.
#
#   editor_standin.sh BUILD_DIR WORK_DIR
set -uo pipefail
build=$1
work=$2
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work/profile" || fail "cannot make $work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "install failed"

program_dir=$(dirname "$(readlink -f "$work/prefix/bin/skelvane")")
for f in skelvane skelvane-cli wlaunch.exe vozuzado.exe skmodel.txt skelvane.hlp \
         skelvane-form.svg sample-order.htm; do
  [ -e "$program_dir/$f" ] || fail "$f missing from the program folder $program_dir"
done
desktop="$work/prefix/share/applications/com.skelvane.Skelvane.desktop"
desktop-file-validate "$desktop" || fail "desktop file does not validate"
grep -q "^Exec=$program_dir/skelvane" "$desktop" || fail "desktop file does not start $program_dir/skelvane"
[ -f "$work/prefix/share/icons/hicolor/scalable/apps/skelvane.svg" ] || fail "icon missing"
appstreamcli validate --no-net "$work/prefix/share/metainfo/com.skelvane.Skelvane.metainfo.xml" \
  >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "metainfo does not validate"; }

export SKELVANE_PROFILE_DIR="$work/profile"
export XDG_RUNTIME_DIR="$work"
printf '[Settings]\r\nmain dir=%s/\r\nsk_id=12864\r\n' "$program_dir" > "$work/profile/skelvane.ini"
page="$work/My Pages/order page.htm"
mkdir -p "$work/My Pages"
printf '<html><head><title>Order</title></head>\r\n<body><form name="order" action="mail.php">\r\n<input name="email">\r\n</form>\r\n<script>/*\r\n//SKDATA:email^1^0^Please enter a valid email address.:;\r\n*/</script></body></html>\r\n' > "$page"

# The id of the first window whose title holds $1, waiting up to 10 s.
window() {
  local id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

"$work/prefix/bin/skelvane" "tn-$page" &
pid=$!
wid=$(window "Ruv Ovaz")
[ -n "$wid" ] || { kill $pid; fail "the wizard window did not appear"; }
sleep 0.5
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers alt+greater   # Continue &>
box=$(window "Rur Udov")
[ -n "$box" ] || { kill $pid; fail "no completion message"; }
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill $pid; fail "the wizard did not end after completion"; fi
wait $pid || fail "the wizard exited with $?"

grep -q 'val_comp=1' "$work/profile/tindral.ini" || fail "tindral.ini has no val_comp=1"
grep -q '<!-- SKELVANE-BEGIN' "$page" || fail "the page has no validation block"
grep -q 'value="12864-1"' "$page" || fail "the page has no account field"
grep -q 'skelvane_email(document.order.email)' "$page" || fail "the page does not check the e-mail field"
echo "PASS: the editor got its page back and val_comp=1"
