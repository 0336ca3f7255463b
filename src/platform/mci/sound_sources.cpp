// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/sound_sources.h"

#include "platform/mci/sound_server_loop.h"

#include <QDeadlineTimer>
#include <poll.h>
#include <pulse/pulseaudio.h>

namespace quillora {

namespace {

// One question to the server at a time, on a connection of its own, answered through
// callbacks while the loop runs.
class SourceQuestion {
public:
    // The deadline starts here and is shared by connect and every question after it, so timeoutMs
    // bounds the whole exchange rather than each step.
    explicit SourceQuestion(int timeoutMs) : deadline_(timeoutMs) {}
    ~SourceQuestion() {
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
    }
    SourceQuestion(const SourceQuestion&) = delete;
    SourceQuestion& operator=(const SourceQuestion&) = delete;

    // Returns false when the context cannot be made or started, when it fails, or when the
    // deadline passes before it is ready.
    bool connect() {
        context_ = pa_context_new(loop_.api(), "Quillora");
        if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        return runUntil([this] {
                   const pa_context_state_t state = pa_context_get_state(context_);
                   return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
               }) &&
               pa_context_get_state(context_) == PA_CONTEXT_READY;
    }

    std::optional<QString> defaultSourceName() {
        std::optional<QString> name;
        bool answered = false;
        // The answer lives on this stack frame; finish cancels the operation before returning, so
        // the callback cannot write here later.
        struct Answer {
            std::optional<QString>* name;
            bool* answered;
        } answer{&name, &answered};
        pa_operation* asked = pa_context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* self) {
                auto* into = static_cast<Answer*>(self);
                // A null info or a missing default name still counts as answered, leaving the name
                // empty.
                if (info && info->default_source_name)
                    *into->name = QString::fromUtf8(info->default_source_name);
                *into->answered = true;
            },
            &answer);
        return finish(asked, answered) ? name : std::nullopt;
    }

    std::optional<SoundSource> source(const QString& name) {
        std::optional<SoundSource> found;
        bool answered = false;
        struct Answer {
            std::optional<SoundSource>* found;
            bool* answered;
        } answer{&found, &answered};
        // The bytes must outlive the call that receives their pointer.
        const QByteArray wanted = name.toUtf8();
        pa_operation* asked = pa_context_get_source_info_by_name(
            context_, wanted.constData(),
            [](pa_context*, const pa_source_info* info, int eol, void* self) {
                auto* into = static_cast<Answer*>(self);
                // The callback comes once per source and then once more with eol set; only that
                // last call marks the question answered. An unknown name goes straight to eol, so
                // found stays empty.
                if (eol == 0 && info)
                    *into->found = SoundSource{QString::fromUtf8(info->name),
                                               info->monitor_of_sink != PA_INVALID_INDEX};
                else
                    *into->answered = true;
            },
            &answer);
        return finish(asked, answered) ? found : std::nullopt;
    }

private:
    template <typename Done> bool runUntil(Done done) {
        while (!done()) {
            if (deadline_.hasExpired())
                return false;
            // Each poll waits no longer than the deadline allows: a loop asking 500 ms with 120 ms
            // left waits 120 ms, and a loop asking to wait forever (negative) also waits 120 ms.
            const int left = static_cast<int>(deadline_.remainingTime());
            loop_.iterate([left](pollfd* fds, nfds_t count, int timeout) {
                return ::poll(fds, count, timeout < 0 ? left : std::min(timeout, left));
            });
        }
        return true;
    }

    bool finish(pa_operation* asked, const bool& answered) {
        // A null operation means the question was never sent.
        if (!asked)
            return false;
        const bool done = runUntil(
            [&] { return answered || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)); });
        if (pa_operation_get_state(asked) == PA_OPERATION_RUNNING)
            pa_operation_cancel(asked);
        pa_operation_unref(asked);
        return done && answered;
    }

    QDeadlineTimer deadline_;
    SoundServerLoop loop_;
    pa_context* context_ = nullptr;
};

} // namespace

std::optional<SoundSource> findSoundSource(const QString& name, int timeoutMs) {
    SourceQuestion question(timeoutMs);
    if (!question.connect())
        return std::nullopt;
    // Only an empty name asks for the default, and an empty default name gives nothing.
    const std::optional<QString> wanted = name.isEmpty() ? question.defaultSourceName() : name;
    if (!wanted || wanted->isEmpty())
        return std::nullopt;
    return question.source(*wanted);
}

} // namespace quillora
