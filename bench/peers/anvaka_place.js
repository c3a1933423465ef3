// @anvaka/streamlines (fourth-order Runge-Kutta) on a field written by
// ondrevo_placement_run: a benchmark peer, never part of the program.
//
// node anvaka_place.js NODES N DSEP STEP SEEDX,SEEDY REPS OUT
// Writes OUT: "# time_ms" (median wall-clock time of REPS placements), then
// one point "x y" per line in node coordinates, a blank line between lines.
'use strict';
const fs = require('fs');
const { performance } = require('perf_hooks');
// The library times its slices with window.performance.
global.window = { performance };
const computeStreamlines = require('@anvaka/streamlines');

const [nodesPath, nText, dSepText, stepText, seedText, repsText, outPath] = process.argv.slice(2);
const n = Number(nText);
const dSep = Number(dSepText);
const step = Number(stepText);
const [seedX, seedY] = seedText.split(',').map(Number);
const reps = Number(repsText);
const bytes = fs.readFileSync(nodesPath);
const uv = new Float32Array(bytes.buffer, bytes.byteOffset, n * n * 2);

// Bilinear between the four nodes around p; outside the field no vector, which ends a line.
function vectorField(p) {
  if (!(p.x >= 0 && p.y >= 0 && p.x <= n - 1 && p.y <= n - 1)) return undefined;
  const i = Math.min(Math.floor(p.x), n - 2);
  const j = Math.min(Math.floor(p.y), n - 2);
  const fx = p.x - i;
  const fy = p.y - j;
  const a = 2 * (j * n + i);
  const b = a + 2;
  const c = a + 2 * n;
  const d = c + 2;
  return {
    x: (uv[a] * (1 - fx) + uv[b] * fx) * (1 - fy) + (uv[c] * (1 - fx) + uv[d] * fx) * fy,
    y: (uv[a + 1] * (1 - fx) + uv[b + 1] * fx) * (1 - fy) + (uv[c + 1] * (1 - fx) + uv[d + 1] * fx) * fy,
  };
}

async function placeOnce() {
  const lines = [];
  const start = performance.now();
  await computeStreamlines({
    vectorField,
    boundingBox: { left: 0, top: 0, width: n - 1, height: n - 1 },
    seed: { x: seedX, y: seedY },
    dSep,
    dTest: 0.5 * dSep,
    timeStep: step,
    // One slice for the whole placement: no waits between slices are timed.
    stepsPerIteration: 1e12,
    maxTimePerIteration: 1e12,
    onStreamlineAdded(points) {
      lines.push(points.map((p) => [p.x, p.y]));
    },
  }).run();
  return { millis: performance.now() - start, lines };
}

(async () => {
  const millis = [];
  let last = null;
  for (let k = 0; k < reps; ++k) {
    last = await placeOnce();
    millis.push(last.millis);
  }
  millis.sort((a, b) => a - b);
  let text = `# ${millis[Math.floor(millis.length / 2)]}\n`;
  for (const line of last.lines) {
    for (const [x, y] of line) text += `${x.toFixed(6)} ${y.toFixed(6)}\n`;
    text += '\n';
  }
  fs.writeFileSync(outPath, text);
})();
