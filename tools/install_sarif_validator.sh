#!/usr/bin/env bash
# Installs, once, what the SARIF test validates with: the SARIF multitool from the npm registry
# into DIR (its package also ships the SARIF 2.1.0 JSON schema) and Debian's python3-jsonschema.
# Exits non-zero, saying why, when either cannot be had.
set -euo pipefail
dir=${1:?usage: install_sarif_validator.sh DIR}
package=@microsoft/sarif-multitool-linux@5.7.0
tool=$dir/node_modules/@microsoft/sarif-multitool-linux
sudo=$([ "$(id -u)" = 0 ] || echo sudo)

apt_install() {
  $sudo apt-get update -qq >/dev/null && \
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

if [ ! -f "$tool/sarif-2.1.0.json" ]; then
  command -v npm >/dev/null || apt_install npm || { echo "npm cannot be installed" >&2; exit 1; }
  mkdir -p "$dir"
  # The package's only install script makes its program executable; done below instead.
  npm install --prefix "$dir" --no-audit --no-fund --ignore-scripts --loglevel=error "$package" \
    >/dev/null || { echo "npm install $package failed" >&2; exit 1; }
  chmod u+x "$tool/Sarif.Multitool"
fi
/usr/bin/python3 -c 'import jsonschema' 2>/dev/null || apt_install python3-jsonschema ||
  { echo "python3-jsonschema cannot be installed" >&2; exit 1; }
