# Shared by run.sh, test.sh and bench.sh: installs what is missing, then
# configures and builds. Sourced, not run; a second run finds everything in
# place and only rebuilds what changed.

# What building and running the two programs needs, and all that ./run.sh
# installs: the compiler, the libraries they are built on, the font the sheets
# are laid out for.
QUORVEL_PLAYER_PACKAGES=(
  g++ make cmake
  qt6-base-dev qt6-charts-dev libxcb1-dev
  nlohmann-json3-dev libcli11-dev zlib1g-dev
  fonts-liberation
)

# What a package takes besides the player's packages: the makers of the
# manual pages and icons, and dpkg-shlibdeps (dpkg-dev) and file, with which
# cpack finds what the package depends on.
QUORVEL_PACKAGING_PACKAGES=(help2man librsvg2-bin dpkg-dev file)

# The rest of what ./test.sh installs: the suite's and the benchmarks'
# libraries, the sanitizer and fuzz compilers, the X server and window manager
# of the window tests, the makers and checkers of the package's files, and
# strace, which makes a save's system calls fail in the command-line tests.
QUORVEL_PACKAGES=(
  "${QUORVEL_PLAYER_PACKAGES[@]}"
  libgtest-dev libbenchmark-dev librapidcheck-dev
  clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
  xvfb xauth
  openbox xdotool x11-utils imagemagick fonts-dejavu-core
  dbus at-spi2-core python3-pyatspi
  "${QUORVEL_PACKAGING_PACKAGES[@]}"
  lintian appstream desktop-file-utils
  strace
  locales
)

# Both scripts configure the one build/ with the same compile flags, warnings
# as errors included, so that neither rebuilds an object the other built. They
# differ only in what is configured and built at all.
QUORVEL_COMPILE_OPTIONS=(-DQUORVEL_WERROR=ON)
QUORVEL_PLAYER_OPTIONS=("${QUORVEL_COMPILE_OPTIONS[@]}"
  -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_DATA=OFF)
QUORVEL_SUITE_OPTIONS=("${QUORVEL_COMPILE_OPTIONS[@]}"
  -DQUORVEL_BUILD_TESTS=ON -DQUORVEL_BUILD_BENCH=ON -DQUORVEL_BUILD_DATA=ON)
QUORVEL_PLAYER_TARGETS=(quorvel quorvel-cli)

# A locale with a decimal comma, so that the test of the conversions' locale
# independence has something to prove itself against.
QUORVEL_TEST_LOCALE=de_DE.UTF-8

# Prints those of the packages given that are not installed.
quorvel_missing_packages() {
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
      printf '%s\n' "$pkg"
    fi
  done
}

# Sets the array `sudo` to what runs a command as root, or fails saying why.
quorvel_as_root() {
  sudo=()
  [ "$(id -u)" -eq 0 ] && return 0
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
    return 0
  fi
  echo "$1 needs root or sudo" >&2
  return 1
}

quorvel_locale_missing() {
  # locale -a writes de_DE.utf8 for de_DE.UTF-8.
  local want=${QUORVEL_TEST_LOCALE%%.*}.utf8
  ! locale -a 2>/dev/null | grep -qixF "$want"
}

quorvel_install_locale() {
  quorvel_locale_missing || return 0
  local sudo
  quorvel_as_root "Generating the locale $QUORVEL_TEST_LOCALE" || return 1
  echo "Generating the locale $QUORVEL_TEST_LOCALE"
  local line="$QUORVEL_TEST_LOCALE UTF-8"
  if grep -qE "^# *$line\$" /etc/locale.gen; then
    "${sudo[@]}" sed -i -E "s/^# *($line)\$/\1/" /etc/locale.gen
  elif ! grep -qxF "$line" /etc/locale.gen; then
    echo "$line" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen
}

# Installs those of the packages given that are missing.
quorvel_install_packages() {
  local missing
  mapfile -t missing < <(quorvel_missing_packages "$@")
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo
    quorvel_as_root "Installing ${missing[*]}" || return 1
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  fi
}

# Configures BUILD_DIR with the options given: a new one as a release build
# with debug information; an existing one keeps its build type and its other
# settings. Without options an existing one is left as it is.
quorvel_configure() {
  local build_dir=$1
  shift
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  elif [ $# -gt 0 ]; then
    cmake -S . -B "$build_dir" "$@" >/dev/null
  fi
}

# Builds the targets given in BUILD_DIR, all of them when none is given.
quorvel_build() {
  local build_dir=$1
  shift
  local targets=()
  if [ $# -gt 0 ]; then
    targets=(--target "$@")
  fi
  cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
}
