# Sourced (never run) by bench/run-rack-download and bench/run-rack-digest, which both time
# Download::get against curl over the same random archive served from 127.0.0.1.
#
#   serve_random_archive BUILD MEBIBYTES NAME
#
# Builds bench_rack_download, makes a work folder ($work, "ostrel-bench-NAME.*" under TMPDIR)
# that goes, with the server, when the calling script exits, writes MEBIBYTES of random bytes
# to $work/archive.zip and sets $expected (their SHA-256) and $size, serves the file and sets
# $url, and makes $work/ours for the program's own downloads.
serve_random_archive() {
    local build="$1" mebibytes="$2" name="$3"
    cmake --build "$build" --target bench_rack_download >/dev/null

    work="$(mktemp -d "${TMPDIR:-/tmp}/ostrel-bench-$name.XXXXXX")"
    server=""
    trap stop_serving EXIT

    head -c $((mebibytes * 1024 * 1024)) /dev/urandom >"$work/archive.zip"
    expected="$(sha256sum "$work/archive.zip" | cut -d' ' -f1)"
    size=$(stat -c %s "$work/archive.zip")
    "$build/bench/bench_rack_download" serve "$work/archive.zip" >"$work/port" &
    server=$!
    for _ in $(seq 50); do [[ -s "$work/port" ]] && break; sleep 0.1; done
    url="http://127.0.0.1:$(cat "$work/port")/archive.zip"
    mkdir "$work/ours"
}

stop_serving() {
    [[ -n "$server" ]] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
