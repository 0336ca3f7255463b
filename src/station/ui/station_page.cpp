// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/ui/station_page.h"

#include "station/core/browser_engine.h"
#include "station/core/page_scripts.h"
#include "station/core/site_server.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMenu>
#include <QPointer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

namespace quillora {

// A page whose script dialogs are suppressed once it is silent.
class QuietPage final : public QWebEnginePage {
    Q_OBJECT
public:
    explicit QuietPage(QObject* parent) : QWebEnginePage(parent) {
        connect(this, &QWebEnginePage::loadStarted, this, [this] { silent_ = true; });
        connect(this, &QWebEnginePage::loadFinished, this, [this] { silent_ = true; });
    }
    bool silent() const { return silent_; }

protected:
    void javaScriptAlert(const QUrl& origin, const QString& text) override {
        if (!silent_)
            QWebEnginePage::javaScriptAlert(origin, text);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& text) override {
        return !silent_ && QWebEnginePage::javaScriptConfirm(origin, text);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& defaultText,
                          QString* result) override {
        return !silent_ && QWebEnginePage::javaScriptPrompt(origin, text, defaultText, result);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

private:
    bool silent_ = false;
};

// Adds the site's token to the requests of the site's own pages to its "/api/"; the rule is
// carriesSiteToken's.
class SiteTokenInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    SiteTokenInterceptor(QUrl site, QByteArray token, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), site_(std::move(site)),
          token_(std::move(token)) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (carriesSiteToken(site_, info.requestUrl(), info.initiator()))
            info.setHttpHeader(kSiteTokenHeader, token_);
    }

private:
    const QUrl site_;
    const QByteArray token_;
};

namespace {
// Our scripts run apart from the page's own, so the page cannot replace what they call.
constexpr quint32 kScriptWorld = QWebEngineScript::ApplicationWorld;

// Only web pages go to the desktop's browser: a page's link may name a local file or a script.
bool isWebPage(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A reloaded page lists its stations from the site's answers: it is asked every so often, for
// at most a few seconds.
constexpr int kListedPollMs = 200;
constexpr int kListedPolls = 40;
} // namespace

StationPage::StationPage(QWidget* parent) : QWebEngineView(parent) {
    listedPoll_.setInterval(kListedPollMs);
    connect(&listedPoll_, &QTimer::timeout, this, &StationPage::awaitStationsListed);
}

// The web engine starts (its processes and a few hundred MiB) with the first page: an offline
// start never makes one.
QuietPage* StationPage::ensurePage() {
    if (page_)
        return page_;
    page_ = new QuietPage(this);
    // Stations start from a scripted click, which is not a user gesture.
    page_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    // The site's pages are asked for in Chinese, as the program speaks it.
    page_->profile()->setHttpAcceptLanguage(QString::fromLatin1(kPageLanguage));
    setPage(page_);
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                // A renderer that ended normally went with its page; one that crashed, was
                // killed or ran out of memory leaves the page blank.
                if (status != QWebEnginePage::NormalTerminationStatus)
                    reloadAfterRendererEnded();
            });
    connect(page_, &QWebEnginePage::loadFinished, this, [this] {
        if (reloading_) {
            listedPollsLeft_ = kListedPolls;
            listedPoll_.start();
        }
    });
    // The listener's exported lists go to the downloads folder.
    connect(page_->profile(), &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->accept(); });
    admitSiteToPage();
    return page_;
}

void StationPage::reloadAfterRendererEnded() {
    reloading_ = true;
    Q_EMIT reloadStarted();
    // Straight from the signal the page cannot load yet: the dead renderer is still being let go.
    QTimer::singleShot(0, this, [this] { page_->triggerAction(QWebEnginePage::Reload); });
}

void StationPage::awaitStationsListed() {
    if (!page_)
        return;
    page_->runJavaScript(QStringLiteral("document.documentElement.dataset.stations || ''"),
                         kScriptWorld, [this](const QVariant& listed) {
                             if (!reloading_)
                                 return;
                             if (listed.toString() != QStringLiteral("listed") &&
                                 --listedPollsLeft_ > 0)
                                 return;
                             listedPoll_.stop();
                             reloading_ = false;
                             Q_EMIT reloadFinished();
                         });
}

