/*
 * Decides whether a downloaded file may be handed to its default application. check refuses a file
 * whose last suffix is in a fixed list of runnable extensions, or whose content, sniffed by
 * QMimeDatabase, inherits a program or script type. Then, when the event names accepted types, the
 * file name must match one of them through the MimeResolver. Every refusal is an NvException that
 * names the file.
 */
#include "file_open_policy.h"

#include "mime_helper.h"
#include "nv_exception/nv_exception.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace FileOpenPolicy {

namespace {

// Extensions that Windows or a desktop runs rather than shows.
const QStringList &runnableExtensions()
{
    // Matched against the lower-cased suffix in check, so every entry is lower case; the list is
    // built once, on first use.
    static const QStringList extensions{
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("msi"),
        QStringLiteral("msp"), QStringLiteral("mst"), QStringLiteral("ps1"), QStringLiteral("psm1"), QStringLiteral("psd1"),
        QStringLiteral("vbs"), QStringLiteral("vbe"), QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("wsf"),
        QStringLiteral("wsh"), QStringLiteral("wsc"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("lnk"),
        QStringLiteral("url"), QStringLiteral("hta"), QStringLiteral("cpl"), QStringLiteral("msc"), QStringLiteral("jar"),
        QStringLiteral("reg"), QStringLiteral("scf"), QStringLiteral("inf"), QStringLiteral("application"),
        QStringLiteral("appref-ms"), QStringLiteral("gadget"), QStringLiteral("dll"), QStringLiteral("sys"),
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("command"), QStringLiteral("desktop"),
        QStringLiteral("run"), QStringLiteral("bin"), QStringLiteral("app"), QStringLiteral("py"), QStringLiteral("pyw"),
        QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("appimage"), QStringLiteral("deb"), QStringLiteral("rpm")};
    return extensions;
}

// Content types of programs and scripts, whatever the name says.
bool isRunnableContent(const QString &path)
{
    // Folders and missing paths are not sniffed, so only the extension test applies to them.
    if (!QFileInfo(path).isFile())
        return false;
    static const QStringList runnable{QStringLiteral("application/x-executable"), QStringLiteral("application/x-pie-executable"),
                                      QStringLiteral("application/x-sharedlib"), QStringLiteral("application/x-msdownload"),
                                      QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-dosexec"),
                                      QStringLiteral("application/x-shellscript"), QStringLiteral("application/x-ms-shortcut"),
                                      QStringLiteral("application/x-msi"), QStringLiteral("application/x-desktop")};
    // MatchContent judges the bytes rather than the name, so a program renamed "slides.pdf" is
    // still caught; inherits also covers subtypes of each listed type.
    const auto type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    for (const auto &name : runnable)
        if (type.inherits(name))
            return true;
    return false;
}

} // namespace

void check(const QString &path, const QStringList &acceptedTypes, const MimeResolver &types)
{
    const QFileInfo info(path);
    // The last suffix decides what runs a file: "talk.pdf.exe" is a program, "notes.ps1.txt" is not.
    const auto extension = info.suffix().toLower();
    // The runnable tests come first, so a program is refused even when acceptedTypes would allow
    // its extension.
    if (runnableExtensions().contains(extension) || isRunnableContent(path))
        throw NvException(QStringLiteral("%1 is a program or script and is not opened").arg(info.fileName()));
    // An empty acceptedTypes skips type matching entirely.
    if (acceptedTypes.isEmpty() || types.accepts(acceptedTypes, info.fileName()))
        return;
    throw NvException(QStringLiteral("%1 is not a file type of this event (%2)").arg(info.fileName(), acceptedTypes.join(QStringLiteral(", "))));
}

} // namespace FileOpenPolicy
