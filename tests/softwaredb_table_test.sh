#!/bin/sh
# The software database's table as a build reads it (kartuvo_softwaredb_speed
# FILE 0 prints it), against what the file says: run on the native build
# and on the Windows build under Wine, so that expat and XmlLite are held to
# the same table. The file has what the real one has (a DOCTYPE naming a
# DTD that is not there, UTF-8 titles, entities, CDATA, attributes) and a
# repeated SHA-1.
#   tests/softwaredb_table_test.sh <kartuvo_softwaredb_speed> [loader]
set -eu
exe=$1
loader=${2:-}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kartuvo-softwaredb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cat >"$scratch/softwaredb.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE softwaredb SYSTEM "softwaredb1.dtd">
<softwaredb timestamp="1653155444">
<!-- Credits -->
<![CDATA[
Notes before the first software.
]]>
<software>
	<title>Emilio Butragueño Fútbol</title>
	<system>MSX</system>
	<company>T&amp;ESOFT</company>
	<year>1988</year>
	<country>ES</country>
		<dump><original value="true">GoodMSX</original><megarom><type>ASCII16</type><hash>C9162927F5036B1C56EFBBFC61B1FD5A73A64B66</hash></megarom></dump>
		<dump><original value="false">Bad</original><rom><hash>0ebb91dcc99c0c361d8855387079bc62a41d05d8</hash><remark><text lang="en">Crack</text></remark></rom></dump>
</software>
<software>
	<title>Hydlide II (Shine of Darkness)</title>
	<company><![CDATA[T&E SOFT]]></company>
	<year>1985</year>
	<country>JP</country>
		<dump><rom><type>Normal</type><hash>7acd00c9053fbf7f7d698485759d170a483b123d</hash><remark>[h Prosoft][b2]</remark></rom></dump>
		<dump><rom/></dump>
		<dump><rom><hash>c9162927f5036b1c56efbbfc61b1fd5a73a64b66</hash></rom></dump>
</software>
</softwaredb>
XML

tab=$(printf '\t')
cat >"$scratch/expected" <<TABLE
0ebb91dcc99c0c361d8855387079bc62a41d05d8${tab}Emilio Butragueño Fútbol${tab}T&ESOFT${tab}1988${tab}ES${tab}${tab}Crack${tab}-${tab}bad
7acd00c9053fbf7f7d698485759d170a483b123d${tab}Hydlide II (Shine of Darkness)${tab}T&E SOFT${tab}1985${tab}JP${tab}Normal${tab}[h Prosoft][b2]${tab}-${tab}bad
c9162927f5036b1c56efbbfc61b1fd5a73a64b66${tab}Emilio Butragueño Fútbol${tab}T&ESOFT${tab}1988${tab}ES${tab}ASCII16${tab}${tab}original${tab}-
problem: line 23: a dump without a SHA-1, passed over (and 1 more problem)
TABLE

# Windows programs end their lines with CR LF.
if [ -n "$loader" ]; then
  "$loader" "$exe" "$scratch/softwaredb.xml" 0 </dev/null 2>"$scratch/err" | tr -d '\r' >"$scratch/actual" || true
else
  "$exe" "$scratch/softwaredb.xml" 0 </dev/null 2>"$scratch/err" >"$scratch/actual" || true
fi
if ! cmp -s "$scratch/expected" "$scratch/actual"; then
  echo "FAIL: the table of $(basename "$exe") differs from what the file says:" >&2
  diff "$scratch/expected" "$scratch/actual" >&2 || true
  cat "$scratch/err" >&2
  exit 1
fi
echo "$(basename "$exe"): the table is what the file says"
