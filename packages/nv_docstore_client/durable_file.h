#pragma once

#include <QString>

class QFile;

// The few file operations whose durability the database relies on. Each throws DocstoreException
// when the operating system reports a failure; none is ever ignored.
namespace durable {

// Hands every byte to the operating system (no buffering in this process).
void writeAll(QFile &file, const QByteArray &bytes);
// Waits until the file's contents are on the disk.
void syncFile(QFile &file);
// Waits until the folder's entries (a rename) are on the disk.
void syncDirectory(const QString &directory);
// Replaces `to` by `from` in one step: at any moment one of the two complete files is there.
// On Windows a file held open for a moment by another program is waited for (2 s at most).
void replaceFile(const QString &from, const QString &to);
// Removes the file if it is there, waiting for a moment's hold as replaceFile does.
void removeFile(const QString &path);

} // namespace durable
