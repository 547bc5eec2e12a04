// The page: hands each chosen or dropped file to the worker, then shows
// what comes back. PBM or ATK is told by content, in the worker.

import { zip_of } from './zip.js';

// The largest canvas Chromium and Firefox draw: each side, and the area.
const CANVAS_SIDE_LIMIT = 32767;
const CANVAS_AREA_LIMIT = 268435456;
// Files from this size on show their progress.
const PROGRESS_FROM_BYTES = 1 << 20;

// Kept for use without a network after this visit; the page works without.
if ('serviceWorker' in navigator) navigator.serviceWorker.register('service_worker.js').catch(() => {});

const worker = new Worker('worker.js');
const pending = new Map();  // file id -> {resolve, progress element}
let next_id = 0;
// Why the converter cannot run, once it is known that it cannot.
let worker_failure = null;
worker.onerror = (event) => {
  event.preventDefault();
  worker_failure = `the converter stopped: ${event.message || 'it could not be loaded'}`;
  fail_pending(worker_failure);
};

// Every answer still awaited, given `error` instead: the worker stopped.
function fail_pending(error) {
  for (const [id, waiting] of pending) {
    pending.delete(id);
    waiting.resolve({ id, kind: 'failure', error });
  }
}

worker.onmessage = (event) => {
  const message = event.data;
  if (message.version) {
    document.getElementById('version').textContent = message.version;
    return;
  }
  if (message.fatal) {
    worker_failure = message.fatal;
    fail_pending(message.fatal);
    return;
  }
  const waiting = pending.get(message.id);
  if (!waiting) return;
  if (message.progress !== undefined) {
    if (waiting.progress) waiting.progress.value = message.progress;
    return;
  }
  pending.delete(message.id);
  waiting.resolve(message);
};

function element(tag, properties = {}, children = []) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

function alert_line(text) {
  document.getElementById('alerts').append(element('p', { textContent: text }));
}

