#pragma once

#include "core/models/session_values.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;

// The two hall settings of the session room: "This computer is the hall: <venue>" (or "none") and
// the "Follow the programme" switch. Shows the choices it is given and reports the operator's
// changes; storing them is its owner's job.
class HallSetupBar : public QWidget {
    Q_OBJECT

public:
    HallSetupBar(const QList<SessionVenue> &venues, std::optional<QString> hallVenueId, bool followProgramme, QWidget *parent = nullptr);

Q_SIGNALS:
    void hallChosen(std::optional<QString> venueId);
    void followProgrammeChanged(bool on);

private:
    QComboBox *_venues;
    QCheckBox *_follow;
};
