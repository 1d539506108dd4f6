// Stored window placements: the value of the key "Position" in a window's
// section of the per-machine window-position file, ten whole numbers joined
// by ",": flags, show state, minimised x and y, maximised x and y, and the
// normal rectangle's left, top, right and bottom. The windows part
// (settings/windows/windowplacementstore.h) reads and applies them.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

struct WindowPlacement {
    // Show states, as stored.
    static constexpr quint32 kShowNormal = 1;
    static constexpr quint32 kShowMinimized = 2;
    static constexpr quint32 kShowMaximized = 3;
    // Flag: restore to maximised after being minimised.
    static constexpr quint32 kRestoreToMaximized = 2;

    quint32 flags = 0;
    quint32 showCmd = kShowNormal;
    qint32 minX = -1;
    qint32 minY = -1;
    qint32 maxX = -1;
    qint32 maxY = -1;
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;

    QRect normalRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    void setNormalRect(const QRect &rect);

    bool operator==(const WindowPlacement &) const = default;
};

// True when text has exactly ten parts: the piece before each "," is a part,
// even when empty; the piece after the last "," only when it is not empty.
bool CHECKWINDOWPLACEMENT(const QString &text);

// The placement in text (trimmed); nothing when CHECKWINDOWPLACEMENT rejects
// it. A part that is no number counts as 0.
std::optional<WindowPlacement> parseWindowPlacement(const QString &text);

// The ten numbers joined with ",".
QString formatWindowPlacement(const WindowPlacement &placement);

// rect moved (and shrunk where it is larger) onto the screen of screens that
// it overlaps most, or onto the nearest one when it overlaps none; unchanged
// when it lies wholly on a screen or when screens is empty.
QRect keepOnScreens(const QRect &rect, const QList<QRect> &screens);

// File and section key of the placements: "Position".
inline constexpr const char *kWindowPlacementKey = "Position";
