#!/usr/bin/env bash
# The update check of the real standalone application under Xvfb, against a local stand-in
# for the maker's site (tools/update_server.py on 127.0.0.1) and a stand-in xdg-open first
# on PATH that records what it is asked to open. Screenshots stay in OUT_DIR.
#
# Run 1: the request's path, query and headers; a reply naming 1.2.0 is stored byte for
#        byte, announced (and remembered as announced) and shows UPDATE; its menu opens
#        "What is new" as one argument and "Skip this version" hides UPDATE; the about
#        panel opens the product page and CHECK FOR UPDATES asks once and closes it.
# Run 2: hostile links in a reply never reach xdg-open and run nothing.
# Run 3: a reply naming our own version; a second start within six hours asks nothing.
# Run 4: a 500 reply, a 1 MiB reply, a reply holding an integer of twenty digits and one
#        trickling a byte a second change nothing; the window answers keys while the
#        request runs and closes while it runs.
# Run 5: the offline render asks nothing.
set -uo pipefail
app="$1"
close_window="$2"
out="$3"

source "$(dirname "$0")/../tools/app_script.sh"
shots="$out"
source "$tools/top_bar.sh"
unset XDG_CONFIG_HOME PULSE_SERVER ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE
mkdir -p "$out" "$work/bin"
rm -f "$out"/*.png

# ---- the stand-in site and browser ----
plan="$work/plan.json"
log="$work/server.jsonl"
echo '{"status": 200, "body": ""}' >"$plan"
python3 "$tools/update_server.py" "$plan" "$log" "$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the local update server did not start"
site="http://127.0.0.1:$(cat "$work/port")"
export ZIVU_UPDATE_BASE="$site"

opened="$work/opened"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
line="\$#"
for a in "\$@"; do line="\$line <\$a>"; done
printf '%s\n' "\$line" >>"$opened"
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
touch "$opened"

# reply STATUS BODY_FILE [TRICKLE]: the reply to the next requests.
reply() {
    python3 -c 'import json, sys; json.dump({"status": int(sys.argv[1]), "body_file": sys.argv[2],
        "trickle": int(sys.argv[3])}, open(sys.argv[4], "w"))' "$1" "$2" "${3:-0}" "$plan.tmp" && mv "$plan.tmp" "$plan"
}
# body FILE VERSION [PAGE WIN MAC NOTES]: a reply body as the maker's site writes it, with
# a CR LF and an LF inside.
json_text() { python3 -c 'import json, sys; sys.stdout.write(json.dumps(sys.argv[1]))' "$1"; }
body() {
    printf '{"ok": true,\r\n "version": %s, "page": %s,\n "win_url": %s, "mac_url": %s, "notes": %s}\n' \
        "$(json_text "$2")" "$(json_text "${3:-}")" "$(json_text "${4:-}")" "$(json_text "${5:-}")" \
        "$(json_text "${6:-}")" >"$1"
}
events() { local count; count=$(grep -c "\"event\": \"$1\"" "$log" 2>/dev/null); echo "${count:-0}"; }
requests_are() { [ "$(events request)" -eq "$1" ]; }
replies_ended() { [ $(($(events done) + $(events closed))) -ge "$1" ]; }

# ---- the application ----
use_home() {
    export HOME="$work/$1"
    mkdir -p "$HOME"
    prefs="$HOME/.config/Quillfen/ZIVU/prefs.xml"
}
# pref KEY: the preference's value exactly as stored (empty when missing).
pref() {
    python3 -c 'import sys, xml.etree.ElementTree as E
try: root = E.parse(sys.argv[1]).getroot()
except Exception: sys.exit(0)
for v in root.iter("VALUE"):
    if v.get("name") == sys.argv[2]: sys.stdout.write(v.get("val"))' "$prefs" "$1"
}
has_pref() { [ -n "$(pref "$1")" ]; }

# box IMAGE X Y W H COLOUR FUZZ: "W H X Y" of the pixels of COLOUR in the region (relative
# to it); empty when there are none.
box() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz "$7" -fill white -opaque "$6" -fill black +opaque white \
        -format '%@' info: 2>/dev/null | sed -nE 's/^([1-9][0-9]*)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/p'
}
# The UPDATE button's label in its accent colour, in the editor's bar.
update_shown() { shoot "$1" && [ -n "$(box "$shot" "$ex" "$ey" "$ew" "$bar" '#b8f2e6' 2%)" ]; }
update_hidden() { shoot "$1" && [ -z "$(box "$shot" "$ex" "$ey" "$ew" "$bar" '#b8f2e6' 2%)" ]; }
click_update() {
    update_shown "$1" || fail "no UPDATE button to click ($1, see $shot)"
    read -r bw _ bx _ <<<"$(box "$shot" "$ex" "$ey" "$ew" "$bar" '#b8f2e6' 2%)"
    xdotool mousemove $((ex + bx + bw / 2)) $((ey + 17)) click 1
    sleep 0.8
}
# choose N: the Nth enabled item of the open menu, by keyboard.
choose() {
    for _ in $(seq "$1"); do xdotool key Down; sleep 0.1; done
    xdotool key Return
    sleep 0.5
}
# UPDATE and the message in one shot, once the window shows: the message is drawn between
# PIN and LAYOUT when it fits there, else in a box of its own under the bar.
announced_soon() {
    editor_area && update_shown announced || return 1
    at_least "$(bright_share "$shot" $((ex + 430)) $((ey + 8)) 110 18 110)" 0.02 && return 0
    local found bx by bw bh
    found=$(colour_box "$shot" "$ex" $((ey + bar)) "$ew" 48 '#0b0b0f') || return 1
    read -r bx by bw bh <<<"$found"
    [ "$bw" -gt 8 ] && [ "$bh" -gt 8 ] &&
        at_least "$(bright_share "$shot" $((ex + bx + 2)) $((ey + bar + by + 3)) $((bw - 4)) $((bh - 6)) 110)" 0.02
}
# The about panel's own background, below the bar's right half: "W H X Y" in the editor.
about_box() {
    local found
    found=$(box "$shot" $((ex + ew / 2)) $((ey + bar)) $((ew / 2)) 450 '#111118' 0%) || return 1
    [ -n "$found" ] || return 1
    read -r pw ph px py <<<"$found"
    echo "$pw $ph $((px + ew / 2)) $((py + bar))"
}
opened_runs() { grep -c . "$opened"; }
opened_at_least() { [ "$(opened_runs)" -ge "$1" ]; }
pref_is() { [ "$(pref "$1")" = "$2" ]; }
closed_more_than() { [ "$(events closed)" -gt "$1" ]; }

start_xvfb || fail "no X display"
"$close_window" --atoms

# ---- Run 1 ----
use_home first
body "$work/newer.json" 1.2.0 "$site/notes/1.2.0?from=zivu&os=linux" "" "" $'Faster meters\n\n  A new palette  '
reply 200 "$work/newer.json"
# The notice lasts 8 s from the moment the reply is applied, together with UPDATE: both are
# looked for in the same screenshots, from the moment the window shows. The first preset's
# grid, its upper right tile the shower, which draws nothing in silence, so that no line
# drawn beside the about panel takes the panel's colour.
ZIVU_TILES=6,11,100,102,104 ZIVU_LAYOUT=17 "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
eventually requests_are 1 || fail "no request reached the server"
eventually announced_soon || fail "no UPDATE button, or no message beside it, after a reply naming 1.2.0 (see ${shot:-})"
python3 - "$log" <<'EOF' || fail "the request differs from the update check's: $(head -1 "$log")"
import json, sys
request = json.loads(open(sys.argv[1]).readline())
assert request["target"] == "/wp-json/qlf/v1/plugin/version?product=zivu&v=1.1.2&os=linux", request["target"]
headers = {name.lower(): value for name, value in request["headers"]}
assert sorted(headers) == ["accept", "host", "user-agent"], headers
assert headers["accept"] == "application/json" and headers["user-agent"] == "ZIVU/1.1.2", headers
EOF
echo "ok: GET /wp-json/qlf/v1/plugin/version?product=zivu&v=1.1.2&os=linux with Accept and User-Agent only"

eventually has_pref updateJson || fail "the reply was not stored: $(cat "$prefs" 2>/dev/null)"
pref updateJson >"$work/stored.json"
cmp -s "$work/stored.json" "$work/newer.json" || fail "the stored reply differs from the one sent"
[ "$(pref noticed_1.2.0)" = 1 ] || fail "the notice of 1.2.0 was not remembered"
echo "ok: the reply is stored byte for byte, announced in the bar and UPDATE shows"

click_update menu
choose 1
eventually opened_at_least 1 || fail "\"What is new\" opened nothing"
[ "$(cat "$opened")" = "1 <$site/notes/1.2.0?from=zivu&os=linux>" ] || fail "xdg-open was run as: $(cat "$opened")"
echo "ok: \"What is new\" reaches xdg-open as exactly one argument"

click_update skip
choose 2
eventually pref_is skipVersion 1.2.0 || fail "\"Skip this version\" did not store skipVersion"
eventually update_hidden skipped || fail "UPDATE still shows after skipping (see $shot)"
echo "ok: \"Skip this version\" stores 1.2.0 and hides UPDATE"

# The about panel, from the "?" at the right end of the bar.
xdotool mousemove $((ex + ew - 30)) $((ey + 17)) click 1
sleep 1
shoot about
read -r pw ph px py <<<"$(about_box)"
[ -n "${pw:-}" ] || fail "no about panel (see $shot)"
[ $((pw - 460)) -ge -2 ] && [ $((pw - 460)) -le 2 ] && [ $((ph - 284)) -ge -2 ] && [ $((ph - 284)) -le 2 ] ||
    fail "the about panel is ${pw}x$ph, not 460x284 (see $shot)"
xdotool mousemove $((ex + px + 389)) $((ey + py + 255)) click 1
eventually opened_at_least 2 || fail "the web-page button opened nothing"
[ "$(tail -1 "$opened")" = "1 <$site/plugins/zivu/>" ] || fail "the web-page button opened: $(tail -1 "$opened")"
xdotool mousemove $((ex + px + 270)) $((ey + py + 255)) click 1
eventually requests_are 2 || fail "CHECK FOR UPDATES sent no request"
sleep 0.5
shoot about-closed
[ -z "$(about_box)" ] || fail "the about panel stayed open (see $shot)"
echo "ok: the about panel opens the product page; CHECK FOR UPDATES asks once and closes it"
quit_app first

# ---- Run 2 ----
use_home hostile
body "$work/hostile.json" 1.2.1 "https://127.0.0.1/\$(touch $work/marker)" "file:///etc/passwd" "/bin/true" "Dangerous"
reply 200 "$work/hostile.json"
before=$(opened_runs)
start_app hostile
eventually update_shown hostile || fail "no UPDATE for a reply naming 1.2.1 (see $shot)"
for n in 1 2 3; do
    click_update "hostile-$n"
    choose "$n"
done
# The same menu still skips: the keys reached it each time.
click_update hostile-skip
choose 4
eventually pref_is skipVersion 1.2.1 || fail "the menu of the hostile reply did not answer its keys"
[ "$(opened_runs)" -eq "$before" ] || fail "a hostile link reached xdg-open: $(tail -1 "$opened")"
[ -e "$work/marker" ] && fail "a link from the reply ran a command"
echo "ok: file:///etc/passwd, /bin/true and \$(touch ...) never reach xdg-open"
quit_app hostile

# ---- Run 3 ----
use_home current
body "$work/current.json" 1.1.2
reply 200 "$work/current.json"
asked=$(events request)
start_app current
eventually requests_are $((asked + 1)) || fail "no request at the first start"
eventually has_pref updateJson || fail "a reply naming our version was not stored"
update_hidden current || fail "UPDATE shows for our own version (see $shot)"
quit_app current
start_app current-again
sleep 3
requests_are $((asked + 1)) || fail "a second start within six hours asked again"
echo "ok: a second start within six hours sends no request"
quit_app current-again

# ---- Run 4 ----
python3 -c 'import sys; open(sys.argv[1], "w").write("{\"ok\": true, \"version\": \"1.2.0\", \"notes\": \"%s\"}" % ("x" * 1048576))' \
    "$work/huge.json"
printf '{"ok": true, "version": "1.2.0", "build": 12345678901234567890}' >"$work/number.json"
for failure in 500 huge number; do
    use_home "failure-$failure"
    case "$failure" in
        500) reply 500 "$work/newer.json" ;;
        *) reply 200 "$work/$failure.json" ;;
    esac
    asked=$(events request)
    ended=$(($(events done) + $(events closed)))
    start_app "$failure"
    eventually requests_are $((asked + 1)) || fail "no request ($failure)"
    eventually replies_ended $((ended + 1)) || fail "the $failure reply never ended"
    sleep 1
    has_pref lastUpdateCheck || fail "the failed check was not counted ($failure)"
    has_pref updateJson && fail "the $failure reply was stored"
    update_hidden "$failure" || fail "UPDATE shows after the $failure reply (see $shot)"
    quit_app "$failure"
done
echo "ok: a 500 reply, a 1 MiB reply and a reply of too large a number change nothing"

# The request's own 15 s deadline ends a trickle; on a machine so busy that the keys take
# longer than that, the attempt shows nothing and is made again.
reply 200 "$work/newer.json" 1
for attempt in 1 2 3; do
    use_home "trickle-$attempt"
    asked=$(events request)
    closed=$(events closed)
    start_app trickle
    eventually requests_are $((asked + 1)) || fail "no request (trickle)"
    xdotool mousemove $((ex + ew - 120)) $((ey + eh - 60))
    xdotool key h
    bar_becomes trickle-hidden hidden ||
        fail "H did not hide the bar while the request trickled (see $shot)"
    xdotool key Escape
    bar_becomes trickle-shown shown ||
        fail "ESC did not bring the bar back while the request trickled (see $shot)"
    answered_in_time=0
    [ "$(events closed)" -eq "$closed" ] && answered_in_time=1
    quit_app trickle
    eventually closed_more_than "$closed" || fail "the trickling connection stayed open after the application quit"
    has_pref updateJson && fail "the trickled reply was stored"
    [ "$answered_in_time" -eq 1 ] && break
    [ "$attempt" -eq 3 ] && fail "the trickling reply ended before the keys were answered, three times"
done
echo "ok: while a reply trickles the window answers keys; closing it ends the application and the request"

# ---- Run 5 ----
use_home offline
sox -R -q -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 2 sine 440 vol 0.5 || fail "no test file"
reply 200 "$work/newer.json"
asked=$(events request)
ZIVU_OFFLINE=1 ZIVU_AUDITION="$work/tone.wav" ZIVU_OUT="$work/film.mp4" ZIVU_DUR=1 ZIVU_W=320 ZIVU_H=240 \
    timeout 120 "$app" >"$work/app.out" 2>"$work/app.err" || fail "the offline render failed"
grep -q "ZIVU offline: wrote" "$work/app.err" || fail "the offline render wrote no film"
requests_are "$asked" || fail "the offline render asked the server"
echo "ok: the offline render asks nothing"
echo "screenshots in $out"
