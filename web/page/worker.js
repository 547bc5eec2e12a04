// Runs the program's module off the page's thread, so that a large document
// keeps the page responsive. Loads the SIMD128 build where the browser runs
// it, the portable one elsewhere.
'use strict';

// The smallest module that uses a SIMD128 instruction.
const SIMD128_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1,
  0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
importScripts(WebAssembly.validate(SIMD128_PROBE) ? 'atkraster-simd128.js' : 'atkraster.js',
  'atkraster_api.js');
const ready = atkraster_module().then(atkraster_api);
ready.catch((error) => postMessage({ fatal: `the converter could not be loaded: ${error.message || error}` }));

// The pictures decoded so far, by file id, kept in the module's memory to
// convert again as the settings change.
const pictures = new Map();

// A picture the browser decodes, as it is: no colour conversion and
// straight alpha. Null where the browser cannot read it.
async function decode_picture(bytes) {
  try {
    const bitmap = await createImageBitmap(new Blob([bytes]),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    return { width: bitmap.width, height: bitmap.height, rgba: new Uint8Array(data.buffer) };
  } catch {
    return null;
  }
}

// A picture's datastream and PBM image, and its one raster to show.
function convert_picture(picture, settings) {
  const { kept, width, height } = picture;
  const atk = kept.convert(settings, false);
  const pbm = atk.error ? atk : kept.convert(settings, true);
  if (pbm.error) return { error: pbm.error, rasters: [] };
  const header_length = `P4\n${width} ${height}\n`.length;
  const raster = { number: 1, id: '', width, height, rowsDone: height, fault: '',
    rows: pbm.bytes.slice(header_length) };
  return { error: '', datastream: atk.bytes, pbm: pbm.bytes, rasters: [raster] };
}

const PAGE_TAKES = 'This page takes pictures the browser can read (PNG, JPEG, GIF, WebP, BMP, ' +
  'AVIF), PBM images and Andrew documents.';

// One plain sentence for a file the page cannot use: what it is, as the
// program tells it by its first bytes, and what the page takes.
function not_taken(module, input, name) {
  const kind = module.kindName(input);
  if (module.isImage(input)) return `${name} is ${kind} that this browser cannot read. ${PAGE_TAKES}`;
  if (kind && kind !== 'an ATK datastream') return `${name} is ${kind}. ${PAGE_TAKES}`;
  return `${name} holds no picture. ${PAGE_TAKES}`;
}

// A message per file: {id, name, bytes, settings}; {id, settings} to
// convert a picture again; {forget: [id, ...]} to let pictures go. The
// answer is
//   {id, kind: 'image', error, datastream, rasters}: a PBM image (or another
//     image the browser cannot read, refused with the program's message)
//     and the raster its datastream holds, to show;
//   {id, kind: 'picture', error, datastream, pbm, rasters}: a picture the
//     browser decoded, made 1-bit, as a datastream and a PBM image;
//   {id, kind: 'document', error, rasters}: every raster of ATK data.
// Progress goes out as {id, progress} before each raster of a document.
onmessage = async (event) => {
  try {
    await answer(await ready, event.data);
  } catch (error) {
    // Anything thrown, running out of memory among it: said for this file.
    const said = error instanceof RangeError || /memory/i.test(String(error.message))
      ? 'there was not enough memory to convert it' : `the converter failed: ${error.message || error}`;
    postMessage({ id: event.data.id, kind: 'failure', error: said });
  }
};

async function answer(module, data) {
  if (data.forget) {
    for (const id of data.forget) {
      pictures.get(id)?.kept.delete();
      pictures.delete(id);
    }
    return;
  }
  const { id, name, bytes, settings } = data;
  if (!bytes) {
    const made = convert_picture(pictures.get(id), settings);
    postMessage({ id, kind: 'picture', ...made }, made.error ? [] : [made.datastream.buffer,
      made.pbm.buffer, made.rasters[0].rows.buffer]);
    return;
  }
  const input = new Uint8Array(bytes);
  const progress = (part) => postMessage({ id, progress: part });
  const picture = module.isImage(input) && !module.isPbm(input) ? await decode_picture(input) : null;
  if (picture) {
    picture.kept = module.picture(picture.rgba, picture.width, picture.height, name);
    delete picture.rgba;  // the module has it
    pictures.set(id, picture);
    const made = convert_picture(picture, settings);
    postMessage({ id, kind: 'picture', ...made }, made.error ? [] : [made.datastream.buffer,
      made.pbm.buffer, made.rasters[0].rows.buffer]);
  } else if (module.isImage(input) && !module.isPbm(input)) {
    postMessage({ id, kind: 'refused', error: not_taken(module, input, name) });
  } else if (module.isPbm(input)) {
    const converted = module.convert(input, name);
    const shown = converted.error ? { rasters: [] } : module.rasters(converted.datastream, name, () => {});
    postMessage({ id, kind: 'image', error: converted.error, datastream: converted.datastream,
      rasters: shown.rasters }, converted.error ? [] : [converted.datastream.buffer,
      ...shown.rasters.map((raster) => raster.rows.buffer)]);
  } else {
    const decoded = module.rasters(input, name, progress);
    if (decoded.error && decoded.rasters.length === 0) decoded.error = not_taken(module, input, name);
    postMessage({ id, kind: 'document', error: decoded.error, rasters: decoded.rasters },
      decoded.rasters.map((raster) => raster.rows.buffer));
  }
}

ready.then((module) => postMessage({ version: module.version() }), () => {});
