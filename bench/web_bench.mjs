// Times the page's SIMD128 module under node against the native program on
// the same files, interleaved round by round, and prints the medians: each
// image encoded, then each datastream decoded. The module's time includes
// reading the file, as the program's includes reading it and starting up.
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

function module_run(path, decode) {
  const bytes = readFileSync(path);
  const result = decode ? module.rasters(bytes, path, () => {}) : module.convert(bytes, path);
  if (result.error) throw new Error(result.error);
}

console.log(`module: ${module.version()}`);
console.log('%s', 'job                 native ms  module ms  module/native');
for (const [name, file] of [['page', 'document.pbm'], ['photo', 'dithered.pbm'], ['noise', 'noise.pbm']]) {
  for (const decode of [false, true]) {
    const path = `${images}/${file}${decode ? '.atk' : ''}`;
    const args = decode ? ['-d', path] : [path];
    const native_times = [];
    const module_times = [];
    for (let round = 0; round < rounds; ++round) {
      native_times.push(time(() => native_run(args)));
      module_times.push(time(() => module_run(path, decode)));
    }
    const [n, m] = [median(native_times), median(module_times)];
    console.log(`${(decode ? 'decode ' : 'encode ') + name}`.padEnd(20) +
      `${n.toFixed(1).padStart(9)}  ${m.toFixed(1).padStart(9)}  ${(m / n).toFixed(2).padStart(13)}`);
  }
}
console.log(`(medians of ${rounds} interleaved rounds)`);
