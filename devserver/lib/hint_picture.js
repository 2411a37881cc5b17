// The upload hint picture the sample events name as "hintsUrl": a PNG drawn here, so that the
// client shows a real picture without a file in the repository. A card with a frame, a title bar
// and a few lines of "text".

import { crc32, deflateSync } from 'node:zlib';

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const typed = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

function draw(width, height) {
  const background = [0xe3, 0xf2, 0xfd];
  const frame = [0x19, 0x76, 0xd2];
  const ink = [0x42, 0x42, 0x42];
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 3); // filter byte 0, then RGB
    for (let x = 0; x < width; x++) {
      let colour = background;
      if (x < 4 || y < 4 || x >= width - 4 || y >= height - 4 || (y >= 16 && y < 44 && x >= 16 && x < width - 16))
        colour = frame;
      else if (x >= 32 && [68, 100, 132, 164].some((top, i) => y >= top && y < top + 12 && x < width - 32 - i * 90))
        colour = ink;
      colour.forEach((value, i) => { row[1 + x * 3 + i] = value; });
    }
    rows.push(row);
  }
  return Buffer.concat(rows);
}

export function hintPicture(width = 640, height = 200) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(draw(width, height))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
