#!/bin/sh
# build prefix: a fresh install of the build into prefix, as `cmake --install` makes it.
set -eu
rm -rf "$2"
cmake --install "$1" --prefix "$2"
