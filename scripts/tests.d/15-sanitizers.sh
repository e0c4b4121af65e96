#!/usr/bin/env bash
# The native tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/. The page is not built again: the build reads page/dist as build.sh left it.
# Any sanitizer report fails the test that raised it and so the suite.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f page/dist/index.html ] || (cd page && npm run --silent build)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON -DVORN_PAGE=OFF \
  -DVORN_PAGE_DIST="$PWD/page/dist" >/dev/null
cmake --build build-asan -j"$(nproc)"

supp="$PWD/scripts/sanitizers"
export ASAN_OPTIONS="halt_on_error=1:exitcode=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:exitcode=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"

ctest --test-dir build-asan --no-tests=error --output-on-failure -j"$(nproc)"
