#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// What a technician reads from across the room about a hall: its two links, the programme's age,
// today's files on disk, the free disk space, and one verdict for the whole. The hall's parts set
// their piece as it changes; the status strip and a headless hall's log read it. Announces every
// change.
class HallStatus : public QObject {
    Q_OBJECT

public:
    enum class Verdict { Ready, Working, NeedsAttention };

    struct Links {
        bool main = false;
        bool timer = false;
        bool operator==(const Links &) const = default;
    };
    struct Programme {
        std::optional<QDateTime> loadedAt; // nothing until the first load
        bool offline = false;              // the stored copy is shown, the server was not reached
        bool operator==(const Programme &) const = default;
    };
    struct Files {
        int ready = 0;
        int total = 0;
        QString firstMissing;  // the file the hall waits for first, by the session's start
        bool failing = false;  // a download failed and waits to be tried again
        bool operator==(const Files &) const = default;
    };
    struct Disk {
        qint64 free = -1;  // unknown until measured
        qint64 needed = 0; // more than is free: the disk is full
        bool operator==(const Disk &) const = default;
    };

    explicit HallStatus(QObject *parent = nullptr) : QObject(parent) {}

    void setLinks(Links links);
    void setProgramme(Programme programme);
    void setFiles(Files files);
    void setDisk(Disk disk);

    const Links &links() const { return _links; }
    const Programme &programme() const { return _programme; }
    const Files &files() const { return _files; }
    const Disk &disk() const { return _disk; }

    // Needs attention when a link is down, only the offline programme is at hand, the disk is full
    // or a download keeps failing; working while the programme or files are still coming; else ready.
    Verdict verdict() const;
    // The verdict in the current language, in a few words.
    QString verdictText() const;
    // Every piece (links, programme, files, disk) in the current language.
    QString detailsText() const;
    // The verdict and every piece; also the strip's accessible name.
    QString text() const;

Q_SIGNALS:
    void changed();

private:
    template<typename T>
    void _set(T &member, T value);

    Links _links;
    Programme _programme;
    Files _files;
    Disk _disk;
};
