// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/feed_parser.h"

#include "podcast/core/feed_text.h"
#include "podcast/core/safe_xml.h"

#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

namespace quillora {

namespace {

// The namespaces the reader tells apart. Other covers any URI not matched below, so an element in
// an unknown namespace never passes an is() test and ends up skipped.
enum class Space { None, Atom, Itunes, Podcast, Content, DublinCore, Other };

// Matching is done in lower case, so a differently capitalised Atom URI still counts. An empty URI
// gives None, which is where plain RSS elements such as channel and item live.
Space spaceOf(QStringView uri) {
    if (uri.isEmpty())
        return Space::None;
    const QString lower = uri.toString().toLower();
    if (lower == QLatin1String("http://www.w3.org/2005/atom"))
        return Space::Atom;
    if (lower.startsWith(QLatin1String("http://www.itunes.com/dtds/podcast-1.0.dtd")))
        return Space::Itunes;
    // The namespace's published address, and the address of its documentation that early
    // feeds used.
    if (lower.contains(QLatin1String("podcastindex.org/namespace")) ||
        lower.contains(QLatin1String("podcastindex-org/podcast-namespace")))
        return Space::Podcast;
    if (lower == QLatin1String("http://purl.org/rss/1.0/modules/content/"))
        return Space::Content;
    if (lower.startsWith(QLatin1String("http://purl.org/dc/elements/1.1")))
        return Space::DublinCore;
    return Space::Other;
}

// Keeps refusal messages short: an address of 100 characters becomes its first 80 followed by an
// ellipsis, and one of 80 or fewer is returned unchanged.
QString shortened(const QString& address) {
    return address.size() > 80 ? address.left(80) + QStringLiteral("…") : address;
}

// Reads the document in one forward pass. Each read* method consumes exactly the element it was
// called on, so any branch that does not read an element's text must skip it, or the loop would
// walk into its children. Episodes collect in reading_, and their keys collect in keys_ to drop
// duplicates.
class FeedReader {
public:
    FeedReader(const QByteArray& document, const QUrl& base) : xml_(document), base_(base) {}

    // The root element decides between RSS and Atom. A stream error returns before finish(), so
    // the caller gets the error text and an unsorted partial feed that ok() marks as failed.
    FeedReading read() {
        if (!enterRootElement(xml_, reading_.error))
            return reading_;
        // The RSS root carries no namespace, while the Atom root must be in the Atom namespace.
        // Any other root gets the listener-facing refusal.
        if (is(Space::None, "rss"))
            readRss();
        else if (is(Space::Atom, "feed"))
            readAtomFeed();
        else {
            reading_.error = QStringLiteral("这个地址给出的不是播客订阅源（RSS 或 Atom）");
            return reading_;
        }
        if (xml_.hasError()) {
            reading_.error = xmlErrorText(xml_);
            return reading_;
        }
        finish();
        return reading_;
    }

private:
    // Name and namespace must both match, so an itunes:title never passes as the RSS title.
    bool is(Space space, const char* name) {
        return xml_.name() == QLatin1String(name) && currentSpace() == space;
    }
    // A feed names a handful of namespaces over and over: each is looked up once.
    Space currentSpace() {
        // lastUri_ holds its own QString, so the cache does not depend on a view the reader may
        // have moved past; each change of namespace costs one spaceOf call.
        const QStringView uri = xml_.namespaceUri();
        if (uri != lastUri_) {
            lastUri_ = uri.toString();
            lastSpace_ = spaceOf(uri);
        }
        return lastSpace_;
    }
    QString attribute(const char* name) const {
        return xml_.attributes().value(QLatin1String(name)).toString();
    }
    // IncludeChildElements returns the text of child elements too, such as unescaped markup inside
    // a description, and leaves the reader on the end element, just as skipCurrentElement would.
    QString text() { return xml_.readElementText(QXmlStreamReader::IncludeChildElements); }

    // An address of the feed: absolute, http or https; what is refused is said.
    QString address(const QString& raw, const QString& what, QString& refusal) {
        const QString web = webAddressOf(raw, base_);
        // A blank raw value is not a refusal. Only a non-blank address that webAddressOf rejects
        // adds a line, and several lines for one episode are joined by newlines.
        if (web.isEmpty() && !raw.trimmed().isEmpty()) {
            if (!refusal.isEmpty())
                refusal += QLatin1Char('\n');
            refusal += QStringLiteral("%1不是 http 或 https 地址，已拒绝：%2")
                           .arg(what, shortened(raw.trimmed()));
        }
        return web;
    }

    // An address already kept wins. A refused one leaves the field empty, so a later itunes:image,
    // image/url, logo or icon can still fill it.
    void artwork(const QString& raw) {
        if (!reading_.feed.artworkUrl.isEmpty())
            return;
        QString refusal;
        reading_.feed.artworkUrl = address(raw, QStringLiteral("封面"), refusal);
        // Artwork refusals belong to the feed itself, so they go to reading_.refusals rather than
        // to an episode.
        if (!refusal.isEmpty())
            reading_.refusals << refusal;
    }

