// A small but well-formed Windows program (PE32, one code section), the body of the installers
// the feed signs. It is never run: the client checks its signature before anything else.

const fileAlignment = 0x200;
const sectionAlignment = 0x1000;

export function peProgram({ codeSize = 256 * 1024, text = 'Stavo test installer' } = {}) {
  const rawSize = Math.ceil(codeSize / fileAlignment) * fileAlignment;
  const headersSize = fileAlignment;
  const file = Buffer.alloc(headersSize + rawSize);
  // DOS header: "MZ", and where the PE header is.
  file.write('MZ', 0, 'latin1');
  file.writeUInt32LE(0x40, 0x3c);
  // PE signature and COFF header: i386, one section, a 224-byte optional header, executable.
  const pe = 0x40;
  file.write('PE\0\0', pe, 'latin1');
  file.writeUInt16LE(0x14c, pe + 4);
  file.writeUInt16LE(1, pe + 6);
  file.writeUInt16LE(224, pe + 20);
  file.writeUInt16LE(0x0102, pe + 22);
  // Optional header (PE32).
  const opt = pe + 24;
  file.writeUInt16LE(0x10b, opt);
  file.writeUInt32LE(rawSize, opt + 4); // SizeOfCode
  file.writeUInt32LE(sectionAlignment, opt + 16); // AddressOfEntryPoint
  file.writeUInt32LE(sectionAlignment, opt + 20); // BaseOfCode
  file.writeUInt32LE(sectionAlignment, opt + 24); // BaseOfData
  file.writeUInt32LE(0x400000, opt + 28); // ImageBase
  file.writeUInt32LE(sectionAlignment, opt + 32);
  file.writeUInt32LE(fileAlignment, opt + 36);
  file.writeUInt16LE(6, opt + 40); // operating system 6.0
  file.writeUInt16LE(6, opt + 48); // subsystem 6.0
  file.writeUInt32LE(sectionAlignment + Math.ceil(rawSize / sectionAlignment) * sectionAlignment, opt + 56); // SizeOfImage
  file.writeUInt32LE(headersSize, opt + 60); // SizeOfHeaders
  file.writeUInt16LE(2, opt + 68); // Windows GUI
  file.writeUInt32LE(0x100000, opt + 72); // stack reserve
  file.writeUInt32LE(0x1000, opt + 76); // stack commit
  file.writeUInt32LE(0x100000, opt + 80); // heap reserve
  file.writeUInt32LE(0x1000, opt + 84); // heap commit
  file.writeUInt32LE(16, opt + 92); // NumberOfRvaAndSizes; the directories stay empty
  // Section header ".text".
  const section = opt + 224;
  file.write('.text', section, 'latin1');
  file.writeUInt32LE(rawSize, section + 8); // VirtualSize
  file.writeUInt32LE(sectionAlignment, section + 12); // VirtualAddress
  file.writeUInt32LE(rawSize, section + 16); // SizeOfRawData
  file.writeUInt32LE(headersSize, section + 20); // PointerToRawData
  file.writeUInt32LE(0x60000020, section + 36); // code, execute, read
  // The code: "ret", then text and a pattern that fills the section.
  file[headersSize] = 0xc3;
  file.write(text, headersSize + 16, 'latin1');
  for (let i = headersSize + 64; i < file.length; i++)
    file[i] = (i * 31) & 0xff;
  return file;
}

// Where the code section's bytes are, for tampering with a signed copy.
export const codeOffset = fileAlignment;
