#include "station/ui/station_page.h"

#include "station/core/page_scripts.h"

#include <QJsonArray>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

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

namespace {
// Our scripts run apart from the page's own, so the page cannot replace what they call.
constexpr quint32 kScriptWorld = QWebEngineScript::ApplicationWorld;
} // namespace

StationPage::StationPage(QWidget* parent) : QWebEngineView(parent), page_(new QuietPage(this)) {
    // Stations start from a scripted click, which is not a user gesture.
    page_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    setPage(page_);
}

void StationPage::navigate(const QString& url) {
    load(QUrl(url, QUrl::TolerantMode));
}

void StationPage::stopPlaying() {
    page_->triggerAction(QWebEnginePage::Stop);
    QPointer<StationPage> self(this);
    page_->runJavaScript(scriptCalling(kSilenceMedia, {}), kScriptWorld,
                         [self](const QVariant& stopped) {
                             if (self)
                                 Q_EMIT self->silenced(stopped.toInt());
                         });
}

bool StationPage::isSilent() const {
    return page_->silent();
}

void StationPage::clickAnchorsContaining(const QString& name, std::function<void(int)> done) {
    page_->runJavaScript(scriptCalling(kClickAnchorsContaining, QJsonArray{name}), kScriptWorld,
                         [done = std::move(done)](const QVariant& clicked) {
                             if (done)
                                 done(clicked.toInt());
                         });
}

void StationPage::documentText(std::function<void(std::optional<QString>)> done) {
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
