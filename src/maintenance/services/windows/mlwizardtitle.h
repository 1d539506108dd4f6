// MLWIZARDTITLE: the heading band of a wizard: background, a gradient
// stripe along the bottom (light blue at both ends, white in the middle),
// the icon at the left, a bold one-line heading and a wrapped explanatory
// text that is cut where the band ends. Property changes show after
// REFRESH.
#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>
#include <QString>
#include <QWidget>

class MLWIZARDTITLE : public QWidget {
    Q_OBJECT
public:
    explicit MLWIZARDTITLE(QWidget *owner = nullptr);

    void setICON(const QIcon &icon) { mIcon = icon; }
    void setICONSIZE(const QSize &size) { mIconSize = size; }
    void setMYCAPTION(const QString &caption) { mCaption = caption; }
    void setCTEXT(const QString &text) { mText = text; }
    void setNBACKGROUNDCOLOR(const QColor &colour) { mBackground = colour; }
    void setLGRADIENT(bool on) { mGradient = on; }
    void setNGRADIENTHEIGHT(int height) { mGradientHeight = height; }
    void setNGRADIENTSTARTCOLOR(const QColor &colour) { mGradientStart = colour; }
    void setNGRADIENTENDCOLOR(const QColor &colour) { mGradientEnd = colour; }
    void REFRESH();

    // What the band shows since the last paint (tests and screen readers).
    QString shownCaption() const { return mShownCaption; }
    QString shownText() const { return mShownText; }
    // Where the icon and the heading went in the last paint.
    QRect iconRect() const { return mIconRect; }
    QRect textRect() const { return mTextRect; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon mIcon;
    QSize mIconSize{32, 32};
    QString mCaption = QStringLiteral("WizardTitel");
    QString mText = QStringLiteral("WizardText");
    QColor mBackground{255, 255, 255};
    bool mGradient = true;
    int mGradientHeight = 7;
    QColor mGradientStart{128, 128, 255};
    QColor mGradientEnd{255, 255, 255};
    QString mShownCaption;
    QString mShownText;
    QRect mIconRect;
    QRect mTextRect;
};

// The wizard's icon: our own drawing of a globe with a download arrow.
QIcon ICOWIZ();