    void readRss() {
        while (xml_.readNextStartElement()) {
            if (is(Space::None, "channel"))
                readChannel();
            else
                xml_.skipCurrentElement();
        }
    }

    // Later title, link and description elements overwrite earlier ones, while the first non-blank
    // author stays. The itunes:summary and managingEditor fallbacks are applied after the loop, so
    // their place in the document does not matter.
    void readChannel() {
        Feed& feed = reading_.feed;
        QString summary;
        QString editor;
        while (xml_.readNextStartElement()) {
            if (is(Space::None, "item"))
                readItem();
            else if (is(Space::None, "title"))
                feed.title = text().simplified();
            else if (is(Space::None, "link"))
                feed.link = webAddressOf(text(), base_);
            else if (is(Space::None, "description"))
                feed.description = plainTextOf(text());
            else if (is(Space::Itunes, "summary"))
                summary = plainTextOf(text());
            else if (is(Space::Itunes, "author") || is(Space::DublinCore, "creator")) {
                const QString name = text().simplified();
                if (feed.author.isEmpty())
                    feed.author = name;
            } else if (is(Space::None, "managingEditor"))
                editor = text().simplified();
            else if (is(Space::Itunes, "image")) {
                artwork(attribute("href"));
                xml_.skipCurrentElement();
            } else if (is(Space::None, "image"))
                readRssImage();
            else
                xml_.skipCurrentElement();
        }
        if (feed.description.isEmpty())
            feed.description = summary;
        if (feed.author.isEmpty())
            feed.author = editor;
    }

    // Only the url child of an RSS image is read; title, link and the rest are skipped.
    void readRssImage() {
        while (xml_.readNextStartElement()) {
            if (is(Space::None, "url"))
                artwork(text());
            else
                xml_.skipCurrentElement();
        }
    }

    // Titles fall back from the RSS title to itunes:title. Descriptions fall back from description
    // to a non-blank content:encoded, then to itunes:summary. Anything unrecognised goes to
    // readPodcastElement, which skips what it does not know.
    void readItem() {
        FeedEpisode episode;
        QString guid;
        QString content;
        QString summary;
        QString itunesTitle;
        while (xml_.readNextStartElement()) {
            if (is(Space::None, "title"))
                episode.title = text().simplified();
            else if (is(Space::Itunes, "title"))
                itunesTitle = text().simplified();
            else if (is(Space::None, "guid"))
                guid = text().trimmed();
            else if (is(Space::None, "description"))
                episode.description = text();
            else if (is(Space::Content, "encoded"))
                content = text();
            else if (is(Space::Itunes, "summary"))
                summary = text();
            else if (is(Space::None, "pubDate") || is(Space::DublinCore, "date")) {
                // The first valid date wins between pubDate and dc:date. An unreadable first date
                // stays invalid, so a later one can still fill it.
                const QDateTime date = feedDate(text());
                if (!episode.published.isValid())
                    episode.published = date;
            } else if (is(Space::None, "enclosure")) {
                // The attributes are read before skipCurrentElement, because skipping moves the
                // reader off the start element.
                readEnclosure(episode, attribute("url"), attribute("type"), attribute("length"));
                xml_.skipCurrentElement();
            } else if (is(Space::Itunes, "duration"))
                episode.durationSeconds = durationSecondsOf(text());
            else
                readPodcastElement(episode);
        }
        if (episode.title.isEmpty())
            episode.title = itunesTitle;
        if (episode.description.trimmed().isEmpty())
            episode.description = !content.trimmed().isEmpty() ? content : summary;
        keep(std::move(episode), guid);
    }

    // itunes:author assigns unconditionally, so it replaces an Atom author that came earlier. An
    // Atom author, in contrast, only fills an empty field.
    void readAtomFeed() {
        Feed& feed = reading_.feed;
        while (xml_.readNextStartElement()) {
            if (is(Space::Atom, "entry"))
                readEntry();
            else if (is(Space::Atom, "title"))
                feed.title = plainTextOf(text()).simplified();
            else if (is(Space::Atom, "subtitle"))
                feed.description = plainTextOf(text());
            else if (is(Space::Atom, "author"))
                readAtomAuthor(feed.author);
            else if (is(Space::Itunes, "author"))
                feed.author = text().simplified();
            else if (is(Space::Atom, "link")) {
                // Only a link with no rel, or with rel alternate, is the feed's page; rel="self"
                // and others are ignored.
                const QString rel = attribute("rel");
                if (rel.isEmpty() || rel == QLatin1String("alternate"))
                    feed.link = webAddressOf(attribute("href"), base_);
                xml_.skipCurrentElement();
            } else if (is(Space::Atom, "logo") || is(Space::Atom, "icon"))
                artwork(text());
            else if (is(Space::Itunes, "image")) {
                artwork(attribute("href"));
                xml_.skipCurrentElement();
            } else
                xml_.skipCurrentElement();
        }
    }

    // Only the first name is kept; email, uri and any later name are skipped.
    void readAtomAuthor(QString& author) {
        while (xml_.readNextStartElement()) {
            if (is(Space::Atom, "name") && author.isEmpty())
                author = text().simplified();
            else
                xml_.skipCurrentElement();
        }
    }

