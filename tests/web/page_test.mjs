// Drives the browser page in headless Chromium and holds it to the native
// program's output: a PBM's datastream byte for byte, a document's rasters
// pixel for pixel (a damaged one's rows decoded whole and its message), and
// a refused file's message.
//   usage: node page_test.mjs PAGE_URL NATIVE_PROGRAM CHROMIUM PAGE_FOLDER
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, readdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';

const [page_url, native, chromium, page_folder] = process.argv.slice(2);
const scratch = mkdtempSync(join(tmpdir(), 'atkraster-page-'));
const EXAMPLE = new URL('../../examples/hello.pbm', import.meta.url);

// The native program, run in the scratch folder so that it names files as
// the page does.
function run_native(args, input) {
  const run = spawnSync(native, args, { cwd: scratch, input });
  return { status: run.status, out: run.stdout, err: run.stderr.toString() };
}

function write(name, contents) {
  writeFileSync(join(scratch, name), contents);
  return join(scratch, name);
}

// A P4 image as one '0'/'1' character a pixel, rows one after the other.
function pbm_pixels(bytes) {
  const header = bytes.toString('latin1').match(/^P4\s+(\d+)\s+(\d+)\s/);
  const [width, height] = [Number(header[1]), Number(header[2])];
  const row_bytes = (width + 7) >> 3;
  let pixels = '';
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x)
      pixels += (bytes[header[0].length + y * row_bytes + (x >> 3)] >> (7 - (x & 7))) & 1;
  }
  return { width, height, pixels };
}

// Each PNG the page offers, read back as pixels the same way.
function page_pngs(page) {
  return page.evaluate(async () => {
    const shown = [];
    for (const link of document.querySelectorAll('a[download$=".png"]')) {
      const bitmap = await createImageBitmap(await (await fetch(link.href)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      let pixels = '';
      for (let at = 0; at < data.length; at += 4) pixels += data[at] < 128 ? '1' : '0';
      shown.push({ name: link.download, width: bitmap.width, height: bitmap.height, pixels });
    }
    return shown;
  });
}

// A PNG of RGBA pixels, eight bits a channel, made here byte by byte.
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function png_chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}
// A PNG of `samples`, row after row: `type` 6 (RGBA), 0 (grey) or 3 (a
// palette, given as RGB triples), `depth` bits a sample.
function png(width, height, samples, { type = 6, depth = 8, palette = null } = {}) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([depth, type, 0, 0, 0], 8);
  const row_bytes = samples.length / height;
  const rows = [];
  for (let y = 0; y < height; ++y)
    rows.push(Buffer.from([0]), samples.subarray(row_bytes * y, row_bytes * (y + 1)));
  return Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), png_chunk('IHDR', header),
    ...(palette ? [png_chunk('PLTE', palette)] : []),
    png_chunk('IDAT', deflateSync(Buffer.concat(rows))), png_chunk('IEND', Buffer.alloc(0))]);
}
const rgba_png = (width, height, rgba) => png(width, height, rgba);

// The same RGBA pixels as the other kinds of PNG: grey (where every pixel
// is opaque and grey), palette (opaque), and sixteen bits a channel, each
// value v written as 257 v, which any browser reads back as v.
function png_kinds(width, height, rgba) {
  const pixels = width * height;
  const wide = Buffer.alloc(8 * pixels);
  for (let i = 0; i < 4 * pixels; ++i) wide.writeUInt16BE(257 * rgba[i], 2 * i);
  const kinds = { rgba16: png(width, height, wide, { depth: 16 }) };
  if ([...Array(pixels).keys()].every((i) => rgba[4 * i + 3] === 255 && rgba[4 * i] === rgba[4 * i + 1] &&
    rgba[4 * i] === rgba[4 * i + 2]))
    kinds.grey = png(width, height, Buffer.from([...Array(pixels).keys()].map((i) => rgba[4 * i])), { type: 0 });
  const colours = [...new Set([...Array(pixels).keys()].map((i) => rgba.readUInt32BE(4 * i)))];
  if (colours.length <= 256 && colours.every((colour) => (colour & 0xff) === 0xff)) {
    const palette = Buffer.alloc(3 * colours.length);
    colours.forEach((colour, n) => palette.writeUIntBE(colour >>> 8, 3 * n, 3));
    const indices = Buffer.from([...Array(pixels).keys()].map((i) => colours.indexOf(rgba.readUInt32BE(4 * i))));
    kinds.palette = png(width, height, indices, { type: 3, palette });
  }
  return kinds;
}

