#!/usr/bin/env bash
# Prints the Debian mirror that this machine's apt sources name: the first URI
# that serves bookworm with type deb, from deb822 stanzas in
# sources.list.d/*.sources, then from one-line entries. Fails when none does.
# Scripts that fetch from Debian (tools/fresh-check.sh,
# tools/sqlite-windows.sh) read it at run time, so no file names a host.
set -euo pipefail
debian_mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    awk '
      function has(list, word,   n, a, i) {
        n = split(list, a, /[ \t]+/)
        for (i = 1; i <= n; i++) if (a[i] == word) return 1
        return 0
      }
      function stanza_end(   n, u, i) {
        if (!found && has(types, "deb") && has(suites, "bookworm") && enabled != "no") {
          n = split(uris, u, /[ \t]+/)
          for (i = 1; i <= n; i++) if (u[i] != "") { print u[i]; found = 1; exit }
        }
        types = suites = uris = enabled = field = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { stanza_end(); next }
      /^[ \t]/ {
        if (field == "types") types = types " " $0
        else if (field == "uris") uris = uris " " $0
        else if (field == "suites") suites = suites " " $0
        next
      }
      {
        field = tolower(substr($0, 1, index($0, ":") - 1))
        value = substr($0, index($0, ":") + 1)
        if (field == "types") types = value
        else if (field == "uris") uris = value
        else if (field == "suites") suites = value
        else if (field == "enabled") { enabled = tolower(value); gsub(/[ \t]/, "", enabled) }
      }
      END { stanza_end() }' "$f" | grep . && return 0
  done
  # A name that matches no file (no sources.list.d/*.list) is no failure.
  { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } | awk '
    $1 == "deb" {
      i = 2
      if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
      if ($(i + 1) == "bookworm") { print $i; exit }
    }' | grep .
}

debian_mirror
