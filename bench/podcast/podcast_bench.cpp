// SPDX-License-Identifier: GPL-3.0-or-later
// The podcasts' benchmark program; bench/podcast.sh runs it beside the feedparser reference.
//   podcast_bench feed FILE COUNT       writes a feed of COUNT episodes
//   podcast_bench parse FILE RUNS       parses it RUNS times; prints the median CPU time in ms
//   podcast_bench serve FEEDS EPISODES  serves FEEDS feeds on loopback; prints the base address
//   podcast_bench refresh BASE FEEDS    subscribes to the feeds, then refreshes them (304s);
//                                       prints both times in ms
//   podcast_bench hold BASE FEEDS       subscribes to the feeds and ends: its peak memory is
//                                       measured from outside
#include "platform/clock.h"
#include "podcast/core/delays.h"
#include "podcast/core/feed_parser.h"
#include "podcast/core/podcast_model.h"
#include "podcast/support/feed_fixtures.h"
#include "podcast/support/podcast_server.h"
#include "recording/core/user_asker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace quillora;

namespace {

// No box is ever asked for here.
class SilentAsker final : public UserAsker {
public:
    void ask(const QString&, std::function<void()>) override {}
    void askYesNo(const QString&, std::function<void(bool)>) override {}
    void tell(const QString&, BoxIcon) override {}
    void askText(const QString&, const QString&, const QString&, Answer) override {}
    void askSaveFile(const FileDialogSetup&, Answer) override {}
    void askOpenFile(const FileDialogSetup&, Answer) override {}
    void afterAnswers(std::function<void()> then) override { then(); }
};

// The process's CPU time: on a machine that other work shares, wall time says more of the others.
double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs the event loop until the signal comes and done holds; the waiting itself adds nothing
// (a loop that polls would sleep between the network's own steps).
template <typename Sender, typename Signal>
bool runUntil(const Sender* sender, Signal signal, const std::function<bool()>& done) {
    if (done())
        return true;
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Episodes with descriptions of the length learners' programmes give.
test::FixtureFeed benchFeed(int episodes, const QString& server, int number) {
    test::FixtureFeed feed = test::manyEpisodes(episodes, server);
    feed.title = QStringLiteral("English Programme %1").arg(number);
    for (test::FixtureEpisode& e : feed.episodes)
        e.description = QStringLiteral(
            "<p>In this programme we look at words in the news, explain what they mean and how "
            "to use them, with examples from today's stories. <a href=\"https://example.org/\">"
            "Transcript</a> and quiz on our website.</p>");
    return feed;
}

int writeFeed(const QString& path, int count) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(test::rssDocument(benchFeed(count, QStringLiteral("https://example.org"), 1)));
    return 0;
}

int parse(const QString& path, int runs) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray document = file.readAll();
    std::vector<double> times;
    qsizetype episodes = 0;
    for (int run = 0; run < runs; ++run) {
        const double start = cpuMs();
        const FeedReading reading = readFeed(document, QUrl("https://example.org/feed.xml"));
        times.push_back(cpuMs() - start);
        episodes = reading.feed.episodes.size();
    }
    std::printf("%.2f %lld\n", median(times), static_cast<long long>(episodes));
    return 0;
}

int serve(int feeds, int episodes) {
    test::PodcastServer server;
    const QString base = server.url("");
    for (int i = 0; i < feeds; ++i) {
        test::Resource r;
        r.body = test::rssDocument(benchFeed(episodes, base, i));
        r.contentType = "application/rss+xml";
        r.etag = "\"feed-" + QByteArray::number(i) + '"';
        r.lastModified = "Sun, 30 Jun 2024 06:00:00 GMT";
        server.put("/feed/" + QByteArray::number(i) + ".xml", r);
    }
    std::printf("%s\n", base.toUtf8().constData());
    std::fflush(stdout);
    // Until the script ends it by its process id.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}

struct Subscribed {
    QTemporaryDir folder;
    SilentAsker asker;
    SystemClock clock;
    TimerDelays delays;
    std::unique_ptr<PodcastModel> model;
};

// A model with its store in a temporary folder, subscribed to the feeds; false when they did not
// all come.
bool subscribeAll(Subscribed& s, const QString& base, int feeds) {
    PodcastServices services{.asker = s.asker,
                             .clock = s.clock,
                             .delays = s.delays,
                             .storePath = s.folder.filePath("podcasts.json"),
                             .podcastFolder = s.folder.filePath("podcasts"),
                             .artworkFolder = s.folder.filePath("artwork"),
                             .directoryAddress = {},
                             .userAgent = "Quillora/bench",
                             .play = {},
                             .rememberedPosition = {},
                             .feedPolicy = {},
                             .downloadPolicy = {},
                             .feedsAtOnce = 4};
    s.model = std::make_unique<PodcastModel>(std::move(services));
    s.model->start(false);
    s.model->setSettings(PodcastSettings{6, 0, 0}); // the feeds only, no episodes
    for (int i = 0; i < feeds; ++i)
        s.model->addSubscription(base + QStringLiteral("/feed/%1.xml").arg(i));
    return runUntil(&s.model->subscriptions(), &QAbstractItemModel::modelReset,
                    [&] { return s.model->subscriptionData().size() == feeds; });
}

int refresh(const QString& base, int feeds) {
    Subscribed s;
    QElapsedTimer timer;
    timer.start();
    if (!subscribeAll(s, base, feeds))
        return 1;
    const double first = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    s.model->refreshAll();
    if (!runUntil(s.model.get(), &PodcastModel::refreshingChanged,
                  [&] { return !s.model->refreshing(); }))
        return 1;
    const double again = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    for (const Subscription& subscription : s.model->subscriptionData())
        if (!subscription.error.isEmpty())
            return 1;
    std::printf("%.1f %.1f\n", first, again);
    return 0;
}

int hold(const QString& base, int feeds) {
    Subscribed s;
    if (!subscribeAll(s, base, feeds))
        return 1;
    s.model->saveNow();
    qsizetype episodes = 0;
    for (const Subscription& subscription : s.model->subscriptionData())
        episodes += subscription.episodes.size();
    std::printf("%lld\n", static_cast<long long>(episodes));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString mode = a.value(1);
    if (mode == "feed" && a.size() == 4)
        return writeFeed(a[2], a[3].toInt());
    if (mode == "parse" && a.size() == 4)
        return parse(a[2], a[3].toInt());
    if (mode == "serve" && a.size() == 4)
        return serve(a[2].toInt(), a[3].toInt());
    if (mode == "refresh" && a.size() == 4)
        return refresh(a[2], a[3].toInt());
    if (mode == "hold" && a.size() == 4)
        return hold(a[2], a[3].toInt());
    std::fputs("usage: podcast_bench feed|parse|serve|refresh|hold ...\n", stderr);
    return 2;
}
