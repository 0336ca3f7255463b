// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "podcast/core/podcast_model.h"
#include "podcast/support/feed_fixtures.h"
#include "podcast/support/podcast_server.h"
#include "podcast/support/recording_delays.h"
#include "recording/core/user_asker.h"
#include "support/fakes.h"

#include <QHash>
#include <QTemporaryDir>
#include <memory>

namespace quillora::test {

struct Played {
    QString sound;
    QString transcript;
};

// A podcast model on a loopback server that publishes a feed of three episodes (MP3 files made
// by sox, the newest with a VTT transcript), with its folders in a temporary folder, the
// listener's answers scripted, the clock and the waits between attempts in the test's hands.
class PodcastSetup {
public:
    PodcastSetup();
    virtual ~PodcastSetup();

    // Makes the sounds and the model; false when sox could not make the sounds.
    bool prepare();
    void makeModel();
    FixtureEpisode episode(int number, int day);
    void publishFeed(const FixtureFeed& f, const QByteArray& etag,
                     const QByteArray& path = "/feed.xml");
    // Subscribes to the feed and waits until its downloads and transcripts have ended.
    void subscribe(const QByteArray& path = "/feed.xml");
    // Nothing refreshes, downloads or waits for a transcript.
    bool idle() const;
    void refreshAndWait();

    const Subscription& only() const { return model->subscriptionData().at(0); }
    QString stateOf(int row) const;
    QString podcastFile(const QString& relative) const;

    QTemporaryDir root;
    PodcastServer server;
    fakes::ScriptedDialogs dialogs;
    DeferredAsker asker{dialogs, "提问", "提示"};
    fakes::FakeClock clock;
    RecordingDelays delays;
    QList<Played> played;
    QHash<QString, qint64> positions;
    std::unique_ptr<PodcastModel> model;
    QList<QByteArray> mp3s;
    FixtureFeed feed;

private:
    bool transcriptsSettled() const;
};

} // namespace quillora::test
