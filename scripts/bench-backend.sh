# Sourced by the benchmarks that run the application against a stand-in backend: starts the
# backend (from $build) on loopback in a folder of its own, $work, and gives `control` (one
# control command, its one-line answer) and `environment` (what the application needs to reach
# it, offscreen). On exit it ends $app_pid when set, then the backend, and removes $work.
# BACKEND names another build's stand-in (to compare).
work="$(mktemp -d)"
mkdir -m 700 "$work/runtime" "$work/backend"
coproc BACKEND {
  ZELVO_BACKEND_NETWORK_BASE=127 exec "${BACKEND:-$build/tools/backend/zelvomesh-backend}" --state-dir "$work/backend" 2>/dev/null
}
backend_pid=$BACKEND_PID
# Copies: a coprocess's own descriptors do not reach command substitutions.
exec {backend_in}>&"${BACKEND[1]}" {backend_out}<&"${BACKEND[0]}"
app_pid=""
finish() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  # The backend ends when its input closes: the coprocess's own descriptor and the copy.
  exec {backend_in}>&- 2>/dev/null || true
  eval "exec ${BACKEND[1]:-}>&-" 2>/dev/null || true
  wait "$backend_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
origins=()
while [ ${#origins[@]} -lt 5 ] && read -r -t 30 word origin <&"$backend_out"; do
  [ "$word" = listening ] && origins+=("$origin")
done
[ ${#origins[@]} -eq 5 ] || { echo "bench: the stand-in backend did not start" >&2; exit 1; }
key() { sed -n "s/.*\"$1\": *\"\([^\"]*\)\".*/\1/p" "$work/backend/server-keys.json"; }
# One control command; its one-line answer.
control() {
  echo "$1" >&"$backend_in"
  local answer=""
  read -r -t 10 answer <&"$backend_out" || true
  echo "$answer"
}

environment=(PATH="$PATH" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
  ZELVOMESH_MAIN_ENDPOINT="${origins[0]}"
  ZELVOMESH_RELAY_ENDPOINTS="${origins[1]}/app,${origins[2]}/app,${origins[3]}/app,${origins[4]}/app"
  ZELVOMESH_SERVER_X25519_PUBLIC_KEY="$(key x25519Public)" ZELVOMESH_SERVER_ED25519_PUBLIC_KEY="$(key ed25519Public)"
  ZELVOMESH_CA_FILE="$work/backend/ca.pem" ZELVOMESH_INTERNET_CHECK_HOST=127.0.0.1
  ZELVOMESH_CHINA_CHECK_OUTSIDE_HOST=127.0.0.1 ZELVOMESH_CHINA_CHECK_INSIDE_HOST=127.0.0.1)

