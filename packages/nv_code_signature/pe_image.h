#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The parts of a Windows program (PE file) that its Authenticode signature covers or carries.
struct PeImage {
    // Offsets into the file of the header checksum and of the certificate table's directory entry.
    qsizetype checksumOffset = 0;
    qsizetype certificateEntryOffset = 0;
    // Where the certificate table is in the file, and its length; 0 and 0 when the file has none.
    qsizetype certificateTableOffset = 0;
    qsizetype certificateTableSize = 0;

    // Reads the headers; the failure text says what is wrong with a file that is not a PE image.
    static PeImage parse(QByteArrayView file, QString *failure);

    // The bytes the image hash covers, in order: everything but the checksum, the certificate
    // table's directory entry and the certificate table itself.
    QList<QByteArrayView> hashedRanges(QByteArrayView file) const;
    // The signature of the first certificate of the table (WIN_CERT_TYPE_PKCS_SIGNED_DATA).
    std::optional<QByteArrayView> signedData(QByteArrayView file) const;
};
