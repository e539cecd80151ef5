#!/usr/bin/env bash
# The real terminal's first login to a trade server that lists many
# symbols, under Xvfb: how long its window answers nothing.
#   scripts/measure-symbol-login.sh [COUNT] [SECONDS]
# A loopback trade server (bench_symbols --serve) lists COUNT symbols
# (default 50000) after its login reply; the terminal logs in at start with
# the account saved online (its password saved in the old clear form, which
# the terminal moves to its password store), and
# scripts/window-ping-probe.c pings its window for SECONDS
# (default 40) from before the login. Prints the probe's figures and what
# the market watch shows at the end (a screenshot beside the figures).
# Uses a throw-away home folder, so it never touches the user's accounts.
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-50000}"
seconds="${2:-40}"
for tool in import xdotool xvfb-run; do
  command -v "$tool" >/dev/null || { apt-get install -y -q imagemagick xdotool xvfb xauth >/dev/null; break; }
done
[ -x build/app/velmarix ] && [ -x build/bench/bench_symbols ] || {
  echo "build the targets velmarix and bench_symbols first" >&2
  exit 1
}

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
cc -O2 -o "$home/probe" scripts/window-ping-probe.c -lxcb

# The server prints its address, then serves until ended.
build/bench/bench_symbols --serve "$count" >"$home/server.out" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q '^ws://' "$home/server.out" && break; sleep 0.1; done
url="$(grep -m1 '^ws://' "$home/server.out")"
mkdir -p "$home/data/Velmarix/config"
echo "[{\"account\":\"5001\",\"server\":\"$url\",\"server_name\":\"Symbols-Server\",\"name\":\"Trader\",\"status\":\"online\",\"master_password\":\"pw\"}]" \
  >"$home/data/Velmarix/config/ACCOUNTS"

cat >"$home/session.sh" <<SESSION
#!/usr/bin/env bash
export HOME="$home" XDG_DATA_HOME="$home/data"
"$PWD/build/app/velmarix" >"$home/app.out" 2>&1 &
app=\$!
"$home/probe" \$app $seconds >"$home/probe.out" 2>&1 &
probe=\$!
sleep 4
xdotool search --pid \$app --onlyvisible 2>/dev/null | head -1 | xargs -r -I{} xdotool windowsize {} 1600 900
wait \$probe
import -window root "$home/shot.png"
kill \$app
wait \$app 2>/dev/null || true
SESSION
chmod +x "$home/session.sh"
xvfb-run -a -s "-screen 0 1600x900x24" env HOME="$home" tests/run-with-keyring.sh "$home/session.sh"
kill "$server" 2>/dev/null || true
echo "login to a server listing $count symbols:"
cat "$home/probe.out"
shown="$(ls "$home"/data/Velmarix/*/*/shown_symbols.json "$home"/data/Velmarix/config/*/*/shown_symbols.json 2>/dev/null | head -1 || true)"
[ -n "$shown" ] && echo "shown_symbols.json written: $(grep -o '"' "$shown" | wc -l | awk '{print $1/2}') names"
cp "$home/shot.png" "/tmp/symbol-login-$count.png" && echo "screenshot: /tmp/symbol-login-$count.png"
