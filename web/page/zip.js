// Reads a zip archive of a quest with its files. Bounds: 10,000 entries and 256 MB unpacked,
// counted as the entries unpack, whatever the archive claims; a name that climbs out of the
// archive ("..") or starts at the root refuses the whole archive.
'use strict';

const TavrinZip = (function () {
  const kMaxEntries = 10000;
  const kMaxBytes = 256 * 1024 * 1024;

  class ZipError extends Error {}

  function endOfDirectory(view) {
    const last = Math.max(0, view.byteLength - 22 - 65535);
    for (let at = view.byteLength - 22; at >= last; --at) {
      if (view.getUint32(at, true) === 0x06054b50) return at;
    }
    throw new ZipError('это не архив zip');
  }

  function entryName(bytes, utf8) {
    return new TextDecoder(utf8 ? 'utf-8' : 'ibm866').decode(bytes);
  }

  async function inflate(data, budget) {
    const stream = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    const reader = stream.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > budget) {
        reader.cancel();
        throw new ZipError('архив распаковывается больше чем в 256 МБ');
      }
      parts.push(value);
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const p of parts) { out.set(p, at); at += p.length; }
    return out;
  }

  // The archive's files as {name, bytes}; folders are left out.
  async function read(buffer) {
    const view = new DataView(buffer.buffer, buffer.byteOffset, buffer.byteLength);
    const end = endOfDirectory(view);
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    if (count === 0xffff || at === 0xffffffff) throw new ZipError('архивы zip64 не открываются');
    if (count > kMaxEntries) throw new ZipError('в архиве больше 10 000 файлов');
    const files = [];
    let budget = kMaxBytes;
    for (let i = 0; i < count; ++i) {
      if (at + 46 > view.byteLength || view.getUint32(at, true) !== 0x02014b50) throw new ZipError('архив повреждён');
      const flags = view.getUint16(at + 8, true);
      const method = view.getUint16(at + 10, true);
      const packed = view.getUint32(at + 20, true);
      const size = view.getUint32(at + 24, true);
      const nameLength = view.getUint16(at + 28, true);
      const extraLength = view.getUint16(at + 30, true);
      const commentLength = view.getUint16(at + 32, true);
      const local = view.getUint32(at + 42, true);
      const name = entryName(buffer.subarray(at + 46, at + 46 + nameLength), flags & 0x800);
      at += 46 + nameLength + extraLength + commentLength;
      const parts = name.split(/[\/\\]/);
      if (/^([\/\\]|[A-Za-z]:)/.test(name) || parts.includes('..')) {
        throw new ZipError(`в архиве есть имя вне его папки: ${name}`);
      }
      if (name.endsWith('/') || name.endsWith('\\')) continue;
      if (size > budget) throw new ZipError('архив распаковывается больше чем в 256 МБ');
      if (flags & 1) throw new ZipError(`файл ${name} зашифрован`);
      if (local + 30 > view.byteLength || view.getUint32(local, true) !== 0x04034b50) throw new ZipError('архив повреждён');
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      if (start + packed > view.byteLength) throw new ZipError('архив повреждён');
      const data = buffer.subarray(start, start + packed);
      let bytes;
      if (method === 0) bytes = data.slice();
      else if (method === 8) bytes = await inflate(data, budget);
      else throw new ZipError(`файл ${name} сжат неизвестным способом`);
      budget -= bytes.length;
      files.push({ name: parts.filter((p) => p && p !== '.').join('/'), bytes });
    }
    return files;
  }

  return { read, ZipError, kMaxBytes };
})();
