#!/usr/bin/env bash
# The cycle PipeWire's graph runs at now, as pw-top shows it for the node of the sink named $1 that
# drives it: "frames/rate", such as 2048/48000; empty when it cannot tell. Run in the environment
# of the server's own desktop (its XDG_RUNTIME_DIR).
id=$(pw-cli ls Node 2>/dev/null | awk -v sink="$1" '$1 == "id" { sub(",", "", $2); id = $2 } $0 ~ "node.name = \"" sink "\"" { print id }')
timeout 4 pw-top 2>/dev/null | sed 's/\x1b\[[0-9;?]*[a-zA-Z]/ /g' | tr -s ' ' |
  grep -oE "R $id [0-9]+ [0-9]+" | tail -1 | awk '{ print $3 "/" $4 }' || true
