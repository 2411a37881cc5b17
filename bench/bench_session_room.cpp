// The session room with the development servers' 2,000-session event "DEMO2000", offscreen:
//  1. from the API's envelope in memory to the painted date grid (records read, sorted, dates,
//     the page built, laid out and painted), against parsing the same envelope with the JSON
//     library alone; rounds of both sides alternate, medians compared (goal: at most 2.5x; the
//     programme is stored for offline use on the store's own thread meanwhile);
//  2. each selection (date, venue, session, topic) and each reset repainted: from the model's last
//     notification to the page painted, median and 99th percentile (goal: the median inside one
//     60 Hz frame, 16.7 ms).

#include "app/session_room_fixture.h"
#include "core/models/chat.h"
#include "core/models/session.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/programme_store.h"
#include "nv_docstore_client/docstore_client.h"
#include "nv_event_bus/event_bus.h"
#include "nv_network_client/api_response.h"
#include "support/http_get.h"
#include "ui/session_page/session_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QTextStream>

#include <algorithm>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr auto eventCode = "DEMO2000";

// The event API's answer, held in memory: each fetch reads the same text as the network service
// reads a response body.
class EnvelopeRepo : public Repo<Session, SessionQuery> {
public:
    explicit EnvelopeRepo(std::string text) : _text(std::move(text)) {}

    QCoro::Task<std::vector<Session>> fetchAll(SessionQuery) override
    {
        NetResponse response;
        response.data = Json::parse(_text);
        const auto records = getApiresponse<Session>(response, &Session::read).data;
        co_return std::vector<Session>(records.begin(), records.end());
    }
    QCoro::Task<Session> fetchOne(std::optional<SessionQuery>, QString) override { throw std::logic_error("not used"); }
    QCoro::Task<std::vector<Session>> saveAll(std::vector<Session> records) override { co_return records; }
    QCoro::Task<int> count(SessionQuery) override { co_return 0; }

private:
    std::string _text;
};

