# Sourced by the other scripts.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs those of the given Debian packages that are missing.
require_packages() {
  local package missing=() as_root=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "Installing ${missing[*]}" >&2
  ((EUID == 0)) || as_root=(sudo)
  quietly "${as_root[@]}" apt-get update
  quietly "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

# Shows what a command prints only when it fails.
quietly() {
  local output
  output=$("$@" 2>&1) || {
    echo "$output" >&2
    return 1
  }
}

# Builds one preset of CMakePresets.json into build/PRESET.
build() {
  echo "Building build/$1" >&2
  quietly cmake -S "$root" --preset "$1"
  (cd "$root" && quietly cmake --build --preset "$1")
}

library_packages=(g++ cmake ninja-build zlib1g-dev libexpat1-dev)
test_packages=(googletest libgtest-dev libbenchmark-dev locales)
