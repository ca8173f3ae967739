// Times the published diff-match-patch (npm package "diff-match-patch") on two texts: its
// default construction, diff_main and diff_cleanupSemantic, as the word diff uses its own
// engine. Usage: node diff_match_patch_time.js OLD NEW RUNS MODULES, the files in UTF-16LE and
// MODULES the node_modules folder that holds the package; prints the milliseconds of each run
// on a line of its own, after a few runs that warm the JIT.
'use strict';
const fs = require('fs');
const path = require('path');

const [oldPath, newPath, runsText, modules] = process.argv.slice(2);
const DiffMatchPatch = require(path.join(modules, 'diff-match-patch'));
const a = fs.readFileSync(oldPath, 'utf16le');
const b = fs.readFileSync(newPath, 'utf16le');
const runs = Number(runsText);

function once() {
  const dmp = new DiffMatchPatch();
  const diffs = dmp.diff_main(a, b);
  dmp.diff_cleanupSemantic(diffs);
  return diffs.length;
}

for (let i = 0; i < 3; ++i) once();
const out = [];
for (let i = 0; i < runs; ++i) {
  const start = process.hrtime.bigint();
  once();
  out.push(Number(process.hrtime.bigint() - start) / 1e6);
}
process.stdout.write(out.join('\n') + '\n');
