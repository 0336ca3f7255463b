// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/dictation.h"
#include "player/core/dictation_store.h"

#include <QObject>
#include <memory>

namespace quillora {

class PlayerModel;

// 听写: what the learner types for each sentence of the open recording's transcript, kept beside
// the recording as it is typed and found again when the recording is opened again; checked word
// by word against the sentence, with a score for the recording.
class DictationModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int sentence READ sentence NOTIFY sentenceChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
public:
    // fallbackFolder keeps the dictation of recordings whose folder cannot be written.
    DictationModel(PlayerModel& player, QString fallbackFolder, QObject* parent = nullptr);
    ~DictationModel() override;

    // The cue being written: the drill's sentence while it runs, else the cue playing; -1 when
    // there is none.
    int sentence() const;
    bool canCheck() const;
    QString typed(int cue) const;
    // Keeps the text at once; a failure to keep it is said in problem().
    void setTyped(int cue, const QString& text);
    DictationComparison check(int cue) const;
    // Over every sentence typed so far.
    DictationScore score() const;
    QString problem() const { return problem_; }

Q_SIGNALS:
    void sentenceChanged(int cue);
    void problemChanged(const QString& problem);
    // Another recording or transcript: every sentence's text may differ.
    void reset();

private:
    void recordingChanged();
    void followSentence();
    void setProblem(const QString& problem);

    PlayerModel& player_;
    QString fallbackFolder_;
    std::unique_ptr<DictationStore> store_;
    int sentence_ = -1;
    QString problem_;
};

} // namespace quillora
