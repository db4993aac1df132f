#!/usr/bin/env bash
# tools/bench-statut against stand-in benchmarks: it runs only executable files, a build's *_autogen
# folder among the names, and exits with the worst of what they said, a crash or nothing run counting
# as "could not run" (2), never as a missed bound (1).
set -u
outil=$(realpath "$1")
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
cd "$dossier"
mkdir bench_a_autogen
printf '#!/bin/sh\nexit 0\n' >bench_tient
printf '#!/bin/sh\nexit 1\n' >bench_depasse
printf '#!/bin/sh\nexit 2\n' >bench_impossible
printf '#!/bin/sh\nkill -SEGV $$\n' >bench_plante
printf 'int main() {}\n' >bench_source.cpp
chmod +x bench_tient bench_depasse bench_impossible bench_plante
echc=0
cas() {
  local attendu=$1
  shift
  local s=0
  bash "$outil" "$@" >/dev/null 2>&1 || s=$?
  if [[ $s != "$attendu" ]]; then
    echo "FAIL: [$*] exited $s, not $attendu"
    echc=1
  fi
}
cas 0 bench_tient
cas 0 bench_a_autogen bench_tient bench_source.cpp
cas 2 "$dossier"/bench_*
cas 1 bench_tient bench_depasse
cas 1 bench_depasse bench_tient
cas 2 bench_depasse bench_impossible bench_tient
cas 2 bench_plante bench_tient
cas 2 bench_depasse bench_plante
cas 2 bench_a_autogen
cas 2
exit $echc
