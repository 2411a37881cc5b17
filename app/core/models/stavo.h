#pragma once

#include "app_setting.h"
#include "event.h"
#include "key_value_object.h"
#include "nv_repo/repo_query.h"
#include "stavo_endpoint.h"
#include "stavo_oauth.h"
#include "stavo_storage.h"

// The event's configuration: every server address, the object store, the event-level settings.
// One instance is registered for the whole run and filled in place when another event is chosen.
struct Stavo : RepoData {
    std::optional<QString> id;
    std::optional<bool> active;
    std::optional<AppSetting> appSetting;
    std::optional<QDateTime> created;
    std::optional<QString> creator;
    std::optional<bool> deleted;
    std::optional<StavoEndpoint> endpoint;
    std::optional<Event> event;
    std::optional<QString> eventShortCode;
    std::optional<QString> stavoCode;
    std::optional<QString> mode;
    std::optional<QDateTime> modified;
    std::optional<QString> qrCodeRegExp;
    QList<KeyValueObject> remarks;
    std::optional<StavoStorage> storage;
    std::optional<QString> tenantCode;
    QStringList tickets;
    std::optional<StavoOauth> oAuth;

    static Stavo read(const Json &json);
    // Fills this record from `json`; on failure the record stays as it was.
    void fromJson(const Json &json);
    Json toJson() const override;
    // The form kept in the local store: the credentials the program never uses are left out (null).
    Json toStoredJson() const;

    // The short code, or "Stavo Invalid" without an id, "Invalid Event Short Code In Stavo" without a code.
    QString getEventShortCode() const;
    // The storage config's folder; the empty text when there is none.
    QString getTargetFolder() const;
    bool hasHint() const;
};

// The query of the local "stavo" store: every record.
struct StavoQuery : RepoQuery {};
