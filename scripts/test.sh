#!/usr/bin/env bash
# Runs every test through CTest.
set -euo pipefail
build=$1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900
