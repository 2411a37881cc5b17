/*
 * Finds, in a Windows PE file's headers, the checksum field, the certificate-table entry and the
 * table itself. From these it gives the byte ranges the image hash covers and the PKCS#7 bytes
 * inside the first certificate record. parse checks bounds and stores offsets; hashedRanges and
 * signedData rely on them, so they belong only to the same file after a parse that set no failure.
 */
#include "pe_image.h"

#include <QtEndian>

namespace {

// Unchecked little-endian reads; callers check bounds first.
quint16 u16(QByteArrayView file, qsizetype at)
{
    return qFromLittleEndian<quint16>(file.data() + at);
}

quint32 u32(QByteArrayView file, qsizetype at)
{
    return qFromLittleEndian<quint32>(file.data() + at);
}

constexpr quint16 pe32Magic = 0x10b;
constexpr quint16 pe32PlusMagic = 0x20b;
constexpr int certificateDirectoryIndex = 4;
constexpr quint16 winCertRevision2 = 0x0200;
constexpr quint16 winCertTypePkcsSignedData = 0x0002;

} // namespace

PeImage PeImage::parse(QByteArrayView file, QString *failure)
{
    PeImage image;
    const auto fail = [&](const QString &why) {
        *failure = why;
        return PeImage{};
    };
    failure->clear();
    if (file.size() < 0x40 || file.first(2) != QByteArrayView("MZ"))
        return fail(QStringLiteral("not a Windows program"));
    // The offset of the "PE\0\0" signature. It must leave room for the 4-byte signature and the
    // 20-byte header that follows it.
    const qsizetype pe = u32(file, 0x3c);
    if (pe < 0x40 || pe > file.size() - 24 || file.sliced(pe, 4) != QByteArrayView("PE\0\0", 4))
        return fail(QStringLiteral("not a Windows program"));
    const qsizetype optional = pe + 24;
    const qsizetype optionalSize = u16(file, pe + 20);
    if (optional + optionalSize > file.size() || optionalSize < 2)
        return fail(QStringLiteral("damaged program headers"));
    const auto magic = u16(file, optional);
    if (magic != pe32Magic && magic != pe32PlusMagic)
        return fail(QStringLiteral("damaged program headers"));
    // Offset of the data-directory count, which differs between PE32 and PE32+.
    const qsizetype countOffset = optional + (magic == pe32Magic ? 92 : 108);
    const qsizetype directories = countOffset + 4;
    if (countOffset + 4 > optional + optionalSize || u32(file, countOffset) <= certificateDirectoryIndex
        || directories + (certificateDirectoryIndex + 1) * 8 > optional + optionalSize)
        return fail(QStringLiteral("the program has no certificate table"));
    image.checksumOffset = optional + 64;
    image.certificateEntryOffset = directories + certificateDirectoryIndex * 8;
    image.certificateTableOffset = u32(file, image.certificateEntryOffset);
    image.certificateTableSize = u32(file, image.certificateEntryOffset + 4);
    // An unsigned file parses successfully with a table size of zero; signedData then gives none.
    if (image.certificateTableSize == 0)
        return image;
    // The table must be the end of the file: bytes after it would be covered by no hash.
    if (image.certificateTableOffset < image.certificateEntryOffset + 8
        || image.certificateTableOffset + image.certificateTableSize != file.size())
        return fail(QStringLiteral("the certificate table is not at the end of the program"));
    return image;
}

QList<QByteArrayView> PeImage::hashedRanges(QByteArrayView file) const
{
    // The ranges skip the 4-byte checksum and the 8-byte table entry. With the checksum at 0xD8,
    // the entry at 0x128 and the table at 0x4800, they are 0..0xD8, 0xDC..0x128 and 0x130..0x4800.
    const auto end = certificateTableSize ? certificateTableOffset : file.size();
    return {file.sliced(0, checksumOffset), file.sliced(checksumOffset + 4, certificateEntryOffset - checksumOffset - 4),
            file.sliced(certificateEntryOffset + 8, end - certificateEntryOffset - 8)};
}

std::optional<QByteArrayView> PeImage::signedData(QByteArrayView file) const
{
    if (certificateTableSize < 8)
        return std::nullopt;
    const auto table = file.sliced(certificateTableOffset, certificateTableSize);
    const qsizetype length = u32(table, 0);
    // Reads the first record's header: its length includes the 8-byte header, and its revision and
    // type must match the two constants.
    if (length < 8 || length > table.size() || u16(table, 4) != winCertRevision2 || u16(table, 6) != winCertTypePkcsSignedData)
        return std::nullopt;
    return table.sliced(8, length - 8);
}
