#!/usr/bin/env bash
# Takes a screenshot of the terminal under Xvfb against the simulated broker.
#   scripts/screenshot.sh OUT.png              the window after start
#   scripts/screenshot.sh --logged-in OUT.png  logged in to a demo account
# Uses a throw-away home folder, so it never touches the user's accounts.
set -euo pipefail
cd "$(dirname "$0")/.."
logged_in=0
if [ "${1:-}" = "--logged-in" ]; then logged_in=1; shift; fi
out="$(realpath -m "${1:-velmarix.png}")"

for tool in import xdotool xvfb-run; do
  command -v "$tool" >/dev/null || { apt-get install -y -q imagemagick xdotool xvfb xauth >/dev/null; break; }
done
[ -x build/app/velmarix ] && [ -x build/sim/velmarix-sim ] || ./scripts/build.sh --target velmarix velmarix-sim

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
if [ "$logged_in" = 1 ]; then
  mkdir -p "$home/data/Velmarix/config"
  echo '[{"account":"5001","server":"ws://127.0.0.1:9001","server_name":"Velmarix-Demo","name":"Demo Trader","status":"online"}]' \
    > "$home/data/Velmarix/config/ACCOUNTS"
fi

cat > "$home/session.sh" <<SESSION
#!/usr/bin/env bash
export HOME="$home" XDG_DATA_HOME="$home/data"
"$PWD/build/sim/velmarix-sim" >/dev/null 2>&1 &
sim=\$!
sleep 0.5
"$PWD/build/app/velmarix" &
app=\$!
sleep 3
# No window manager under Xvfb: size the window to the screen by hand.
xdotool search --pid \$app --onlyvisible 2>/dev/null | head -1 | xargs -r -I{} xdotool windowsize {} 1600 900
if [ "$logged_in" = 1 ]; then
  # No saved password: the login dialog opens with the account filled in
  # and waits in its password field.
  sleep 1
  xdotool type --delay 40 demo
  xdotool key Return
fi
sleep 3
import -window root "$out"
kill \$app \$sim
wait \$app 2>/dev/null || true
SESSION
chmod +x "$home/session.sh"
# A secret store of its own, unlocked, in the throw-away home: the shot
# shows the terminal, not a desktop asking to set up a keyring.
xvfb-run -a -s "-screen 0 1600x900x24" env HOME="$home" tests/run-with-keyring.sh "$home/session.sh"
echo "Screenshot: $out"
