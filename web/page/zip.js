// A ZIP archive of files stored as they are: the pictures are PNGs, which
// are compressed already. Names are UTF-8.

const CRC_TABLE = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// Little-endian fields of the given byte widths, one after another.
function fields(...pairs) {
  const size = pairs.reduce((sum, [width]) => sum + width, 0);
  const view = new DataView(new ArrayBuffer(size));
  let at = 0;
  for (const [width, value] of pairs) {
    if (width === 2) view.setUint16(at, value, true);
    else view.setUint32(at, value, true);
    at += width;
  }
  return new Uint8Array(view.buffer);
}

const STORED = 0;
const UTF8_NAMES = 0x0800;
const VERSION = 20;
// 1 January 1980, the first day a ZIP can hold: the files have no date.
const DOS_TIME = 0;
const DOS_DATE = (0 << 9) | (1 << 5) | 1;

// A Blob of the archive of `files`: [{name, bytes (Uint8Array)}].
export function zip_of(files) {
  const parts = [];
  const directory = [];
  let offset = 0;
  for (const { name, bytes } of files) {
    const encoded = new TextEncoder().encode(name);
    const crc = crc32(bytes);
    const common = [[2, UTF8_NAMES], [2, STORED], [2, DOS_TIME], [2, DOS_DATE], [4, crc],
      [4, bytes.length], [4, bytes.length], [2, encoded.length], [2, 0]];
    const local = fields([4, 0x04034b50], [2, VERSION], ...common);
    parts.push(local, encoded, bytes);
    directory.push(fields([4, 0x02014b50], [2, VERSION], [2, VERSION], ...common, [2, 0], [2, 0], [2, 0],
      [4, 0], [4, offset]), encoded);
    offset += local.length + encoded.length + bytes.length;
  }
  const directory_size = directory.reduce((sum, part) => sum + part.length, 0);
  const end = fields([4, 0x06054b50], [2, 0], [2, 0], [2, files.length], [2, files.length],
    [4, directory_size], [4, offset], [2, 0]);
  return new Blob([...parts, ...directory, end], { type: 'application/zip' });
}
