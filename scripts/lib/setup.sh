# Shared set-up of the scripts: the Debian packages the build, the tests and the
# station need, installed when missing, and one configure-and-build step.

# Build tools, test tools and the libraries the station links.
KELVANE_PACKAGES=(
    cmake ninja-build g++ pkg-config python3
    libgtest-dev libgmock-dev libbenchmark-dev
    libjpeg-dev libpng-dev zlib1g-dev nlohmann-json3-dev
    qt6-base-dev
    libavformat-dev libavcodec-dev libavutil-dev
    libxml2-utils ffmpeg xvfb xauth fonts-noto-cjk file libjpeg-turbo-progs ccache
    openbox xdotool x11-utils
)

kelvane_missing_packages() {
    local p missing=()
    for p in "${KELVANE_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    echo "${missing[@]}"
}

kelvane_install_packages() {
    local missing
    missing=$(kelvane_missing_packages)
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Run:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
        return 1
    fi
    echo "Installing: $missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
}

kelvane_jobs() {
    nproc 2>/dev/null || echo 4
}

# kelvane_test_jobs GIB: how many tests may run at once when each may take GIB of memory
# (the track rings are large, and ThreadSanitizer multiplies what they touch); at least one,
# at most one per core.
kelvane_test_jobs() {
    local per=$1 avail jobs
    avail=$(awk '/^MemAvailable:/ {print int($2 / 1048576)}' /proc/meminfo 2>/dev/null)
    jobs=$(( ${avail:-4} / per ))
    [ "$jobs" -lt 1 ] && jobs=1
    [ "$jobs" -gt "$(kelvane_jobs)" ] && jobs=$(kelvane_jobs)
    echo "$jobs"
}

# kelvane_build DIR [cmake options...]
kelvane_build() {
    local dir=$1
    shift
    # ccache lets the three configurations, and the next run on this machine, reuse objects;
    # the compile commands are the same in every clone, so the source path is left out of the key.
    export CCACHE_NOHASHDIR=1 CCACHE_BASEDIR="$KELVANE_ROOT"
    cmake -S "$KELVANE_ROOT" -B "$dir" -G Ninja -DCMAKE_C_COMPILER_LAUNCHER=ccache \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
    cmake --build "$dir" -j "$(kelvane_jobs)"
}