// The grey level of each of a picture's RGBA pixels by the page's rule,
// computed here: each channel over white, then luma.
function greys(rgba) {
  const found = [];
  for (let at = 0; at < rgba.length; at += 4) {
    const a = rgba[at + 3];
    const [r, g, b] = [0, 1, 2].map((c) => Math.floor((rgba[at + c] * a + 255 * (255 - a) + 127) / 255));
    found.push(Math.floor((299 * r + 587 * g + 114 * b + 500) / 1000));
  }
  return found;
}

// The raw PBM the rule makes at its default: black below 128.
function rule_pbm(width, height, rgba) {
  const row_bytes = (width + 7) >> 3;
  const rows = Buffer.alloc(row_bytes * height);
  greys(rgba).forEach((grey, i) => {
    const [x, y] = [i % width, Math.floor(i / width)];
    if (grey < 128) rows[y * row_bytes + (x >> 3)] |= 0x80 >> (x & 7);
  });
  return Buffer.concat([Buffer.from(`P4\n${width} ${height}\n`), rows]);
}

// The files of a ZIP of stored entries, by name, read from its local headers.
function zip_entries(bytes) {
  const entries = {};
  for (let at = 0; bytes.readUInt32LE(at) === 0x04034b50;) {
    const [method, size] = [bytes.readUInt16LE(at + 8), bytes.readUInt32LE(at + 18)];
    const [name_length, extra_length] = [bytes.readUInt16LE(at + 26), bytes.readUInt16LE(at + 28)];
    assert.equal(method, 0);
    const name = bytes.toString('utf8', at + 30, at + 30 + name_length);
    const start = at + 30 + name_length + extra_length;
    entries[name] = bytes.subarray(start, start + size);
    at = start + size;
  }
  return entries;
}

function link_bytes(page, suffix) {
  return page.$eval(`a[download$="${suffix}"]`, async (a) =>
    [a.download, Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()))]);
}

async function open_in_page(browser, files, png_count) {
  const page = await browser.newPage();
  await page.goto(page_url);
  const input = await page.$('#files');
  await input.uploadFile(...files);
  await page.waitForFunction(() => document.body.dataset.done === 'true', { timeout: 60000 });
  await page.waitForFunction((count) => document.querySelectorAll('a[download$=".png"]').length === count,
    { timeout: 60000 }, png_count);
  return page;
}