    // published wins over updated whatever their order, because updated is only applied after the
    // loop when published is still invalid.
    void readEntry() {
        FeedEpisode episode;
        QString id;
        QString content;
        QDateTime updated;
        while (xml_.readNextStartElement()) {
            if (is(Space::Atom, "title"))
                episode.title = plainTextOf(text()).simplified();
            else if (is(Space::Atom, "id"))
                id = text().trimmed();
            else if (is(Space::Atom, "summary"))
                episode.description = text();
            else if (is(Space::Atom, "content"))
                content = text();
            else if (is(Space::Atom, "published"))
                episode.published = feedDate(text());
            else if (is(Space::Atom, "updated"))
                updated = feedDate(text());
            else if (is(Space::Atom, "link")) {
                // Only rel="enclosure" marks the sound. Every other link is skipped.
                if (attribute("rel") == QLatin1String("enclosure"))
                    readEnclosure(episode, attribute("href"), attribute("type"),
                                  attribute("length"));
                xml_.skipCurrentElement();
            } else if (is(Space::Itunes, "duration"))
                episode.durationSeconds = durationSecondsOf(text());
            else
                readPodcastElement(episode);
        }
        if (!episode.published.isValid())
            episode.published = updated;
        if (episode.description.trimmed().isEmpty())
            episode.description = content;
        keep(std::move(episode), id);
    }

    // The first enclosure with an address is the episode's sound.
    void readEnclosure(FeedEpisode& episode, const QString& url, const QString& type,
                       const QString& length) {
        // A blank url is ignored, so it does not block a later enclosure. A refused one leaves
        // enclosureUrl empty, so the next enclosure is tried while the refusal stays recorded.
        if (!episode.enclosureUrl.isEmpty() || url.trimmed().isEmpty())
            return;
        episode.enclosureUrl = address(url, QStringLiteral("节目文件"), episode.refusal);
        episode.enclosureType = type.trimmed().toLower();
        // An unreadable length parses as 0, and a negative one is clamped: "-5" gives 0.
        episode.enclosureLength = std::max<qint64>(0, length.trimmed().toLongLong());
    }

    // podcast:transcript and podcast:chapters; anything else is skipped.
    void readPodcastElement(FeedEpisode& episode) {
        // Every transcript with an accepted address is kept, in document order. A refused one is
        // dropped but named in the refusal. Only the first chapters element with an accepted
        // address is kept.
        if (is(Space::Podcast, "transcript")) {
            TranscriptLink link{address(attribute("url"), QStringLiteral("原文"), episode.refusal),
                                attribute("type").trimmed().toLower(),
                                attribute("language").trimmed()};
            if (!link.url.isEmpty())
                episode.transcripts << link;
        } else if (is(Space::Podcast, "chapters") && episode.chaptersUrl.isEmpty()) {
            episode.chaptersUrl =
                address(attribute("url"), QStringLiteral("章节"), episode.refusal);
        }
        // The element is skipped in every case, including elements in unknown namespaces, so the
        // caller's loop stays at the item level.
        xml_.skipCurrentElement();
    }

    // An episode is known by the feed's own identity, else by its sound's address; the first of
    // two with the same identity is kept.
    void keep(FeedEpisode episode, const QString& identity) {
        // The key falls back from identity to the enclosure address, then to the title, a newline
        // and the ISO date. An undated episode's date part is empty, so two undated untitled
        // entries share a key and the second is dropped.
        episode.key = !identity.isEmpty() ? identity : episode.enclosureUrl;
        if (episode.key.isEmpty())
            episode.key =
                episode.title + QLatin1Char('\n') + episode.published.toString(Qt::ISODate);
        // The placeholder title is set after the key is built, so untitled episodes key on an
        // empty title.
        if (episode.title.isEmpty())
            episode.title = QStringLiteral("（无标题）");
        // Plain text is made here, after readItem or readEntry chose among the description
        // fallbacks.
        episode.description = plainTextOf(episode.description);
        if (keys_.contains(episode.key))
            return;
        keys_.insert(episode.key);
        reading_.feed.episodes << std::move(episode);
    }

    // Newest first; episodes without a date keep their order after the dated ones.
    void finish() {
        // Dated episodes come before undated ones, and the later date comes first among the dated.
        // stable_sort keeps document order for equal dates and among the undated.
        std::stable_sort(reading_.feed.episodes.begin(), reading_.feed.episodes.end(),
                         [](const FeedEpisode& a, const FeedEpisode& b) {
                             if (a.published.isValid() != b.published.isValid())
                                 return a.published.isValid();
                             return a.published > b.published;
                         });
    }

    QXmlStreamReader xml_;
    QUrl base_;
    FeedReading reading_;
    QSet<QString> keys_;
    QString lastUri_;
    Space lastSpace_ = Space::None;
};

} // namespace

// A fresh reader per call, so keys_ and the namespace cache never carry over between feeds.
FeedReading readFeed(const QByteArray& document, const QUrl& base) {
    return FeedReader(document, base).read();
}

} // namespace quillora
