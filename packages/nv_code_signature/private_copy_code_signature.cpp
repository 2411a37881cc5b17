/*
 * Checks an installer's publisher on a private copy. Earlier "checked-" folders beside the
 * installer are removed, a new folder is made there, and the installer is copied in and left
 * readable and runnable by its owner only. The copy's bytes then go to Authenticode::check. Only a
 * copy that passes is kept and its path returned; on any failure the folder is deleted with the
 * copy.
 */
#include "private_copy_code_signature.h"

#include "authenticode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString copyFolderPrefix = QStringLiteral("checked-");

void removeEarlierCopies(const QDir &folder)
{
    for (const auto &entry : folder.entryInfoList({copyFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Linked entries are skipped, so the recursive removal never reaches through a link into
        // another folder.
        if (!entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
    }
}

} // namespace

CheckedFile PrivateCopyCodeSignature::checkPublisher(const QString &path, const QString &publisherSha256)
{
    const QFileInfo original(path);
    if (!original.isFile())
        return {QStringLiteral("the installer is missing"), {}, {}};
    removeEarlierCopies(original.dir());
    // QTemporaryDir makes the folder for this user alone, adding a random part to the prefix.
    QTemporaryDir folder(original.dir().filePath(copyFolderPrefix));
    if (!folder.isValid())
        return {QStringLiteral("cannot make a private folder for the installer"), {}, {}};
    const auto copy = folder.filePath(original.fileName());
    if (!QFile::copy(path, copy) || !QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner))
        return {QStringLiteral("cannot copy the installer"), {}, {}};
    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read the installer"), {}, {}};
    const auto program = file.readAll();
    file.close();
    if (const auto failure = Authenticode::check(program, publisherSha256); !failure.isEmpty())
        return {failure, {}, {}};
    folder.setAutoRemove(false);
    return {{}, copy, {}};
}