// The page's link texts are read first and the link chosen here, then clicked: one click, so
// that a longer name containing this one never plays in its place.
void StationPage::clickStation(const QString& name, std::function<void(int)> done) {
    if (!page_) { // no page, no station to click
        if (done)
            done(0);
        return;
    }
    QPointer<StationPage> self(this);
    page_->runJavaScript(
        scriptCalling(kAnchorTexts, {}), kScriptWorld,
        [self, name, done = std::move(done)](const QVariant& answer) mutable {
            const QStringList texts = answer.toStringList();
            const std::optional<qsizetype> link = stationLinkFor(name, texts);
            if (!self || !link) {
                if (done)
                    done(0);
                return;
            }
            self->page_->runJavaScript(
                scriptCalling(kClickAnchor, QJsonArray{static_cast<qint64>(*link), texts[*link]}),
                kScriptWorld, [done = std::move(done)](const QVariant& clicked) {
                    if (done)
                        done(clicked.toInt());
                });
        });
}

void StationPage::readPlayback(std::function<void(PagePlayback)> done) {
    if (!page_) {
        done(PagePlayback{});
        return;
    }
    page_->runJavaScript(scriptCalling(kReadPlayback, {}), kScriptWorld,
                         [done = std::move(done)](const QVariant& answer) {
                             const QVariantMap playback = answer.toMap();
                             done(
                                 PagePlayback{playback.value(QStringLiteral("state")).toString(),
                                              playback.value(QStringLiteral("reason")).toString()});
                         });
}

QMenu* StationPage::makeContextMenu(const QUrl& link) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("stationPageMenu"));
    QAction* back = menu->addAction(QStringLiteral("后退"), this, [this] { this->back(); });
    back->setEnabled(history()->canGoBack());
    QAction* forward = menu->addAction(QStringLiteral("前进"), this, [this] { this->forward(); });
    forward->setEnabled(history()->canGoForward());
    menu->addAction(QStringLiteral("刷新"), this, [this] { reload(); });
    menu->addSeparator();
    QAction* copy = menu->addAction(QStringLiteral("复制"), this,
                                    [this] { triggerPageAction(QWebEnginePage::Copy); });
    copy->setEnabled(hasSelection());
    if (!link.isEmpty())
        menu->addAction(QStringLiteral("复制链接地址"), this, [link] {
            QGuiApplication::clipboard()->setText(link.toString(QUrl::FullyEncoded));
        });
    const QUrl target = link.isEmpty() ? url() : link;
    if (isWebPage(target)) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("在浏览器中打开"), this,
                        [this, target] { Q_EMIT openInBrowserRequested(target); });
    }
    return menu;
}

void StationPage::contextMenuEvent(QContextMenuEvent* event) {
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    QMenu* menu = makeContextMenu(request ? request->linkUrl() : QUrl());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void StationPage::admitSite(const StationSiteAddress& site) {
    site_ = site;
    if (page_)
        admitSiteToPage();
}

void StationPage::admitSiteToPage() {
    page_->setUrlRequestInterceptor(nullptr);
    delete siteToken_;
    siteToken_ = nullptr;
    if (site_.apiToken.isEmpty())
        return;
    siteToken_ = new SiteTokenInterceptor(QUrl(site_.site), site_.apiToken.toLatin1(), page_);
    page_->setUrlRequestInterceptor(siteToken_);
}

void StationPage::navigate(const QString& url) {
    ensurePage();
    load(QUrl(url, QUrl::TolerantMode));
}

void StationPage::stopPlaying() {
    QPointer<StationPage> self(this);
    if (!page_) { // nothing plays: said as the page would say it, after the call
        QTimer::singleShot(0, this, [self] {
            if (self)
                Q_EMIT self->silenced(0);
        });
        return;
    }
    page_->triggerAction(QWebEnginePage::Stop);
    page_->runJavaScript(scriptCalling(kSilenceMedia, {}), kScriptWorld,
                         [self](const QVariant& stopped) {
                             if (self)
                                 Q_EMIT self->silenced(stopped.toInt());
                         });
}

bool StationPage::isSilent() const {
    return page_ && page_->silent();
}

void StationPage::triggerPageAction(QWebEnginePage::WebAction action) {
    if (page_)
        page_->triggerAction(action);
}

void StationPage::documentText(std::function<void(std::optional<QString>)> done) {
    if (!page_) {
        done(std::nullopt);
        return;
    }
    page_->runJavaScript(scriptCalling(kDocumentText, {}), kScriptWorld,
                         [done = std::move(done)](const QVariant& text) {
                             if (text.isNull() || !text.isValid())
                                 done(std::nullopt);
                             else
                                 done(text.toString());
                         });
}

} // namespace quillora

#include "station_page.moc"
