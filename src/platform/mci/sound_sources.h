// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace quillora {

// A sound server source as the server describes it.
struct SoundSource {
    QString name;
    // It hands on what an output (a sink) plays, rather than what a microphone hears.
    bool monitor = false;
};

// The source named, or the server's default source when the name is empty; nothing when there is
// no sound server or no such source. Waits at most timeoutMs for the server's answers.
std::optional<SoundSource> findSoundSource(const QString& name, int timeoutMs = 3000);

} // namespace quillora
