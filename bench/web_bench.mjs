// Times the page's SIMD128 module under node against the native program on
// the same files, interleaved round by round, and prints the medians: each
// image encoded, then each datastream decoded. The module's time is its
// job: the bytes copied into its memory and the program's loop run over
// them, the output left there. Copying the output out into a new array is
// timed on its own: on a virtual machine whose page faults are slow it costs
// more than the job, and the native program, writing through one 64 KiB
// buffer, has no such cost. The program's time includes starting up and
// reading the file.
//   node --no-experimental-fetch bench/web_bench.mjs NATIVE MODULE.js IMAGES_DIR [ROUNDS]
// IMAGES_DIR holds the benchmark's images and their datastreams, as
// `conversion_bench --keep` leaves them.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { performance } from 'node:perf_hooks';

const [native, module_path, images, rounds_text] = process.argv.slice(2);
const rounds = Number(rounds_text ?? 11);
const module = await createRequire(import.meta.url)(resolve(module_path))();

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

function time(run) {
  const start = performance.now();
  run();
  return performance.now() - start;
}

function native_run(args) {
  const done = spawnSync(native, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  if (done.status !== 0) throw new Error(`${native} ${args.join(' ')} failed`);
}

// Runs the job; returns the time taken to copy its output out.
function module_run(bytes, decode) {
  const session = new module.Session();
  const at = session.inputRoom(bytes.length);
  module.HEAPU8.set(bytes, at);
  const result = decode ? session.rasters('input', () => {}) : session.convert('input');
  if (result.error) throw new Error(result.error);
  const copy_time = time(() => module.HEAPU8.slice(session.outputAt(), session.outputAt() + session.outputSize()));
  session.delete();
  return copy_time;
}

console.log(`module: ${module.version()}`);
console.log('%s', 'job                 native ms  module ms  module/native  copy out ms');
for (const [name, file] of [['page', 'document.pbm'], ['photo', 'dithered.pbm'], ['noise', 'noise.pbm']]) {
  for (const decode of [false, true]) {
    const path = `${images}/${file}${decode ? '.atk' : ''}`;
    const args = decode ? ['-d', path] : [path];
    const bytes = readFileSync(path);
    const native_times = [];
    const module_times = [];
    const copy_times = [];
    for (let round = 0; round < rounds; ++round) {
      native_times.push(time(() => native_run(args)));
      let copy_time = 0;
      module_times.push(time(() => { copy_time = module_run(bytes, decode); }) - copy_time);
      copy_times.push(copy_time);
    }
    const [n, m, c] = [median(native_times), median(module_times), median(copy_times)];
    console.log(`${(decode ? 'decode ' : 'encode ') + name}`.padEnd(20) +
      `${n.toFixed(1).padStart(9)}  ${m.toFixed(1).padStart(9)}  ${(m / n).toFixed(2).padStart(13)}` +
      `${c.toFixed(1).padStart(13)}`);
  }
}
console.log(`(medians of ${rounds} interleaved rounds)`);

// Pictures to 1-bit, as the page makes them: a 10000 by 10000 RGBA picture
// (a smooth shade with a little noise, opaque) as a PBM image, by each
// method. The picture is copied into the module's memory once; each job is
// the conversion, its output left there.
const SIDE = 10000;
const rgba = new Uint8Array(4 * SIDE * SIDE);
let seed = 1;
for (let y = 0, at = 0; y < SIDE; ++y) {
  for (let x = 0; x < SIDE; ++x, at += 4) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    const shade = ((x + y) * 255) / (2 * SIDE) + ((seed >>> 24) & 15) - 8;
    rgba[at] = rgba[at + 1] = rgba[at + 2] = Math.max(0, Math.min(255, shade));
    rgba[at + 3] = 255;
  }
}
const session = new module.Session();
const picture_at = session.inputRoom(rgba.length);  // may grow the memory
module.HEAPU8.set(rgba, picture_at);
console.log('\n%s', 'picture to 1-bit     module ms  megapixels/s');
for (const [name, method] of [['threshold', 0], ['Floyd-Steinberg', 1], ['Atkinson', 2]]) {
  const times = [];
  for (let round = 0; round < Math.min(rounds, 5); ++round) {
    times.push(time(() => {
      const result = session.picture('picture', SIDE, SIDE, 128, method, false, true);
      if (result.error) throw new Error(result.error);
    }));
  }
  const m = median(times);
  console.log(`${name.padEnd(20)}${m.toFixed(0).padStart(10)}  ${(SIDE * SIDE / 1000 / m).toFixed(0).padStart(12)}`);
}
session.delete();
console.log(`(medians of ${Math.min(rounds, 5)} rounds, ${SIDE} x ${SIDE} pixels)`);