// The page's folder served on a port of its own, which a test can take
// away as a network would go.
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };
async function serve_page() {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname.replace(/\/$/, '/index.html');
    try {
      const body = readFileSync(join(page_folder, path));
      response.writeHead(200, { 'content-type': TYPES[path.slice(path.lastIndexOf('.'))] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// What axe-core, the usual bar for WCAG's rules, finds wrong on the page
// as it stands: each rule broken, with the elements that break it.
const AXE = createRequire(import.meta.url).resolve('axe-core');
async function accessibility_faults(page) {
  await page.addScriptTag({ path: AXE });
  const { violations, passes } = await page.evaluate(async () => {
    const found = await axe.run(document);
    return { violations: found.violations, passes: found.passes.length };
  });
  assert.ok(passes > 10, 'axe-core checked the page');
  return violations.map((rule) => `${rule.id}: ${rule.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

function alerts(page) {
  return page.$$eval('[role="alert"] p', (lines) => lines.map((line) => line.textContent));
}

const cases = [
  {
    name: 'a PBM, told by its content, gives the native datastream byte for byte',
    async run(browser) {
      const image = readFileSync(EXAMPLE);
      const path = write('hello-image.txt', image);
      const page = await open_in_page(browser, [path], 1);
      const link = await page.$eval('a[download$=".atk"]', (a) => a.download);
      assert.equal(link, 'hello-image.atk');
      const bytes = await page.$eval('a[download$=".atk"]', async (a) =>
        Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer())));
      assert.deepEqual(Buffer.from(bytes), run_native(['hello-image.txt']).out);
      const [shown] = await page_pngs(page);
      assert.deepEqual({ width: shown.width, height: shown.height, pixels: shown.pixels },
        pbm_pixels(run_native(['-d'], run_native(['hello-image.txt']).out).out));
    },
  },
  {
    name: 'a PNG at the default gives the native datastream of the PBM the rule makes',
    async run(browser) {
      // Colours, fully transparent pixels (white whatever their colour) and
      // opaque ones, in a width that ends inside a byte.
      const [width, height] = [37, 11];
      const rgba = Buffer.alloc(4 * width * height);
      let seed = 7;
      for (let at = 0; at < rgba.length; at += 4) {
        for (let c = 0; c < 3; ++c) rgba[at + c] = (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24;
        rgba[at + 3] = (at / 4) % 5 === 0 ? 0 : 255;
      }
      write('colours.png', rgba_png(width, height, rgba));
      const pbm = rule_pbm(width, height, rgba);
      write('colours-rule.pbm', pbm);
      const page = await open_in_page(browser, [join(scratch, 'colours.png')], 1);
      const [atk_name, atk] = await link_bytes(page, '.atk');
      assert.equal(atk_name, 'colours.atk');
      assert.deepEqual(Buffer.from(atk), run_native(['colours-rule.pbm']).out);
      const [pbm_name, offered] = await link_bytes(page, '.pbm');
      assert.equal(pbm_name, 'colours.pbm');
      assert.deepEqual(Buffer.from(offered), pbm);
      assert.deepEqual(await alerts(page), []);

      // Each dithering, and inverted: a datastream of the picture's size
      // whose image is the PBM offered beside it, about as dark as the
      // picture.
      const darkness = 1 - greys(rgba).reduce((sum, grey) => sum + grey, 0) / (255 * width * height);
      for (const [method, invert] of [['1', false], ['2', false], ['1', true]]) {
        await page.evaluate(() => { document.body.dataset.done = 'false'; });
        await page.select('#method', method);
        if (invert) await page.click('#invert');
        await page.waitForFunction(() => document.body.dataset.done === 'true', { timeout: 60000 });
        const [, dithered_atk] = await link_bytes(page, '.atk');
        const [, dithered_pbm] = await link_bytes(page, '.pbm');
        assert.deepEqual(run_native(['-d'], Buffer.from(dithered_atk)).out, Buffer.from(dithered_pbm));
        const shown = pbm_pixels(Buffer.from(dithered_pbm));
        assert.deepEqual([shown.width, shown.height], [width, height]);
        const share = (shown.pixels.match(/1/g) || []).length / (width * height);
        assert.ok(Math.abs(share - (invert ? 1 - darkness : darkness)) < 0.1,
          `method ${method}, invert ${invert}: ${share} black against ${darkness}`);
      }
    },
  },
  {
    name: 'grey, palette and 16-bit PNGs give the native datastream of the PBM the rule makes',
    async run(browser) {
      const [width, height] = [29, 9];
      const greys = Buffer.alloc(4 * width * height, 255);
      const few_colours = Buffer.alloc(4 * width * height, 255);
      for (let i = 0; i < width * height; ++i) {
        greys.fill((i * 37) % 256, 4 * i, 4 * i + 3);
        few_colours.writeUIntBE([0x2060a0, 0xe0c040, 0x80ff10, 0x101010][i % 4], 4 * i, 3);
      }
      const made = [];
      for (const [picture, rgba] of [['greys', greys], ['few', few_colours]]) {
        write(`${picture}-rule.pbm`, rule_pbm(width, height, rgba));
        for (const [kind, bytes] of Object.entries(png_kinds(width, height, rgba))) {
          write(`${picture}-${kind}.png`, bytes);
          made.push([`${picture}-${kind}`, `${picture}-rule.pbm`]);
        }
      }
      assert.deepEqual(made.map(([name]) => name), ['greys-rgba16', 'greys-grey', 'greys-palette',
        'few-rgba16', 'few-palette']);
      for (const [name, rule] of made) {
        const page = await open_in_page(browser, [join(scratch, `${name}.png`)], 1);
        const [, atk] = await link_bytes(page, '.atk');
        assert.deepEqual(Buffer.from(atk), run_native([rule]).out, name);
        await page.close();
      }
    },
  },
  {
    name: 'a JPEG dithered gives a datastream of its size about as dark as it is',
    async run(browser) {
      // The browser makes the JPEG, and says how dark it reads it back.
      const maker = await browser.newPage();
      await maker.goto(page_url);
      const { jpeg, darkness } = await maker.evaluate(async () => {
        const canvas = new OffscreenCanvas(120, 80);
        const context = canvas.getContext('2d');
        const shade = context.createLinearGradient(0, 0, 120, 80);
        shade.addColorStop(0, '#102040');
        shade.addColorStop(1, '#f0e0c0');
        context.fillStyle = shade;
        context.fillRect(0, 0, 120, 80);
        const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 });
        const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
        const reader = new OffscreenCanvas(120, 80).getContext('2d');
        reader.drawImage(bitmap, 0, 0);
        const data = reader.getImageData(0, 0, 120, 80).data;
        let sum = 0;
        for (let at = 0; at < data.length; at += 4)
          sum += Math.floor((299 * data[at] + 587 * data[at + 1] + 114 * data[at + 2] + 500) / 1000);
        return { jpeg: Array.from(new Uint8Array(await blob.arrayBuffer())), darkness: 1 - sum / (255 * 120 * 80) };
      });
      write('shade.jpg', Buffer.from(jpeg));
      const page = await open_in_page(browser, [join(scratch, 'shade.jpg')], 1);
      for (const method of ['1', '2']) {
        await page.evaluate(() => { document.body.dataset.done = 'false'; });
        await page.select('#method', method);
        await page.waitForFunction(() => document.body.dataset.done === 'true', { timeout: 60000 });
        const [, atk] = await link_bytes(page, '.atk');
        const decoded = pbm_pixels(run_native(['-d'], Buffer.from(atk)).out);
        assert.deepEqual([decoded.width, decoded.height], [120, 80]);
        const share = (decoded.pixels.match(/1/g) || []).length / (120 * 80);
        assert.ok(Math.abs(share - darkness) < 0.05, `method ${method}: ${share} black against ${darkness}`);
      }
    },
  },
  {
    name: 'axe-core finds nothing on the empty page, after a picture and after a damaged document',
    async run(browser) {
      const empty = await browser.newPage();
      await empty.goto(page_url);
      assert.deepEqual(await accessibility_faults(empty), [], 'the empty page');
      const [width, height] = [20, 10];
      const rgba = Buffer.alloc(4 * width * height, 0x80);
      write('grey.png', rgba_png(width, height, rgba));
      const picture = await open_in_page(browser, [join(scratch, 'grey.png')], 1);
      assert.deepEqual(await accessibility_faults(picture), [], 'after a picture');
      const datastream = run_native(['-'], readFileSync(EXAMPLE)).out.toString();
      const lines = datastream.split('\n');
      lines[20] = '~' + lines[20];
      write('damaged.atk', datastream + lines.join('\n'));
      const damaged = await open_in_page(browser, [join(scratch, 'damaged.atk')], 2);
      assert.deepEqual(await accessibility_faults(damaged), [], 'after a damaged document');
    },
  },
  {
    name: 'after one visit, the page opens and converts without a network',
    async run(browser) {
      const { server, url } = await serve_page();
      const page = await browser.newPage();
      await page.goto(url);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
      await page.waitForFunction(() => document.getElementById('version').textContent !== '');
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      await page.reload();
      const input = await page.$('#files');
      await input.uploadFile(fileURLToPath(EXAMPLE));
      await page.waitForFunction(() => document.body.dataset.done === 'true', { timeout: 60000 });
      const [, atk] = await link_bytes(page, '.atk');
      assert.deepEqual(Buffer.from(atk), run_native(['-'], readFileSync(EXAMPLE)).out);
      await page.close();
    },
  },
  {
    name: 'a document of several rasters, one damaged, gives every raster as the native -o does',
    async run(browser) {
      const first = run_native(['-'], 'P1 10 3\n1010101010\n0000000000\n1111100000\n').out.toString();
      const second = run_native(['-'], readFileSync(EXAMPLE)).out.toString();
      const lines = second.split('\n');
      lines[lines.length - 40] = lines[lines.length - 40].replace(/^../, '~~');  // damage a late row
      const document = `\\begindata{text,1}\nSome text\n${first}${lines.join('\n')}${first}\\enddata{text,1}\n`;
      write('doc.atk', document);
      const native_run = run_native(['-d', '-o', 'native', 'doc.atk']);
      assert.equal(native_run.status, 1);
      const native_files = readdirSync(scratch).filter((name) => name.startsWith('native-')).sort();
      assert.deepEqual(native_files, ['native-001.pbm', 'native-002.pbm', 'native-003.pbm']);

      const page = await open_in_page(browser, [join(scratch, 'doc.atk')], 3);
      const shown = await page_pngs(page);
      // All of them in one ZIP, each the very PNG offered beside it.
      await page.waitForSelector('a[download$=".zip"]');
      const [zip_name, zip] = await link_bytes(page, '.zip');
      assert.equal(zip_name, 'doc.zip');
      const pngs = await page.$$eval('a[download$=".png"]', (links) => Promise.all(links.map(async (a) =>
        [a.download, Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()))])));
      const in_zip = zip_entries(Buffer.from(zip));
      assert.deepEqual(Object.keys(in_zip), pngs.map(([name]) => name));
      for (const [name, bytes] of pngs) assert.deepEqual(in_zip[name], Buffer.from(bytes), name);
      // And each as PBM, the very file -o writes (the damaged one's height
      // has as many digits as the height it declared, so no padding).
      const pbms = await page.$$eval('figure a[download$=".pbm"]', (links) => Promise.all(links.map(async (a) =>
        [a.download, Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()))])));
      assert.deepEqual(pbms.map(([name]) => name), ['doc-001.pbm', 'doc-002.pbm', 'doc-003.pbm']);
      pbms.forEach(([name, bytes], i) =>
        assert.deepEqual(Buffer.from(bytes), readFileSync(join(scratch, native_files[i])), name));
      assert.deepEqual(shown.map((png) => png.name), ['doc-001.png', 'doc-002.png', 'doc-003.png']);
      native_files.forEach((name, i) => {
        const { name: _, ...pixels } = shown[i];
        assert.deepEqual(pixels, pbm_pixels(readFileSync(join(scratch, name))), name);
      });
      // The damaged picture's own figure says so, in words and with the
      // program's line, which names no file the page kept the rows in.
      const expected = native_run.err.trim().replace(/ in native-\d+\.pbm\)$/, ')');
      const damaged = await page.$$eval('figure.damaged', (figures) => figures.map((figure) => ({
        words: figure.querySelector('.damage p').textContent,
        line: figure.querySelector('.damage details code').textContent,
        caption: figure.querySelector('figcaption').textContent,
        marked: figure.querySelector('.missing') !== null,
      })));
      const [, kept, rows] = expected.match(/kept (\d+) of (\d+) rows/);
      const [, width] = run_native(['-'], readFileSync(EXAMPLE)).out.toString().match(/bits 1 (\d+)/);
      assert.deepEqual(damaged, [{
        words: `This picture is damaged. Only the first ${kept} of its ${rows} rows could be read; the rest is missing.`,
        line: expected, caption: `Picture 2 of 3 · ${width} × ${rows}`, marked: true }]);
      assert.deepEqual(await alerts(page), []);
    },
  },
  {
    name: 'an empty raster and one too wide to draw say so and are offered as the native PBM',
    async run(browser) {
      const empty = run_native(['-'], 'P1 0 3\n').out.toString();
      const wide = run_native(['-'], Buffer.concat([Buffer.from('P4 40000 1\n'), Buffer.alloc(5000, 0x5a)])).out.toString();
      write('odd.atk', empty + wide);
      assert.equal(run_native(['-d', '-o', 'odd', 'odd.atk']).status, 0);
      const page = await open_in_page(browser, [join(scratch, 'odd.atk')], 0);
      const notes = await page.$$eval('figure p.note', (found) => found.map((note) => note.textContent));
      assert.deepEqual(notes, ['An empty picture: nothing to show.',
        'Too large for the browser to draw; it can be downloaded as PBM.']);
      const offered = await page.$$eval('a[download$=".pbm"]', (links) => Promise.all(links.map(async (a) =>
        [a.download, Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()))])));
      assert.deepEqual(offered.map(([name]) => name), ['odd-001.pbm', 'odd-002.pbm']);
      offered.forEach(([name, bytes]) => assert.deepEqual(Buffer.from(bytes), readFileSync(join(scratch, name))));
    },
  },
  {
    name: 'a file that is neither is named as the program names it, in one sentence',
    async run(browser) {
      const takes = 'This page takes pictures the browser can read (PNG, JPEG, GIF, WebP, BMP, AVIF), ' +
        'PBM images and Andrew documents.';
      const files = [
        ['grey.pgm', Buffer.from('P5 2 1 255\n\x00\xff', 'latin1'), 'is a PGM (grayscale) image that this browser cannot read.'],
        ['cut.png', Buffer.from('\x89PNG\r\n\x1a\n\0\0\0\rIHDR', 'latin1'), 'is a PNG image that this browser cannot read.'],
        ['doc.pdf', Buffer.from('%PDF-1.4\n'), 'is a PDF document.'],
        ['notes.txt', Buffer.from('Shopping: eggs, milk\n'), 'holds no picture.'],
      ];
      for (const [name, bytes, what] of files) {
        const path = write(name, bytes);
        const page = await open_in_page(browser, [path], 0);
        assert.deepEqual(await alerts(page), [`${name} ${what} ${takes}`]);
        assert.equal(await page.$$eval('a[download]', (links) => links.length), 0);
      }
      // The program tells them apart the same way, and reads a PGM itself.
      assert.match(run_native(['doc.pdf']).err, /it is a PDF document/);
      assert.equal(run_native(['grey.pgm']).status, 0);
    },
  },
];

const browser = await puppeteer.launch({ executablePath: chromium, headless: 'new',
  args: ['--no-sandbox'] });
let failed = 0;
for (const test_case of cases) {
  try {
    await test_case.run(browser);
    console.log(`ok: ${test_case.name}`);
  } catch (error) {
    ++failed;
    console.log(`FAILED: ${test_case.name}\n${error.stack}`);
  }
}
await browser.close();
rmSync(scratch, { recursive: true });
process.exit(failed === 0 ? 0 : 1);
