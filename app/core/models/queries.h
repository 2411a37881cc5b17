#pragma once

#include "nv_repo/repo_query.h"

// The sessions of an event, or one of them.
struct SessionQuery : RepoQuery {
    explicit SessionQuery(QString eventShortCode, std::optional<QString> sessionId = std::nullopt)
        : eventShortCode(std::move(eventShortCode)), sessionId(std::move(sessionId)) {}

    QString eventShortCode;
    std::optional<QString> sessionId;

    UrlParams toUrlParam() const override;
};

// The active topics of a speaker.
struct TopicQuery : RepoQuery {
    TopicQuery(QString eventShortCode, QString speakerId)
        : eventShortCode(std::move(eventShortCode)), speakerId(std::move(speakerId)) {}

    QString eventShortCode;
    QString speakerId;
    const bool active = true;

    UrlParams toUrlParam() const override;
};

// Registrations of an event, by registration code or by a name to search.
struct EventRegistrationQuery : RepoQuery {
    explicit EventRegistrationQuery(QString eventShortCode) : eventShortCode(std::move(eventShortCode)) {}

    QString eventShortCode;
    std::optional<QString> tenantCode;
    std::optional<QString> eventRegistrationCode;
    std::optional<QString> presenter; // not used by the local filter

    UrlParams toUrlParam() const override;
    Filter toFilter() const override;
};
