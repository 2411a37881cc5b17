#pragma once

#include <QString>
#include <QStringList>

// Where the server's object names and session codes may lead on the local disk. Names come from
// the server: they become paths only after every segment has been checked, and the result lies
// under <documents>/stavo, outside the program's own folders there.
namespace DownloadPathRules {

// The folders the program keeps for itself under <documents>/stavo.
QStringList reservedFolders();

// Whether one segment of an object name can name a file on every platform: not empty, not "." or
// "..", no separator, colon or character Windows forbids, no control character, no trailing dot
// or space, not a device name (CON, NUL, COM1, ...).
bool isSafeSegment(const QString &segment);

// The segments of an object name ("S01/03.20240501-093000.talk.pptx"), checked. Throws
// NvException("invalid file name") when a segment fails or the first names a reserved folder.
QStringList checkedSegments(const QString &name);

// root/"stavo"/segments, native separators. Throws "invalid file name" unless every segment
// passes and the joined path lies inside root/"stavo".
QString pathUnderDownloadRoot(const QString &root, const QStringList &segments);

} // namespace DownloadPathRules
