// SPLASHSCREEN: the borderless start picture, centred and on top of all
// windows; it closes itself three seconds after it was shown.
#pragma once

#include <QWidget>

class SPLASHSCREEN : public QWidget {
    Q_OBJECT
public:
    SPLASHSCREEN();
    // Shows the picture, starts the three-second timer and lets it paint.
    void SHOW();

protected:
    void paintEvent(QPaintEvent *event) override;
};
