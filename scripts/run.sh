#!/usr/bin/env bash
# Installs what is missing, builds, and starts the standalone application.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
exec build/ZIVU_artefacts/Release/Standalone/ZIVU "$@"
