// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/page_scripts.h"

#include <QJsonDocument>

namespace quillora {

QString scriptCalling(const QString& functionSource, const QJsonArray& arguments) {
    // Compact JSON of the arguments is encoded in base64. In the page, atob gives one character
    // per byte; Uint8Array and TextDecoder turn those bytes back into UTF-8 text, so Chinese names
    // survive. apply(null, array) then passes the array's items as the function's parameters.
    const QByteArray encoded = QJsonDocument(arguments).toJson(QJsonDocument::Compact).toBase64();
    return QStringLiteral(
               "(%1).apply(null, JSON.parse(new TextDecoder().decode("
               "Uint8Array.from(atob('%2'), function (c) { return c.charCodeAt(0); }))))")
        .arg(functionSource, QString::fromLatin1(encoded));
}

const QString kAnchorTexts = QStringLiteral(R"JS(function () {
    var anchors = document.getElementsByTagName('a');
    var texts = [];
    for (var i = 0; i < anchors.length; i++)
        texts.push(anchors[i].innerText || '');
    return texts;
})JS");

const QString kClickAnchor = QStringLiteral(R"JS(function (index, text) {
    var anchor = document.getElementsByTagName('a')[index];
    if (!anchor || (anchor.innerText || '') !== text) return 0;
    anchor.click();
    return 1;
})JS");

const QString kSilenceMedia = QStringLiteral(R"JS(function () {
    var stopped = 0;
    function silence(doc) {
        var media = doc.querySelectorAll('audio, video');
        for (var i = 0; i < media.length; i++) {
            var element = media[i];
            element.pause();
            element.removeAttribute('src');
            try { element.srcObject = null; } catch (e) {}
            element.preload = 'none';
            element.load();
            stopped++;
        }
        var frames = doc.querySelectorAll('iframe, frame');
        for (var j = 0; j < frames.length; j++) {
            var inner = null;
            try { inner = frames[j].contentDocument; } catch (e) {}
            if (inner) silence(inner);
        }
    }
    if (document) silence(document);
    return stopped;
})JS");

const QString kDocumentText = QStringLiteral(R"JS(function () {
    return document && document.documentElement ? document.documentElement.innerText : null;
})JS");

const QString kReadPlayback = QStringLiteral(R"JS(function () {
    var root = document && document.documentElement;
    if (!root) return {state: '', reason: ''};
    if (root.dataset.playback)
        return {state: root.dataset.playback, reason: root.dataset.playbackReason || ''};
    var media = document.querySelectorAll('audio, video');
    if (!media.length) return {state: 'unknown', reason: ''};
    var reasons = {1: '已中止', 2: '网络错误', 3: '无法解码', 4: '不支持的格式或地址无效'};
    for (var i = 0; i < media.length; i++)
        if (!media[i].paused && media[i].readyState >= 3) return {state: 'playing', reason: ''};
    for (var j = 0; j < media.length; j++)
        if (media[j].error) return {state: 'failed', reason: reasons[media[j].error.code] || ''};
    return {state: 'connecting', reason: ''};
})JS");

} // namespace quillora
