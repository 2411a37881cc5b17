/*
 * Stores the four pieces of hall state and turns them into a verdict and localized text. Each
 * setter goes through `_set`, which emits `changed` only when the new value differs. The verdict
 * and the texts are computed on each call from the stored pieces.
 */
#include "hall_status.h"

#include "i18n/i18n.h"

#include <QLocale>

namespace {
const QString separator = QStringLiteral(" · ");
} // namespace

template<typename T>
void HallStatus::_set(T &member, T value)
{
    // Setting an equal value emits nothing.
    if (member == value)
        return;
    member = std::move(value);
    Q_EMIT changed();
}

void HallStatus::setLinks(Links links) { _set(_links, links); }
void HallStatus::setProgramme(Programme programme) { _set(_programme, std::move(programme)); }
void HallStatus::setFiles(Files files) { _set(_files, std::move(files)); }
void HallStatus::setDisk(Disk disk) { _set(_disk, disk); }

HallStatus::Verdict HallStatus::verdict() const
{
    // With the free space unknown (-1), the disk never counts as full.
    const bool diskFull = _disk.free >= 0 && _disk.needed > _disk.free;
    if (!_links.main || !_links.timer || _programme.offline || diskFull || _files.failing)
        return Verdict::NeedsAttention;
    // Example: 3 of 5 files ready, with links up and the programme online, gives Working.
    if (!_programme.loadedAt || _files.ready < _files.total)
        return Verdict::Working;
    return Verdict::Ready;
}

QString HallStatus::verdictText() const
{
    const auto &texts = I18n::of();
    switch (verdict()) {
    case Verdict::Ready: return texts.hallStatusReady();
    case Verdict::Working: return texts.hallStatusWorking();
    case Verdict::NeedsAttention: return texts.hallStatusNeedsAttention();
    }
    // Reached only for a value outside the enum, which then reads as needing attention.
    return texts.hallStatusNeedsAttention();
}

QString HallStatus::detailsText() const
{
    const auto &texts = I18n::of();
    const QLocale locale;
    QStringList parts;
    const auto linkState = [&](bool up) { return up ? texts.hallStatusConnected() : texts.hallStatusNotConnected(); };
    parts << texts.hallStatusLinks(linkState(_links.main), linkState(_links.timer));
    if (!_programme.loadedAt)
        parts << texts.hallStatusProgrammeNotLoaded();
    else if (_programme.offline)
        parts << texts.sessionPageOfflineProgramme(locale.toString(*_programme.loadedAt, QLocale::ShortFormat));
    else
        parts << texts.hallStatusProgrammeLoaded(locale.toString(_programme.loadedAt->time(), QStringLiteral("HH:mm")));
    auto files = texts.sessionPageFilesReady(_files.ready, _files.total);
    // The waited-for file is named only while some of today's files are missing.
    if (_files.ready < _files.total && !_files.firstMissing.isEmpty())
        files = texts.hallStatusFirstMissing(files, _files.firstMissing);
    parts << files;
    if (_disk.free >= 0 && _disk.needed > _disk.free)
        parts << texts.hallStatusDiskShort(locale.formattedDataSize(_disk.needed - _disk.free));
    else if (_disk.free >= 0)
        parts << texts.hallStatusFreeDisk(locale.formattedDataSize(_disk.free));
    return parts.join(separator);
}

QString HallStatus::text() const
{
    return verdictText() + separator + detailsText();
}
