#pragma once

// Headless halls against the development servers, many in one process. Each hall has its own
// documents folder, device identifier, event bus, download helper and links; the event's
// configuration, the API client and the operator's sign-in are the registry's (see SessionRoom).

#include "core/hall/headless_hall.h"
#include "core/models/stavo.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/mime_helper.h"
#include "base_and_locator/locator.h"
#include "nv_app_config/app_config_service.h"
#include "nv_event_bus/event_bus.h"
#include "nv_exception/nv_exception.h"
#include "nv_network_client/network_api_service.h"
#include "support/file_sha256.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <QUuid>

#include <vector>

class HallFleet {
public:
    struct Hall {
        std::unique_ptr<QTemporaryDir> documents;
        std::shared_ptr<AppConfigService> config;
        std::shared_ptr<DownloadFileHelper> files;
        std::shared_ptr<HeadlessHall> hall;
    };

    // `sessions` is the event API's by default.
    HallFleet(int count, const QString &venueId, HallKeeper::Clock now, HallDownloads::Options options = {},
              std::shared_ptr<Repo<Session, SessionQuery>> sessions = {})
    {
        const auto shared = locate<AppConfigService>();
        if (!sessions)
            sessions = std::make_shared<RepoService<Session, SessionQuery>>(locate<NetworkApiService<Session, SessionQuery>>());
        for (int i = 0; i < count; ++i) {
            Hall hall;
            hall.documents = std::make_unique<QTemporaryDir>();
            hall.config = std::make_shared<AppConfigService>(nullptr, nullptr, std::nullopt);
            runTask(hall.config->setDocumentsPath(hall.documents->path()));
            runTask(hall.config->setDeviceUUID(QUuid::createUuid().toString(QUuid::WithoutBraces)));
            runTask(hall.config->setEventId(shared->eventId()));
            runTask(hall.config->setSocketUrl(shared->socketUrl()));
            hall.files = std::make_shared<DownloadFileHelper>(hall.config, [] { return std::shared_ptr<const Stavo>(locate<Stavo>()); },
                                                              [] { return std::shared_ptr<const MimeResolver>(locate<MimeResolver>()); }, nullptr);
            hall.hall = std::make_shared<HeadlessHall>(
                HeadlessHall::Services{.sessionRepo = sessions,
                                       .stavo = locate<Stavo>(),
                                       .config = hall.config,
                                       .downloadFileHelper = hall.files,
                                       .eventBus = std::make_shared<EventBus>(),
                                       .accessTokens = locate<AuthHelper>(),
                                       .programmeStore = nullptr},
                venueId, options, now);
            halls.push_back(std::move(hall));
        }
    }

    // Starts every hall at once (a hall starts without its programme, and keeps trying to load it);
    // false when one fails or they are not all done in time.
    bool startAll(int timeoutMs)
    {
        int done = 0;
        bool failed = false;
        std::vector<QCoro::Task<>> starts;
        for (auto &hall : halls)
            starts.push_back(startOne(hall.hall, done, failed));
        QDeadlineTimer deadline(timeoutMs);
        while (done < int(halls.size()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done == int(halls.size()) && !failed;
    }

    // How many halls hold a finished copy of `file` whose SHA-256 is `sha256` (hex).
    int holding(SessionFile file, const QByteArray &sha256) const
    {
        int count = 0;
        for (const auto &hall : halls) {
            auto copy = file;
            if (hall.files->isFileDownloaded(copy) && fileSha256(hall.files->getFileSavePath(copy)) == sha256)
                ++count;
        }
        return count;
    }

    // How many halls have their main and timer links up.
    int linked() const
    {
        int count = 0;
        for (const auto &hall : halls) {
            const auto &links = hall.hall->keeper().status().links();
            count += links.main && links.timer ? 1 : 0;
        }
        return count;
    }

    std::vector<Hall> halls;

private:
    static QCoro::Task<> startOne(std::shared_ptr<HeadlessHall> hall, int &done, bool &failed)
    {
        try {
            co_await hall->start();
        } catch (...) {
            qWarning().noquote() << "a hall did not start:" << exceptionText(std::current_exception());
            failed = true;
        }
        ++done;
    }
};