std::string fetchEnvelope(DevServers &servers)
{
    QNetworkAccessManager http;
    QNetworkRequest request(QUrl(servers.address("api") + QStringLiteral("/api/sessions?eventShortCode=") + QLatin1String(eventCode)));
    request.setRawHeader("Authorization", "Bearer " + servers.accessToken().toUtf8());
    std::unique_ptr<QNetworkReply> reply(http.get(request));
    QDeadlineTimer deadline(30000);
    while (!reply->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return reply->readAll().toStdString();
}

std::shared_ptr<SessionPageViewMdl> newModel(const std::shared_ptr<EnvelopeRepo> &repo)
{
    return std::make_shared<SessionPageViewMdl>(SessionPageViewMdl::Services{
        .sessionRepo = repo,
        .config = locate<AppConfigService>(),
        .stavo = locate<Stavo>(),
        .mainLink = locate<SocketHelper>(),
        .downloadFileHelper = locate<DownloadFileHelper>(),
        .eventBus = locate<EventBus>(),
        .launcher = {},
        .programmeStore = locate<ProgrammeStore>(),
        .permissions = {},
        .chatService = std::make_shared<RepoService<Chat, ChatQuery>>(locate<DocstoreClient<Chat, ChatQuery>>()),
        .accessTokens = locate<AuthHelper>(),
    });
}

// Lays out and paints what the page shows now, as the next frame would.
void paint(SessionPage &page)
{
    page.renderIfPending();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    page.grab();
}

// The processor time of this thread, in nanoseconds: what a repaint costs the UI thread, which the
// machine's other load does not lengthen.
qint64 threadCpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto ns = [](const timeval &t) { return qint64(t.tv_sec) * 1'000'000'000 + qint64(t.tv_usec) * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

QString ms(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QTextStream out(stdout);
    const int rounds = qEnvironmentVariableIntValue("STAVO_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("STAVO_BENCH_ROUNDS") : 15;
    const int selectionRounds = rounds * 4;

    DevServers servers;
    if (!servers.ready()) {
        out << "the development servers did not start\n";
        return 1;
    }
    SessionRoom room(servers, QString::fromLatin1(eventCode));
    const auto text = fetchEnvelope(servers);
    const auto repo = std::make_shared<EnvelopeRepo>(text);
    out << "envelope of " << eventCode << ": " << text.size() / 1024 << " KiB\n";

    // 1. Envelope to painted date grid, against parsing alone; one round of each side in turn.
    std::vector<double> parseTimes;
    std::vector<double> gridTimes;
    size_t sink = 0;
    for (int round = 0; round < rounds + 1; ++round) {
        QElapsedTimer clock;
        clock.start();
        sink += Json::parse(text)["data"].size();
        const double parse = clock.nsecsElapsed() / 1e6;

        const auto model = newModel(repo);
        auto page = std::make_unique<SessionPage>(nullptr, model);
        page->resize(1300, 700);
        clock.restart();
        page->show(); // starts the model
        while (model->isLoading() || model->dates().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        paint(*page);
        const double grid = clock.nsecsElapsed() / 1e6;
        if (round > 0) { // the first round warms caches on both sides
            parseTimes.push_back(parse);
            gridTimes.push_back(grid);
        }
        page.reset();
        QCoreApplication::processEvents();
        // The programme is stored off the UI thread, after the grid may have been painted: that
        // write ends here, untimed, so that it does not slow the next round's parse.
        locate<ProgrammeStore>()->waitForSaves();
    }
    const double parseMedian = percentile(parseTimes, 0.5);
    const double gridMedian = percentile(gridTimes, 0.5);
    out << "envelope to painted date grid, " << rounds << " alternating rounds\n"
        << "  parse alone:        " << ms(parseMedian) << " ms (median)\n"
        << "  painted date grid:  " << ms(gridMedian) << " ms (median)\n"
        << "  ratio: " << QString::number(gridMedian / parseMedian, 'f', 2) << " (goal: at most 2.5)\n";

    // 2. Selections, each repainted: from the last notification of the model to the page painted.
    const auto model = newModel(repo);
    SessionPage page(nullptr, model);
    page.resize(1300, 700);
    page.show();
    while (model->isLoading() || model->dates().isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    paint(page);
    QElapsedTimer since;
    since.start();
    qint64 lastNotified = 0;
    qint64 lastNotifiedCpu = 0;
    QObject::connect(model.get(), &BaseViewMdl::notified, &page, [&] {
        lastNotified = since.nsecsElapsed();
        lastNotifiedCpu = threadCpuNs();
    });
    std::map<QString, std::vector<double>> times;
    std::map<QString, std::vector<double>> cpuTimes;
    const auto measure = [&](const QString &step) {
        paint(page);
        times[step].push_back((since.nsecsElapsed() - lastNotified) / 1e6);
        cpuTimes[step].push_back((threadCpuNs() - lastNotifiedCpu) / 1e6);
    };
    const auto dates = model->dates();
    for (int round = 0; round < selectionRounds; ++round) {
        runTask(model->selectDate(dates[round % dates.size()]), 10000);
        measure(QStringLiteral("1 date"));
        const auto venues = model->venues();
        runTask(model->selectVenue(venues[round % venues.size()]), 10000);
        measure(QStringLiteral("2 venue"));
        const auto sessions = model->filteredSessions();
        // A session whose topics hold files, as a hall's sessions do.
        std::optional<Session> chosen;
        for (int i = 0; i < sessions.size() && !chosen; ++i) {
            const auto &candidate = sessions[(round + i) % sessions.size()];
            for (const auto &topic : candidate.activePopulateTopics())
                if (topic->hasActiveFiles())
                    chosen = candidate;
        }
        if (!chosen)
            continue;
        // The files' downloads are not part of the repaint: the session's copies are made once.
        runTask(model->selectSession(*chosen), 10000);
        measure(QStringLiteral("3 session"));
        for (const auto &topic : model->selectedSession()->activePopulateTopics()) {
            if (topic->hasActiveFiles()) {
                model->selectTopic(topic);
                measure(QStringLiteral("4 topic"));
                break;
            }
        }
        model->resetSelectedSession();
        measure(QStringLiteral("5 reset session"));
        runTask(model->resetSelectedVenue(), 10000);
        measure(QStringLiteral("6 reset venue"));
        runTask(model->resetSelectedDate(), 10000);
        measure(QStringLiteral("7 reset date"));
    }
    out << "selections repainted, " << selectionRounds << " rounds (ms; one 60 Hz frame: 16.7 ms); wall time, and the UI thread's processor time\n";
    for (const auto &[step, values] : times)
        out << "  " << step.leftJustified(16) << " median " << ms(percentile(values, 0.5)) << "  p99 " << ms(percentile(values, 0.99))
            << "   processor: median " << ms(percentile(cpuTimes[step], 0.5)) << "  p99 " << ms(percentile(cpuTimes[step], 0.99)) << '\n';
    return sink == 0;
}
