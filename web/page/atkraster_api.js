// The module's jobs with bytes in and out: the input goes into the module's
// memory and the output comes back as a copy, each in one step. Used by the
// page's worker and, under node, by the benchmark.
'use strict';

function atkraster_api(module) {
  function with_input(bytes, run) {
    const session = new module.Session();
    try {
      const at = session.inputRoom(bytes.length);  // may grow the memory
      module.HEAPU8.set(bytes, at);
      return run(session);
    } finally {
      session.delete();
    }
  }
  // The memory may have moved as it grew: found again for every copy.
  function output(session, at, size) {
    const start = session.outputAt() + at;
    return module.HEAPU8.slice(start, start + size);
  }
  return {
    version: () => module.version(),
    isImage: (bytes) => module.isImage(bytes.subarray(0, 12)),  // the longest magic number
    isPbm: (bytes) => module.isPbm(bytes.subarray(0, 12)),
    kindName: (bytes) => module.kindName(bytes.subarray(0, 12)),
    // {error, datastream}: the datastream, or null and the program's message.
    convert: (bytes, name) => with_input(bytes, (session) => {
      const result = session.convert(name);
      return { error: result.error, datastream: result.error ? null : output(session, 0, session.outputSize()) };
    }),
    // A picture's RGBA pixels, kept in the module's memory to be made 1-bit
    // again and again: convert(settings, as_pbm) gives {error, bytes}, by
    // the settings {threshold, method (0 threshold, 1 Floyd-Steinberg, 2
    // Atkinson), invert}, a datastream or, with as_pbm, a raw PBM image.
    // delete() lets it go.
    picture: (rgba, width, height, name) => {
      const session = new module.Session();
      const at = session.inputRoom(rgba.length);  // may grow the memory
      module.HEAPU8.set(rgba, at);
      return {
        convert: (settings, as_pbm) => {
          const result = session.picture(name, width, height, settings.threshold, settings.method,
            settings.invert, as_pbm);
          return { error: result.error, bytes: result.error ? null : output(session, 0, session.outputSize()) };
        },
        delete: () => session.delete(),
      };
    },
    // {error, rasters: [{number, id, width, height, rowsDone, rows, fault}]}.
    rasters: (bytes, name, progress) => with_input(bytes, (session) => {
      const result = session.rasters(name, progress);
      for (const raster of result.rasters) {
        raster.rows = output(session, raster.rowsAt, raster.rowsSize);
        delete raster.rowsAt;
        delete raster.rowsSize;
      }
      return result;
    }),
  };
}

if (typeof module === 'object') module.exports = atkraster_api;
