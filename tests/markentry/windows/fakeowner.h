// A MarkEntryOwner that records what the windows ask of it.
#pragma once

#include "domain/windows/markentryowner.h"

#include <QStringList>

// Opens no window and asks no question; it only keeps state and counts. The year and exam choices
// can therefore be told apart after a call, and with no owner window the tested windows stand
// alone.
class FakeOwner : public MarkEntryOwner {
public:
    QWidget *ownerWindow() override { return nullptr; }
    void hideToolbar() override { toolbarVisible = false; }
    void showToolbar() override { toolbarVisible = true; }
    void disableMenu(const QString &holder) override { holders.append(holder); }
    void enableMenu(const QString &holder) override
    {
        // Takes out every entry of the holder, even if it was disabled more than once.
        holders.removeAll(holder);
        ++enableCalls;
    }
    void FACHJAHR() override { ++yearChoices; }
    void FACHPRUEF() override { ++examChoices; }

    bool toolbarVisible = true;
    QStringList holders;
    int enableCalls = 0;
    int yearChoices = 0;
    int examChoices = 0;
};
