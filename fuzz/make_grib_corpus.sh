#!/usr/bin/env bash
# Writes the seed files of fuzz_grib_bytes into corpus/grib_bytes/ from
# ecCodes' own samples (grib_filter, libeccodes-tools): a wind pair and a
# temperature on each of a few grids, small enough for the fuzzer's inputs.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/corpus/grib_bytes
samples=$(codes_info -s)
rules=$(mktemp)
trap 'rm -f "$rules"' EXIT
mkdir -p "$out"
write() {   # name sample rules...
  local name=$1 sample=$2
  shift 2
  printf '%s\n' "$@" >"$rules"
  rm -f "$out/$name"
  grib_filter -o "$out/$name" "$rules" "$samples/$sample.tmpl"
}
pair='set shortName="u"; write; set shortName="v"; write; set shortName="t"; set step=6; write;'
write regular_ll.grib2 regular_ll_pl_grib2 "$pair"
write regular_ll.grib1 regular_ll_pl_grib1 "$pair"
write bitmap.grib2 regular_ll_pl_grib2 'set bitmapPresent=1;' "$pair"
write lambert.grib2 regular_ll_sfc_grib2 'set gridDefinitionTemplateNumber=30; set Nx=16; set Ny=31;
  set latitudeOfFirstGridPointInDegrees=35; set longitudeOfFirstGridPointInDegrees=350; set LaDInDegrees=50;
  set LoVInDegrees=10; set Latin1InDegrees=50; set Latin2InDegrees=50; set DxInMetres=50000; set DyInMetres=50000;
  set uvRelativeToGrid=1;' 'set shortName="10u"; write; set shortName="10v"; write;'
write reduced_gg.grib2 reduced_gg_pl_32_grib2 'set shortName="u"; write; set shortName="v"; write;'
