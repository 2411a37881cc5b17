#pragma once

#include "json_fields.h"

struct Institution {
    std::optional<QString> name;
    std::optional<QString> department;
    std::optional<QString> position;

    void fromJson(const Json &json);
    Json toJson() const;
};

// A person: chair, panelist or speaker.
struct Delegate {
    std::optional<QString> id;
    std::optional<QString> barcode; // the person's code; the first speaker's is the speaker identifier
    std::optional<QString> firstName;
    std::optional<QString> gender;
    std::optional<QString> middleName;
    std::optional<QString> lastName;
    std::optional<QString> title;
    QStringList biography;
    QStringList subspecialty;
    std::optional<QString> email;
    std::optional<Institution> institution;
    std::optional<QString> displayName;

    void fromJson(const Json &json);
    Json toJson() const;

    // The title, a space, then the display name or "Unknown Name".
    QString displayNameWithTitle() const;

    static std::optional<QList<Delegate>> readList(const Json &map, const char *key);
    static Json writeList(const QList<Delegate> &list);
};
