/*
 * Declares the event registration record and the wallet items it holds; almost every field is a
 * std::optional, so a field can be unset rather than empty. EventRegistration derives from
 * RepoData and overrides its toJson.
 */
#pragma once

#include "key_value_object.h"
#include "nv_repo/repo_data.h"

// An item in a registration's wallet.
struct WalletItem {
    std::optional<QString> id;
    std::optional<bool> active;
    std::optional<QDateTime> created;
    std::optional<QString> creator;
    std::optional<bool> deleted;
    std::optional<bool> delivered;
    std::optional<QString> eventShortCode;
    std::optional<QString> eventRegistrationCode;
    std::optional<QDateTime> modified;
    std::optional<QString> name;
    QStringList productCategories;
    QStringList printLayoutCodes;
    std::optional<QString> productCode;
    // Each remark pairs a text key with an arbitrary JSON value (see KeyValueObject).
    QList<KeyValueObject> remarks;
    std::optional<QDateTime> takenTime;
    std::optional<QString> tenantCode;
    std::optional<bool> waived;
    std::optional<QString> walletItemCode;

    void fromJson(const Json &json);
    Json toJson() const;
};

// A person's registration for the event; one instance is registered as the signed-in user's own.
struct EventRegistration : RepoData {
    std::optional<QString> id;
    std::optional<bool> active;
    std::optional<QDateTime> created;
    std::optional<QString> creator;
    std::optional<QString> country;
    std::optional<bool> deleted;
    std::optional<QString> eventShortCode;
    std::optional<QString> eventRegistrationCode;
    std::optional<QString> email;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QDateTime> modified;
    std::optional<QString> oAuthIntegratorCode;
    QList<KeyValueObject> remarks;
    QStringList roles;
    std::optional<QString> tenantCode;
    std::optional<QString> title;
    // Wallet items are held by value inside the registration.
    QList<WalletItem> walletItems;
    std::optional<qint64> isPaid; // 1 means paid
    // Only this list is consulted by isAdmin, separately from roles.
    QStringList adminRoles;

    static EventRegistration read(const Json &json);
    void fromJson(const Json &json);
    Json toJson() const override;

    // Case-sensitive exact match on "Admin" in adminRoles only; an entry in roles does not count,
    // and an empty list gives false.
    bool isAdmin() const { return adminRoles.contains(QStringLiteral("Admin")); }
    // "First Last", else the e-mail, else "Guest".
    QString getDisplayName() const;
    // "<display name> (<registration code>)".
    QString speakerName() const;
};