// "scan.pbm" -> "scan": the name downloads are given.
function base_name(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

function download_link(blob, file_name, text) {
  return element('a', { href: URL.createObjectURL(blob), download: file_name, textContent: text });
}

// The raster as a raw PBM image: what can always be offered.
function pbm_blob(raster) {
  const header = new TextEncoder().encode(`P4\n${raster.width} ${raster.rowsDone}\n`);
  return new Blob([header, raster.rows], { type: 'image/x-portable-bitmap' });
}

// The eight opaque pixels of each packed byte, black where a bit is set:
// 0xff000000 is black and 0xffffffff white as the canvas's RGBA bytes read
// in a little-endian word, which is every browser's order.
const PIXELS_OF_BYTE = new Uint32Array(256 * 8);
for (let byte = 0; byte < 256; ++byte) {
  for (let bit = 0; bit < 8; ++bit)
    PIXELS_OF_BYTE[8 * byte + bit] = (byte >> (7 - bit)) & 1 ? 0xff000000 : 0xffffffff;
}

// The rows are packed, the leftmost pixel in the high bit; each pixel is one
// word from the table, eight to a byte written out in a row, as a large
// picture has many millions of them.
function draw(raster) {
  const { width, rowsDone: height, rows } = raster;
  const canvas = element('canvas', { width, height });
  const context = canvas.getContext('2d');
  const image = context.createImageData(width, height);
  const pixels = new Uint32Array(image.data.buffer);
  const row_bytes = (width + 7) >> 3;
  const full_bytes = width >> 3;
  const T = PIXELS_OF_BYTE;
  for (let y = 0; y < height; ++y) {
    let to = y * width;
    const row = y * row_bytes;
    for (let byte = 0; byte < full_bytes; ++byte, to += 8) {
      const from = 8 * rows[row + byte];
      pixels[to] = T[from];
      pixels[to + 1] = T[from + 1];
      pixels[to + 2] = T[from + 2];
      pixels[to + 3] = T[from + 3];
      pixels[to + 4] = T[from + 4];
      pixels[to + 5] = T[from + 5];
      pixels[to + 6] = T[from + 6];
      pixels[to + 7] = T[from + 7];
    }
    const from = 8 * rows[row + full_bytes];
    for (let bit = 0; bit < (width & 7); ++bit) pixels[to + bit] = T[from + bit];
  }
  context.putImageData(image, 0, 0);
  return canvas;
}

// Small pictures are shown larger, by a whole factor, up to this size.
const READABLE_WIDTH = 640;
const READABLE_HEIGHT = 400;

// The whole factor a picture is shown at to fit: up to a readable size for
// a small one, 1 (then shrunk to the column) for a large one.
function fit_factor(width, height) {
  return Math.max(1, Math.min(Math.floor(READABLE_WIDTH / width), Math.floor(READABLE_HEIGHT / height)));
}

// The canvas at `factor`, and a button that switches it between that and
// 1:1, where a large picture scrolls rather than shrinks.
function zoomable(canvas, width, factor) {
  const frame = element('div', { className: 'frame' }, [canvas]);
  const show = (one_to_one) => {
    canvas.style.width = `${one_to_one ? width : width * factor}px`;
    frame.classList.toggle('actual', one_to_one);
  };
  show(false);
  if (factor === 1 && width <= READABLE_WIDTH) return [frame];
  const button = element('button', { type: 'button', className: 'zoom', textContent: 'Show at 1:1' });
  button.setAttribute('aria-pressed', 'false');
  button.addEventListener('click', () => {
    const one_to_one = button.getAttribute('aria-pressed') !== 'true';
    button.setAttribute('aria-pressed', String(one_to_one));
    button.textContent = one_to_one ? 'Fit to the page' : 'Show at 1:1';
    show(one_to_one);
  });
  return [frame, button];
}

// What became of a damaged raster, in plain words, with the program's own
// line in a disclosure.
function damage_note(raster) {
  const kept = raster.rowsDone > 0
    ? `Only the first ${raster.rowsDone} of its ${raster.height} rows could be read; the rest is missing.`
    : 'None of its rows could be read.';
  return element('div', { className: 'damage' }, [
    element('p', { textContent: `This picture is damaged. ${kept}` }),
    element('details', {}, [element('summary', { textContent: 'What the program said' }),
      element('code', { textContent: raster.fault })]),
  ]);
}

// A figure for one raster: the picture and a PNG to download, or where it
// cannot be drawn, why, and its PBM. `total` is how many the file holds;
// `show_id` whether ids tell its pictures apart; `with_pbm` whether a PBM is
// offered beside the PNG. What goes into the file's ZIP is added to
// `offered` as a promise of {name, blob}: the PNG, or the PBM where there is
// none.
function raster_figure(raster, file_stem, total, show_id, with_pbm, offered) {
  const number = String(raster.number).padStart(3, '0');
  const name = total > 1 ? `Picture ${raster.number} of ${total}` : 'Picture';
  const id = show_id ? ` · id ${raster.id}` : '';
  const size = raster.width >= 0 && raster.height >= 0 ? ` · ${raster.width} × ${raster.height}` : '';
  const figure = element('figure', { className: raster.fault ? 'damaged' : '' });
  const caption = element('figcaption', { textContent: `${name}${size}${id}` });
  const pbm_link = (to_zip = true) => {
    const name = `${file_stem}-${number}.pbm`;
    const blob = pbm_blob(raster);
    if (to_zip) offered.push(Promise.resolve({ name, blob }));
    return download_link(blob, name, 'Download PBM');
  };
  if (raster.fault) figure.append(damage_note(raster));
  if (raster.width < 0 || raster.rowsDone === 0 && raster.fault) {
    figure.append(caption);
    return figure;
  }
  if (raster.width === 0 || raster.rowsDone === 0) {
    figure.append(element('p', { className: 'note', textContent: 'An empty picture: nothing to show.' }));
    figure.append(caption, pbm_link());
    return figure;
  }
  if (raster.width > CANVAS_SIDE_LIMIT || raster.rowsDone > CANVAS_SIDE_LIMIT ||
      raster.width * raster.rowsDone > CANVAS_AREA_LIMIT) {
    figure.append(element('p', { className: 'note',
      textContent: 'Too large for the browser to draw; it can be downloaded as PBM.' }));
    figure.append(caption, pbm_link());
    return figure;
  }
  const canvas = draw(raster);
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', `${name}, ${raster.width} by ${raster.rowsDone} pixels`);
  const factor = fit_factor(raster.width, raster.height);
  const [frame, ...zoom] = zoomable(canvas, raster.width, factor);
  if (raster.fault && raster.rowsDone < raster.height) {
    // Where the kept rows end: the missing rows as a marked band below them.
    const missing = raster.height - raster.rowsDone;
    frame.append(element('div', { className: 'missing', title: `${missing} rows missing` }));
    frame.lastChild.style.width = canvas.style.width;
    frame.lastChild.style.aspectRatio = `${raster.width} / ${Math.max(missing, 1)}`;
  }
  figure.append(frame, caption, ...zoom);
  if (with_pbm) figure.append(pbm_link(false));
  offered.push(new Promise((resolve) => canvas.toBlob((png) => {
    if (png) {
      const name = `${file_stem}-${number}.png`;
      figure.append(download_link(png, name, 'Download PNG'));
      resolve({ name, blob: png });
      return;
    }
    figure.append(element('p', { className: 'note', textContent: 'The browser could not make a PNG of this picture.' }));
    if (!with_pbm) figure.append(pbm_link());
    else offered.push(Promise.resolve({ name: `${file_stem}-${number}.pbm`, blob: pbm_blob(raster) }));
    resolve(null);
  }, 'image/png')));
  return figure;
}

function show_result(file, result, section) {
  const stem = base_name(file.name);
  if (result.kind === 'failure') {
    alert_line(`${file.name}: ${result.error}`);
    return;
  }
  // A file refused, or an image or picture that could not be converted.
  if (result.kind !== 'document' && result.error) {
    alert_line(result.error);
    return;
  }
  if (result.kind === 'image' || result.kind === 'picture') {
    const datastream = new Blob([result.datastream], { type: 'text/plain' });
    section.append(download_link(datastream, `${stem}.atk`, `Download ${stem}.atk`));
  }
  if (result.kind === 'picture') {
    const pbm = new Blob([result.pbm], { type: 'image/x-portable-bitmap' });
    section.append(' ', download_link(pbm, `${stem}.pbm`, `Download ${stem}.pbm`));
  }
  if (result.kind === 'document') {
    section.append(element('p', { textContent: `${result.rasters.length} picture` +
      (result.rasters.length === 1 ? '' : 's') + ' found.' }));
  }
  // Ids are shown where they tell the pictures apart and say more than
  // their numbers: each different, not simply 1, 2, 3.
  const ids = result.rasters.map((raster) => raster.id);
  const show_ids = new Set(ids).size === ids.length && ids.some((id, i) => id !== String(i + 1));
  const offered = [];
  for (const raster of result.rasters)
    section.append(raster_figure(raster, stem, result.rasters.length, show_ids && raster.id !== '',
      result.kind === 'document', offered));
  // A document's pictures, all in one archive.
  if (result.kind === 'document' && result.rasters.length > 1) {
    const link = element('p', { className: 'all' });
    section.querySelector('p').after(link);
    Promise.all(offered).then(async (files) => {
      const entries = await Promise.all(files.filter(Boolean).map(async ({ name, blob }) =>
        ({ name, bytes: new Uint8Array(await blob.arrayBuffer()) })));
      link.append(download_link(zip_of(entries), `${stem}.zip`, `Download all ${entries.length} pictures (ZIP)`));
    });
  }
  if (result.error) alert_line(result.error);
}

// The settings pictures are made 1-bit with, as the controls show them.
function picture_settings() {
  return {
    threshold: Number(document.getElementById('threshold').value),
    method: Number(document.getElementById('method').value),
    invert: document.getElementById('invert').checked,
  };
}

// The pictures shown, by file id: their file and section, to show again.
const shown_pictures = new Map();

// Links made for a section are let go when it is shown again.
function clear_section(section) {
  for (const link of section.querySelectorAll('a[href^="blob:"]')) URL.revokeObjectURL(link.href);
  section.replaceChildren(section.firstChild);
}

function ask_worker(message, progress = null) {
  if (worker_failure) return Promise.resolve({ id: message.id, kind: 'failure', error: worker_failure });
  return new Promise((resolve) => {
    pending.set(message.id, { resolve, progress });
    worker.postMessage(message, message.bytes ? [message.bytes] : []);
  });
}

// Every picture shown made again with the controls' settings, one after
// another; a change while they are made starts them over once.
let remaking = null;
let remake_again = false;
async function remake_pictures() {
  if (remaking) {
    remake_again = true;
    return;
  }
  document.body.dataset.done = 'false';
  remaking = (async () => {
    do {
      remake_again = false;
      const settings = picture_settings();
      for (const [id, { file, section }] of shown_pictures) {
        const result = await ask_worker({ id, settings });
        clear_section(section);
        show_result(file, result, section);
      }
    } while (remake_again);
  })();
  await remaking;
  remaking = null;
  document.body.dataset.done = 'true';
}

async function open_file(file) {
  const section = element('section', { className: 'file' }, [element('h2', { textContent: file.name })]);
  document.getElementById('results').append(section);
  const progress = file.size >= PROGRESS_FROM_BYTES
    ? element('progress', { max: 1, value: 0, ariaLabel: `Reading ${file.name}` }) : null;
  if (progress) section.append(progress);
  const bytes = await file.arrayBuffer();
  const id = next_id++;
  const result = await ask_worker({ id, name: file.name, bytes, settings: picture_settings() }, progress);
  if (progress) progress.remove();
  if (result.kind === 'picture') shown_pictures.set(id, { file, section });
  show_result(file, result, section);
}

async function show_files(files) {
  document.getElementById('alerts').replaceChildren();
  for (const section of document.querySelectorAll('#results section')) clear_section(section);
  document.getElementById('results').replaceChildren();
  worker.postMessage({ forget: [...shown_pictures.keys()] });
  shown_pictures.clear();
  for (const file of files) await open_file(file);
}

// Files chosen while others are still being read wait their turn, each
// choice shown whole in place of the one before.
let queue = Promise.resolve();
function open_files(files) {
  document.body.dataset.done = 'false';
  queue = queue.then(() => show_files(files)).then(() => {
    document.body.dataset.done = 'true';
  });
}

const threshold = document.getElementById('threshold');
threshold.addEventListener('input', () => {
  document.getElementById('threshold-value').value = threshold.value;
  remake_pictures();
});
for (const control of ['method', 'invert'])
  document.getElementById(control).addEventListener('change', remake_pictures);

const input = document.getElementById('files');
input.addEventListener('change', () => open_files([...input.files]));
const drop = document.getElementById('drop');
drop.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  open_files([...event.dataTransfer.files]);
});
