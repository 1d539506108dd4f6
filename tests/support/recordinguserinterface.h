// A UserInterface for tests: records every message, answers questions from
// a queue (falling back to the default answer) and counts the two error
// tones apart (errorTones: ERRORBEEP; systemErrorTones: SYSTEMERRORBEEP).
#pragma once

#include "platform/system/userinterface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Stands in for the user while it lives: calls from the code under test end up in public fields
// that the test reads afterwards. A test fills answers and cancelAtPercent beforehand to steer
// what the questions and progressUpdate return. Messages, questions and status texts share one
// list through record, which keeps their relative order, while tones, progress and busy calls go
// to fields of their own.
class RecordingUserInterface : public UserInterface {
public:
    struct Message {
        QString kind;   // "information", "warning", "error", "question", "status"
        QString title;
        QString text;
    };

    RecordingUserInterface() { install(this); }
    // Passes nullptr, not the interface that was installed before.
    ~RecordingUserInterface() override { install(nullptr); }

    void information(const QString &title, const QString &text) override { record("information", title, text); }
    void warning(const QString &title, const QString &text) override { record("warning", title, text); }
    void error(const QString &title, const QString &text) override { record("error", title, text); }
    Answer question(const QString &title, const QString &text, Answer defaultAnswer) override
    {
        record("question", title, text);
        questionDefaults.append(defaultAnswer);
        // Each question uses up one queued answer: with one entry in answers, a second question
        // gets its own defaultAnswer.
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    Answer questionWithCancel(const QString &title, const QString &text, Answer defaultAnswer) override
    {
        // Draws on the same queue and is recorded as "question" too, so messages does not tell the
        // two apart.
        return question(title, text, defaultAnswer);
    }
    void errorTone() override { ++errorTones; }
    void systemErrorTone() override { ++systemErrorTones; }
    void statusMessage(const QString &text) override { record("status", QString(), text); }
    void progressStart(const QString &caption, const QString &, bool) override
    {
        progressCaptions.append(caption);
        progressOpen = true;
    }
    bool progressUpdate(int percent, const QString &) override
    {
        lastPercent = percent;
        // With cancelAtPercent at 50, an update of 49 returns true and 50 returns false; left
        // unset, the result stays true.
        return !cancelAtPercent.has_value() || percent < *cancelAtPercent;
    }
    void progressFinish() override { progressOpen = false; }
    void busyStart(const QString &caption, const QString &text) override
    {
        busyCaptions.append(caption);
        busyTexts.append(text);
        busyOpen = true;
    }
    void busyText(const QString &text) override { busyTexts.append(text); }
    void busyFinish() override { busyOpen = false; }

    QList<Message> messages;
    QList<Answer> answers;
    QList<Answer> questionDefaults;  // the preselected answer of each question asked
    QStringList progressCaptions;
    QStringList busyCaptions;
    QStringList busyTexts;
    std::optional<int> cancelAtPercent;
    int errorTones = 0;
    int systemErrorTones = 0;
    // Stays -1 until the first progressUpdate; progressStart does not reset it.
    int lastPercent = -1;
    bool progressOpen = false;
    bool busyOpen = false;

private:
    void record(const char *kind, const QString &title, const QString &text)
    {
        messages.append({QString::fromLatin1(kind), title, text});
    }
};
