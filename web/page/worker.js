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

// A message per file: {id, name, bytes}. The answer is
//   {id, kind: 'image', error, datastream, rasters}: a PBM image (or another
//     image, refused with the program's message) and the raster its
//     datastream holds, to show;
//   {id, kind: 'document', error, rasters}: every raster of ATK data.
// Progress goes out as {id, progress} before each raster of a document.
onmessage = async (event) => {
  const module = await ready;
  const { id, name, bytes } = event.data;
  const input = new Uint8Array(bytes);
  const progress = (part) => postMessage({ id, progress: part });
  if (module.isImage(input)) {
    const converted = module.convert(input, name);
    const shown = converted.error ? { rasters: [] } : module.rasters(converted.datastream, name, () => {});
    postMessage({ id, kind: 'image', error: converted.error, datastream: converted.datastream,
      rasters: shown.rasters }, converted.error ? [] : [converted.datastream.buffer,
      ...shown.rasters.map((raster) => raster.rows.buffer)]);
  } else {
    const decoded = module.rasters(input, name, progress);
    postMessage({ id, kind: 'document', error: decoded.error, rasters: decoded.rasters },
      decoded.rasters.map((raster) => raster.rows.buffer));
  }
};

ready.then((module) => postMessage({ version: module.version() }));
