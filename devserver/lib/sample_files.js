// Presentation files of a few megabytes for the sample sessions, made at start. Every object of the
// sample data is a hard link to one of a few generated files, so the store stays small on disk.

import { linkSync, mkdirSync, writeFileSync, existsSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { dirname, join } from 'node:path';

function pdf(sizeBytes) {
  const padding = Buffer.alloc(sizeBytes, 0x20);
  const head = Buffer.from('%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n'
    + '2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n'
    + '3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\n% ');
  return Buffer.concat([head, padding, Buffer.from('\ntrailer << /Root 1 0 R >>\n%%EOF\n')]);
}

function pptxLike(sizeBytes) {
  // The first bytes of a zip archive, as a .pptx file begins; the rest is filler.
  return Buffer.concat([Buffer.from([0x50, 0x4b, 0x03, 0x04]), randomBytes(sizeBytes)]);
}

// Writes the generated files under `root` and links every sample object to one of them.
export function writeSampleFiles(root, objectKeys) {
  const sources = { pdf: join(root, '.samples', 'talk.pdf'), pptx: join(root, '.samples', 'talk.pptx') };
  mkdirSync(dirname(sources.pdf), { recursive: true });
  writeFileSync(sources.pdf, pdf(3 * 1024 * 1024));
  writeFileSync(sources.pptx, pptxLike(4 * 1024 * 1024));
  for (const key of objectKeys) {
    const file = join(root, key);
    if (existsSync(file))
      continue;
    mkdirSync(dirname(file), { recursive: true });
    linkSync(key.endsWith('.pptx') ? sources.pptx : sources.pdf, file);
  }
}
