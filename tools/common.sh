# Shared by the tools/ scripts: the project root, and a configured build.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${QV_JOBS:-$(nproc 2>/dev/null || echo 4)}"

# configure <build dir> <build type> [cmake args...]
configure() {
  local dir="$1" type="$2"; shift 2
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
}
