#!/bin/sh
# Runs one test process with a real Secret Service of its own: a private
# D-Bus session bus and a gnome-keyring daemon whose login collection is
# created and unlocked with a throw-away password. Chain it inside
# run-isolated.sh so the keyring lands in the test's fresh home.
exec dbus-run-session -- sh -c '
  printf %s throwaway-test-secret | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@"
