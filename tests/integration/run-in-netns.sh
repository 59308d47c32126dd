#!/usr/bin/env bash
# Runs a test program in a network namespace of its own, with only the loopback interface up, so
# that the servers' fixed ports never clash with anything else on the machine. Where namespaces are
# not permitted the program runs directly (CTest's resource lock then keeps these tests apart).
set -u
if unshare -n bash -c 'ip link set lo up' 2>/dev/null; then
    exec unshare -n bash -c 'ip link set lo up && exec "$@"' bash "$@"
fi
if unshare -rn bash -c 'ip link set lo up' 2>/dev/null; then
    exec unshare -rn bash -c 'ip link set lo up && exec "$@"' bash "$@"
fi
echo "run-in-netns: no network namespace permitted, running on the host's loopback" >&2
exec "$@"
